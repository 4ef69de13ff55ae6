/*
 * Holds a pixmap's size, depth, lock count and frame settings. It gives access to individual
 * pixels and composes animation frames by copying, backing up and disposing of byte rows.
 * WPlatformPixmap supplies the device-independent bitmap, made on first need, along with its
 * colour table. Pixel access works only while the pixmap is locked: LockBits and UnlockBits must
 * pair, and nested locks only count.
 */
#include "editor/foundation/drawing/pixmap.h"

#include <string.h>

#include <new>

#include "editor/foundation/drawing/dib.h"
#include "editor/foundation/drawing/little_endian.h"

namespace {

// Holds a lock on the pixmap for a scope when it is not locked already.
class TScopedLock {
public:
    // The bits are null when no bitmap could be made, but the count still rose, so the
    // destructor's unlock keeps the pair balanced.
    explicit TScopedLock(TPixmap* inPixmap) : pixmap(inPixmap) { bits = pixmap->LockBits(); }
    ~TScopedLock() { pixmap->UnlockBits(); }
    TScopedLock(const TScopedLock&) = delete;
    TScopedLock& operator=(const TScopedLock&) = delete;

    uint8_t* bits;

private:
    TPixmap* pixmap;
};

}  // namespace

// Width and height are kept at least 1.
TPixmap::TPixmap(int32_t inWidth, int32_t inHeight, int inDepth)
    : width(inWidth < 1 ? 1 : inWidth), height(inHeight < 1 ? 1 : inHeight), depth(CDIB::RoundDepth(inDepth))
{
}

TPixmap::~TPixmap() = default;

int TPixmap::CopyRect(TPixmap*, const TRect&, const TRect&)
{
    return 0;
}

uint8_t* TPixmap::RowAt(int32_t y) const
{
    // A negative step marks a bottom-up bitmap. With a height of 3 and a step of -12, the top row
    // is at lockedBits + 24 and row 1 is at lockedBits + 12.
    const int32_t step = bitmap ? bitmap->GetRowStep() : rowBytes;
    // A bottom-up bitmap keeps its top row last.
    uint8_t* top = step < 0 ? lockedBits + size_t(height - 1) * size_t(-step) : lockedBits;
    return top + ptrdiff_t(y) * step;
}

uint8_t* TPixmap::PixelAt(int32_t x, int32_t y) const
{
    // The result is null outside the pixmap or while it is unlocked.
    if (lockedBits == nullptr || x < 0 || y < 0 || x >= width || y >= height)
        return nullptr;
    return RowAt(y) + size_t(x) * size_t(depth / 8);
}

void TPixmap::SetPixel(int32_t x, int32_t y, uint32_t value)
{
    // The method locks for itself, so it works whether or not the caller holds a lock. Depths
    // other than 8 and 32 are left unwritten.
    TScopedLock lock(this);
    uint8_t* p = PixelAt(x, y);
    if (p == nullptr)
        return;
    if (depth == 8)
        *p = uint8_t(value);
    else if (depth == 32)
        memcpy(p, &value, 4);
}

uint32_t TPixmap::GetPixel(int32_t x, int32_t y)
{
    TScopedLock lock(this);
    const uint8_t* p = PixelAt(x, y);
    if (p == nullptr)
        return 0;
    if (depth == 8)
        return *p;
    return depth == 32 ? ReadLittleEndian(p, 4) : 0;
}

void TPixmap::SetColorTable(const unsigned char*, int) {}

void TPixmap::GetColorTable(unsigned char*&, unsigned&) {}

void TPixmap::SetTransparent(int on, int index)
{
    transparent = on;
    // Turning transparency off keeps the old index; DisposeFrame tests transparent before using
    // it.
    if (on)
        transparentIndex = uint8_t(index);
}

void TPixmap::GetColor(int index, TRGBColor& color)
{
    if (bitmap == nullptr)
        return;
    const uint32_t entry = bitmap->GetColorEntry(index);
    // The components are widened without scaling: an entry of 0x00FF8000 gives (255, 128, 0).
    color = TRGBColor(uint16_t(entry >> 16 & 255), uint16_t(entry >> 8 & 255), uint16_t(entry & 255));
}

