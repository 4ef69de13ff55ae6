#pragma once
// The marker codes of a JPEG stream (the byte after 0xFF), read by the decoder and written by
// the encoder.

enum EJpegMarker {
    kSOF0 = 0xC0,
    kSOF1 = 0xC1,
    kSOF2 = 0xC2,
    kSOF3 = 0xC3,
    kDHT = 0xC4,
    kSOF5 = 0xC5,
    kSOF7 = 0xC7,
    kSOF9 = 0xC9,
    kSOF15 = 0xCF,
    kRST0 = 0xD0,
    kRST7 = 0xD7,
    kSOI = 0xD8,
    kEOI = 0xD9,
    kSOS = 0xDA,
    kDQT = 0xDB,
    kDRI = 0xDD,
    kAPP0 = 0xE0,
    kAPP14 = 0xEE,
    kAPP15 = 0xEF,
    kJPG0 = 0xF0,
    kJPG13 = 0xFD,
    kCOM = 0xFE
};
