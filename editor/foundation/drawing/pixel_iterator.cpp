#include "editor/foundation/drawing/pixel_iterator.h"

#include <string.h>

#include <algorithm>

#include "editor/foundation/drawing/pixmap.h"

namespace {

// Where each interlaced pass starts past the first row, and its step.
constexpr int32_t kPassOffset[4] = {0, 4, 2, 1};
constexpr int32_t kPassStep[4] = {8, 8, 4, 2};

}  // namespace

TPixelIterator::TPixelIterator(TPixmap* inPixmap) : pixmap(inPixmap)
{
    bits = pixmap->LockBits();
    rowPixels = pixmap->GetWidth();
    height = pixmap->GetHeight();
    depth = pixmap->GetDepth();
    rowBytes = bits ? pixmap->GetRowBytes() : 0;
    endRow = height;
    Seek(0);
}

TPixelIterator::~TPixelIterator()
{
    pixmap->UnlockBits();
}

void TPixelIterator::SetRowLength(int32_t n)
{
    // Never more pixels than a row holds, whatever the depth.
    rowPixels = std::min(n, depth >= 8 ? rowBytes / (depth / 8) : rowBytes);
    avail = std::min(avail, rowPixels);
    done = done || avail <= 0;
}

void TPixelIterator::Seek(int32_t y)
{
    // Rows past the covered range are not visited either, so that an interlaced frame of a
    // few rows writes no row below it.
    if (bits == nullptr || rowBytes == 0 || y < 0 || y >= height || y >= endRow) {
        done = 1;
        return;
    }
    cur = RowStart(y);
    avail = rowPixels;
    nextRowIndex = y + rowStep;
    nextRowStart = nextRowIndex < endRow ? RowStart(nextRowIndex) : nullptr;
    done = avail <= 0;
}

void TPixelIterator::StartPass(int nextPass)
{
    pass = nextPass;
    rowStep = kPassStep[pass];
    Seek(firstRow + kPassOffset[pass]);
}

void TPixelIterator::SetInterlaced(int on, int32_t first, int32_t rowCount, int inPass)
{
    if (!on) {
        interlaced = 0;
        rowStep = 1;
        return;
    }
    if (inPass < 0 || inPass > 3)
        return;
    interlaced = 1;
    if (inPass == 0) {
        firstRow = first;
        endRow = std::min(first + rowCount, height);
    }
    StartPass(inPass);
}

void TPixelIterator::Advance()
{
    cur += depth / 8;
    if (--avail > 0)
        return;
    if (nextRowStart != nullptr) {
        cur = nextRowStart;
        avail = rowPixels;
        nextRowIndex += rowStep;
        nextRowStart = nextRowIndex < endRow ? RowStart(nextRowIndex) : nullptr;
        return;
    }
    // A pass whose first row lies past the range has nothing to visit: go on to the next.
    while (interlaced && pass < 3) {
        StartPass(pass + 1);
        if (!done)
            return;
    }
    done = 1;
}

int TPixelIterator::GetNextPixel(unsigned& value)
{
    if (done)
        return 0;
    switch (depth) {
    case 8:
        value = *cur;
        break;
    case 16: {
        uint16_t v;
        memcpy(&v, cur, 2);
        value = v;
        break;
    }
    default: {
        uint32_t v;
        memcpy(&v, cur, 4);
        value = v;
        break;
    }
    }
    Advance();
    return 1;
}

int TPixelIterator::PutNextPixel(unsigned value)
{
    if (done)
        return 0;
    switch (depth) {
    case 8:
        *cur = uint8_t(value);
        break;
    case 16: {
        const uint16_t v = uint16_t(value);
        memcpy(cur, &v, 2);
        break;
    }
    default: {
        const uint32_t v = value;
        memcpy(cur, &v, 4);
        break;
    }
    }
    Advance();
    return 1;
}
