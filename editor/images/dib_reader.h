#pragma once
// Reads a device-independent bitmap into an image handle: a BMP file, or a packed bitmap
// without its file header as the clipboard and drag and drop give it.

#include <stdint.h>

class TImageHandle;
class TInputStream;

// Thrown by ReadImage when the bitmap's pixels cannot be read.
constexpr long kThrownUnreadableBitmap = 0x23280012;

class TDIBReader {
public:
    // fileHeader: a 14-byte "BM" header comes first; mapToPalette: images not 8 bits deep are
    // brought into the program's 8-bit palette.
    TDIBReader(int fileHeader, int mapToPalette) : fileHeaderExpected(fileHeader), mapping(mapToPalette) {}

    // Reads two bytes: whether they are "BM". With restore the stream is put back.
    static int IsDIB(TInputStream* stream, int restore);

    // Reads the headers (the stream is left at the bitmap's info header) and answers a new
    // handle of the bitmap's size, which the caller owns, or null: no "BM" where one is
    // expected, an info header of another size than 40 or 12, a size no bitmap has, or a
    // compressed bitmap larger than its data could fill.
    TImageHandle* ReadHeader(TInputStream* stream);
    // Reads the bitmap into the handle's back pixmap and commits it; nothing without a handle.
    // Throws kThrownUnreadableBitmap when the pixels cannot be read.
    void ReadImage();

private:
    TInputStream* stream = nullptr;
    TImageHandle* handle = nullptr;
    int fileHeaderExpected;
    int mapping;
};