uint8_t* TPixmap::LockBits()
{
    // Only the first lock fetches the bits. If the bitmap cannot be made, the count still rises
    // and the caller must still unlock.
    if (++lockCount == 1) {
        if (!EnsureBitmap())
            return nullptr;
        lockedBits = bitmap->GetBits();
    }
    return lockedBits;
}

void TPixmap::UnlockBits()
{
    // The last unlock forgets the pointer but frees nothing.
    if (--lockCount == 0)
        lockedBits = nullptr;
}

int32_t TPixmap::GetRowBytes()
{
    return EnsureBitmap() ? rowBytes : 0;
}

int TPixmap::SetBitmap(CDIB* dib)
{
    // The pixmap takes ownership of dib. A null dib leaves the size, depth and row bytes as they
    // were.
    delete bitmap;
    bitmap = dib;
    if (dib != nullptr) {
        width = dib->GetWidth();
        height = dib->GetAbsHeight();
        depth = dib->GetBitCount();
        rowBytes = int32_t(dib->GetBytesPerLine());
    }
    return bitmap != nullptr;
}

bool TPixmap::FrameFits(const TFrameRows& frame, int32_t first) const
{
    // Sums are taken in 64 bits so that they cannot wrap. With rowBytes 100, a frame at byte 90
    // that is 20 bytes wide reaches 110 and fails.
    const int64_t rowEnd = int64_t(frame.left) + frame.rowBytes;
    return frame.rowCount >= 0 && frame.rowBytes >= 0 && frame.left >= 0 && rowEnd <= rowBytes && first >= 0 &&
           int64_t(first) + frame.rowCount <= height;
}

void TPixmap::DrawFrameRows(const TFrameRows& frame)
{
    // Returning before the lock means no bitmap is made just to draw a frame.
    if (bitmap == nullptr || bitmap->GetBits() == nullptr)
        return;
    TScopedLock lock(this);
    if (lock.bits == nullptr || !FrameFits(frame, frame.top))
        return;
    TFrameRows source = frame;
    source.left = 0;
    if (!FrameFits(source, frame.sourceRow))
        return;
    // Under restore-previous, each target row is saved to the rows backupRow further down before
    // it is overwritten.
    const bool backUp = frame.disposal == TFrameRows::kRestorePrevious && hasBackup &&
                        FrameFits(frame, frame.top + backupRow);
    for (int32_t i = 0; i < frame.rowCount; i++) {
        uint8_t* dest = RowAt(frame.top + i) + frame.left;
        if (backUp)
            memcpy(RowAt(frame.top + backupRow + i) + frame.left, dest, size_t(frame.rowBytes));
        // memmove is used because the source rows and the target rows lie in the same bitmap and
        // may overlap.
        memmove(dest, RowAt(frame.sourceRow + i), size_t(frame.rowBytes));
    }
}

void TPixmap::DisposeFrame(const TFrameRows& frame)
{
    if (bitmap == nullptr || bitmap->GetBits() == nullptr)
        return;
    TScopedLock lock(this);
    if (lock.bits == nullptr || !FrameFits(frame, frame.top))
        return;
    if (frame.disposal == TFrameRows::kRestoreBackground) {
        // memset writes the index into every byte, which is one index per pixel at a depth of 8.
        const uint8_t fill = transparent ? transparentIndex : backgroundIndex;
        for (int32_t i = 0; i < frame.rowCount; i++)
            memset(RowAt(frame.top + i) + frame.left, fill, size_t(frame.rowBytes));
    } else if (frame.disposal == TFrameRows::kRestorePrevious && hasBackup &&
               FrameFits(frame, frame.top + backupRow)) {
        for (int32_t i = 0; i < frame.rowCount; i++)
            memcpy(RowAt(frame.top + i) + frame.left, RowAt(frame.top + backupRow + i) + frame.left,
                   size_t(frame.rowBytes));
    }
}

