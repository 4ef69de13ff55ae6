#pragma once
// The portable pixel map of image readers, writers and the image storage, and its one
// implementation over a device-independent bitmap, with the placing and disposing of the
// frames of an animation.

#include <stddef.h>
#include <stdint.h>

#include "editor/foundation/drawing/geometry.h"
#include "editor/foundation/drawing/rgb_color.h"

class CDIB;

// Where a decoded animation frame lies: the decoder leaves its rowCount rows, rowBytes wide,
// from sourceRow on at x = 0; they belong at row top, byte offset left.
struct TFrameRows {
    enum { kRestoreBackground = 2, kRestorePrevious = 3 };

    int32_t sourceRow = 0;
    int32_t left = 0;
    int32_t top = 0;
    int32_t rowCount = 0;
    int32_t rowBytes = 0;
    int32_t disposal = 0;
};

// Pixels are 8 bits (indexes into a colour table) or 32 bits, top-down; the bitmap is made on
// the first operation that needs pixels. Rows of pixels outside the bitmap are never touched.
class TPixmap {
public:
    TPixmap(const TPixmap&) = delete;
    TPixmap& operator=(const TPixmap&) = delete;
    virtual ~TPixmap();

    // Copies sourceRect of source into destRect. Returns 0 when the bitmap cannot be made.
    virtual int CopyRect(TPixmap* source, const TRect& sourceRect, const TRect& destRect);
    // The byte or 32-bit word at (x, y); the value is ignored outside the pixmap.
    virtual void SetPixel(int32_t x, int32_t y, uint32_t value);
    // The byte or 32-bit word at (x, y); 0 outside the pixmap.
    virtual uint32_t GetPixel(int32_t x, int32_t y);
    // count red, green, blue triples into the colour table.
    virtual void SetColorTable(const unsigned char* rgb, int count);
    // The colour table as a new array of count red, green, blue triples, which the caller
    // frees with delete[]; null and 0 when there is no table.
    virtual void GetColorTable(unsigned char*& rgb, unsigned& count);
    virtual void SetTransparent(int on, int index);
    virtual void GetColor(int index, TRGBColor& color);
    virtual int NoOpQuery(int) { return 0; }
    // Nested locks; the first makes the bitmap when needed. Returns the pixels, null when
    // there is no bitmap.
    virtual uint8_t* LockBits();
    virtual void UnlockBits();
    virtual void NoOpHook() {}
    virtual void DrawFrameRows(const TFrameRows& frame);
    virtual void DisposeFrame(const TFrameRows& frame);
    // 1 when a bitmap exists or could be made.
    virtual int EnsureBitmap() { return bitmap != nullptr; }

    int32_t GetWidth() const { return width; }
    int32_t GetHeight() const { return height; }
    int GetDepth() const { return depth; }
    int32_t GetRowBytes();
    int IsTransparent() const { return transparent; }
    uint8_t GetTransparentIndex() const { return transparentIndex; }
    void SetBackgroundIndex(uint8_t index) { backgroundIndex = index; }
    uint8_t GetBackgroundIndex() const { return backgroundIndex; }
    CDIB* GetBitmap() const { return bitmap; }
    // Takes the bitmap (deleting the old one) and, when it is not null, its geometry.
    // Returns whether a bitmap is now set.
    int SetBitmap(CDIB* dib);

    // Set by the image reader: whether rows backupRow rows below a frame's hold what the frame
    // covers.
    int hasBackup = 0;
    int32_t backupRow = 0;

protected:
    TPixmap(int32_t width, int32_t height, int depth);

    // Row y of the locked pixels, the bitmap's row step apart.
    uint8_t* RowAt(int32_t y) const;
    // The pixel's address in the locked pixels, null outside.
    uint8_t* PixelAt(int32_t x, int32_t y) const;
    // Whether rowCount rows of the frame's bytes from row first on lie in the bitmap.
    bool FrameFits(const TFrameRows& frame, int32_t first) const;
    // Takes the geometry, transparency and backup settings of other.
    void CopySettings(const TPixmap& other);

    CDIB* bitmap = nullptr;
    int32_t width;
    int32_t height;
    int depth;
    int32_t rowBytes = 0;
    uint8_t* lockedBits = nullptr;
    int32_t lockCount = 0;
    int transparent = 0;
    uint8_t transparentIndex = 0;
    uint8_t backgroundIndex = 0;
};

class WPlatformPixmap : public TPixmap {
public:
    WPlatformPixmap(int32_t width, int32_t height, int depth) : TPixmap(width, height, depth) {}
    ~WPlatformPixmap() override;

    int CopyRect(TPixmap* source, const TRect& sourceRect, const TRect& destRect) override;
    // Does nothing: writers go through a pixel iterator.
    void SetPixel(int32_t, int32_t, uint32_t) override {}
    uint32_t GetPixel(int32_t x, int32_t y) override;
    void SetColorTable(const unsigned char* rgb, int count) override;
    void GetColorTable(unsigned char*& rgb, unsigned& count) override;

    // Becomes a copy of other, pixels and colour table included.
    virtual void CopyFrom(const TPixmap& other);
    int EnsureBitmap() override;
    // A new top-down bitmap of the pixmap's size and depth, null when it cannot be made.
    virtual CDIB* MakeBitmap();
};

// A width or height of 0 becomes 1; the depth becomes 8 (up to 8) or 32. No bitmap yet.
WPlatformPixmap* NewPlatformPixmap(int32_t width, int32_t height, int depth);
