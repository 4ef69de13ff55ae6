#pragma once
// Walks a pixmap's pixels in stream order, row by row, optionally in the four-pass interlaced
// row order of GIF, so that decoders and encoders read and write pixels as they come.

#include <stddef.h>
#include <stdint.h>

class TPixmap;

// Holds a lock on the pixmap for its whole life. 8, 16 and 32-bit pixels.
class TPixelIterator {
public:
    explicit TPixelIterator(TPixmap* pixmap);
    TPixelIterator(const TPixelIterator&) = delete;
    TPixelIterator& operator=(const TPixelIterator&) = delete;
    virtual ~TPixelIterator();

    // Visits at most n pixels of each row (never more than a row holds).
    void SetRowLength(int32_t n);
    // on 1: pass 0 covers rowCount rows from firstRow and starts there, 8 rows a step; passes 1
    // to 3 start at firstRow + 4, + 2 or + 1 with steps of 8, 4 and 2. on 0 ends interlacing
    // where the walk stands. A pass above 3 changes nothing.
    void SetInterlaced(int on, int32_t firstRow, int32_t rowCount, int pass);
    void SetInterlacedPass(int on, int pass) { SetInterlaced(on, 0, height, pass); }

    // Each answers 0 once the walk is done, and 1 after reading or writing a pixel.
    int GetNextPixel(unsigned& value);
    int PutNextPixel(unsigned value);
    int IsDone() const { return done; }

private:
    void Seek(int32_t y);
    void StartPass(int nextPass);
    uint8_t* RowStart(int32_t y) const { return bits + ptrdiff_t(y) * rowBytes; }
    void Advance();

    TPixmap* pixmap;
    uint8_t* bits;
    int32_t rowPixels;
    int32_t height;
    int depth;
    int32_t rowBytes;
    int32_t firstRow = 0;
    int32_t endRow;
    uint8_t* cur = nullptr;
    int32_t avail = 0;
    uint8_t* nextRowStart = nullptr;
    int32_t nextRowIndex = 0;
    int interlaced = 0;
    int pass = 0;
    int32_t rowStep = 1;
    int done = 1;
};