void TPixmap::CopySettings(const TPixmap& other)
{
    width = other.width;
    height = other.height;
    depth = other.depth;
    rowBytes = other.rowBytes;
    transparent = other.transparent;
    transparentIndex = other.transparentIndex;
    backgroundIndex = other.backgroundIndex;
    hasBackup = other.hasBackup;
    backupRow = other.backupRow;
    // The bitmap is deleted and the lock reset, so a later EnsureBitmap makes a fresh bitmap of
    // the copied size and depth.
    SetBitmap(nullptr);
    lockedBits = nullptr;
    lockCount = 0;
}

WPlatformPixmap::~WPlatformPixmap()
{
    delete bitmap;
}

int WPlatformPixmap::CopyRect(TPixmap* source, const TRect& sourceRect, const TRect& destRect)
{
    if (!EnsureBitmap())
        return 0;
    // The result is 1 even when the source has no bitmap to copy.
    if (source != nullptr && source->GetBitmap() != nullptr)
        bitmap->CopyFrom(source->GetBitmap(), destRect, sourceRect);
    return 1;
}

uint32_t WPlatformPixmap::GetPixel(int32_t x, int32_t y)
{
    return bitmap ? bitmap->GetPixel(x, y) : 0;
}

void WPlatformPixmap::SetColorTable(const unsigned char* rgb, int count)
{
    if (!EnsureBitmap() || rgb == nullptr)
        return;
    RGBQUAD* table = bitmap->GetInfo().GetColorTable();
    if (table == nullptr || bitmap->GetBitCount() != 8)
        return;
    if (count > 256)
        count = 256;
    // Red, green, blue triples are stored in RGBQUAD's blue, green, red order.
    for (int i = 0; i < count; i++)
        table[i] = RGBQUAD{rgb[3 * i + 2], rgb[3 * i + 1], rgb[3 * i], 0};
}

void WPlatformPixmap::GetColorTable(unsigned char*& rgb, unsigned& count)
{
    if (bitmap == nullptr)
        return;
    count = bitmap->GetNumColors();
    rgb = nullptr;
    if (count == 0)
        return;
    // The caller owns the array and frees it with delete[]. Without a bitmap, rgb and count are
    // not touched.
    rgb = new (std::nothrow) unsigned char[3 * count];
    if (rgb == nullptr) {
        count = 0;
        return;
    }
    for (unsigned i = 0; i < count; i++) {
        const uint32_t entry = bitmap->GetColorEntry(int(i));
        rgb[3 * i] = uint8_t(entry >> 16);
        rgb[3 * i + 1] = uint8_t(entry >> 8);
        rgb[3 * i + 2] = uint8_t(entry);
    }
}

void WPlatformPixmap::CopyFrom(const TPixmap& other)
{
    CopySettings(other);
    if (other.GetBitmap() == nullptr)
        return;
    unsigned char* rgb = nullptr;
    unsigned count = 0;
    const_cast<TPixmap&>(other).GetColorTable(rgb, count);
    // The colour table is set before the pixels, and SetColorTable's EnsureBitmap makes the bitmap
    // that CopyRect then fills.
    SetColorTable(rgb, int(count));
    delete[] rgb;
    const TRect whole(0, 0, width, height);
    CopyRect(const_cast<TPixmap*>(&other), whole, whole);
}

int WPlatformPixmap::EnsureBitmap()
{
    if (bitmap != nullptr)
        return 1;
    CDIB* made = MakeBitmap();
    if (made == nullptr)
        return 0;
    bitmap = made;
    // rowBytes is valid only once a bitmap exists, which is why GetRowBytes goes through
    // EnsureBitmap.
    rowBytes = int32_t(made->GetBytesPerLine());
    return 1;
}

CDIB* WPlatformPixmap::MakeBitmap()
{
    CDIB* made = new (std::nothrow) CDIB;
    if (made != nullptr && !made->Create(width, -height, depth)) {
        delete made;
        made = nullptr;
    }
    return made;
}

WPlatformPixmap* NewPlatformPixmap(int32_t width, int32_t height, int depth)
{
    // The result is null when memory runs out.
    return new (std::nothrow) WPlatformPixmap(width, height, depth);
}
