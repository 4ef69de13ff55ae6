#pragma once
// Writes an image handle as a GIF89a stream: one image, or every frame of an animation with
// its loop count, LZW-coded by TGifLZWEncoder.

#include <stdint.h>

#include <memory>

class TImageHandle;
class TOutputStream;

// The variable-width LZW coder of GIF image data, writing data sub-blocks to a stream.
class TGifLZWEncoder {
public:
    // bits: the LZW minimum code size, 2 to 8.
    TGifLZWEncoder(TOutputStream* out, int bits);
    TGifLZWEncoder(const TGifLZWEncoder&) = delete;
    TGifLZWEncoder& operator=(const TGifLZWEncoder&) = delete;

    void Encode(unsigned pixel);
    // Writes the last code, the end code and the last sub-block (not the block terminator).
    void Finish();

private:
    static constexpr int kTableSize = 5003;
    static constexpr int kEntries = 4096;

    void Output(int code);
    void ResetTable();
    void WriteBlock();

    TOutputStream* out;
    int initialBits;
    int clearCode;
    int endCode;
    int nextCode = 0;
    int codeSize = 0;
    uint16_t maxCode = 0;
    // Each entry (code << 20) | (prefix << 8) | pixel, 0 when empty.
    std::unique_ptr<uint32_t[]> table;
    int prefix = 0;
    bool first = true;
    uint32_t accumulator = 0;
    int accumulated = 0;
    unsigned char block[256];
    int blockCount = 0;
};

class TGifWriter {
public:
    // Writes the handle's back pixmap (8 bits deep, or a copy made 8 bits deep in the program
    // palette or, without one, in a palette made for the picture), interlaced when asked;
    // nothing without a back pixmap. Failures stay in the stream's state word, a picture that
    // cannot be made 8 bits deep among them (nothing is written then).
    // Commits the handle with mode 1 afterwards.
    static void Write(TImageHandle* handle, TOutputStream* out, int interlaced);
};
