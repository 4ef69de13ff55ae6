#pragma once
// The program's device-independent bitmap: pixels kept top-down, in 8 bits per pixel with a
// 256-entry colour table or in 32 bits per pixel, whatever form they were read in; reads and
// writes BMP files.

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <memory>

#include "editor/foundation/drawing/bitmap_info_header.h"
#include "editor/foundation/drawing/geometry.h"
#include "platform/win32/gdi_objects.h"

class CDC;
class CDIBPal;
class TInputStream;
class TOutputStream;

class CDIB {
public:
    CDIB() = default;
    CDIB(const CDIB&) = delete;
    CDIB& operator=(const CDIB&) = delete;
    virtual ~CDIB() { Free(); }

    // 8 for bit counts up to 8, 32 above.
    static int RoundDepth(int bitCount) { return bitCount <= 8 ? 8 : 32; }
    // A blue, green, red triple as a 5-5-5 pixel: blue in bits 0-4, green 5-9, red 10-14.
    static void PackRGB555(uint16_t* destination, const uint8_t* source);

    // Frees the header block and the pixels (the DIB section that holds them) when owned.
    void Free();
    // Takes the header block (new[] of 4-byte words: the header and its colour table), the
    // pixels (malloc'ed when no section holds them) and the DIB section as its own.
    void Attach(uint32_t* headerBlock, size_t blockBytes, uint8_t* pixels, HBITMAP section);
    // A 32-bit DIB section of the size, rows bottom-up, pixels black. Returns 1, or 0 leaving
    // the bitmap as it was.
    int CreateSection(int32_t width, int32_t height);
    HBITMAP GetSection() const { return section; }
    // A bitmap of the header's size in the normalised form, colour table zeroed and pixels too
    // unless clearPixels is false (for a reader that writes every pixel). Returns 0, the bitmap
    // left as it was, for a width or height below 1 or pixels too many to hold.
    int Create(const BITMAPINFOHEADER* header, bool clearPixels = true);
    int Create(int32_t width, int32_t height, int bitCount, bool clearPixels = true);
    // The same header without pixels, a bit count of 16 kept: what a reader describes an
    // image with before its pixels are read.
    int CreateHeader(const BITMAPINFOHEADER* header);
    int CreateHeader(int32_t width, int32_t height, int bitCount);
    // Views the caller's pixels, which it keeps, under a copy of an uncompressed 8, 16 or
    // 32-bit header (with its colour table after it for 8 bits). Returns 1, or 0 leaving the
    // bitmap as it was.
    int AttachBits(const BITMAPINFOHEADER* header, uint8_t* pixels);
    // Converts a packed bitmap, header at header (with its colour table or masks, headerBytes
    // in all) and bitsSize bytes of pixels at bits (RLE data for compressed images), into the
    // normalised form. Returns 0, the bitmap left as it was, for a form it does not know and
    // for sizes, colour counts or RLE runs that reach outside the bytes given or the image.
    int CreateFromPackedDIB(const BITMAPINFOHEADER* header, size_t headerBytes, const uint8_t* bits, size_t bitsSize);
    // Reads a BMP file (with its 14-byte file header when withFileHeader is set) from the
    // stream's position to its end. Returns 1, or 0 leaving the bitmap as it was.
    int Read(TInputStream& stream, int withFileHeader);
    // Writes the bitmap as a BMP file. Returns 1, or 0 when there is nothing to write or a
    // write fails.
    int Write(TOutputStream* out) const;
    // Writes the bitmap as a BMP file at the path (through a temporary file beside it), after
    // asking for the name when the path is null or empty. Returns 1, or 0 when the name is not
    // given or the file cannot be written.
    int Save(const char* path) const;

    int GetWidth() const { return info.GetWidth(); }
    int GetHeight() const { return info.GetHeight(); }
    int GetAbsHeight() const { return int(info.GetAbsHeight()); }
    int GetBitCount() const { return info.GetBitCount(); }
    uint32_t GetCompression() const { return info.GetCompression(); }
    bool IsRLE() const { return info.IsRLE(); }
    bool IsTopDown() const { return GetHeight() < 0; }
    uint32_t GetNumColors() const { return info.GetNumColors(); }
    uint32_t GetPaletteSize() const { return uint32_t(info.GetPaletteSize()); }
    uint32_t GetBytesPerLine() const { return uint32_t(info.GetBytesPerLine()); }
    uint32_t GetStorageWidth() const { return GetBytesPerLine(); }
    uint32_t GetImageSize() const { return uint32_t(info.GetStoredImageSize()); }
    // From one displayed row to the next: negative for bottom-up rows, 0 without a header.
    int32_t GetRowStep() const;
    const CBitmapInfoHeader& GetInfo() const { return info; }
    uint8_t* GetBits() const { return bits; }

    // The pixel at (x, y), y counted from the top, of an 8, 16 or 32-bit uncompressed bitmap;
    // null outside it.
    uint8_t* GetPixelAddress(int x, int y) const;
    // The 8-bit index or 32-bit value at (x, y); 0 for other depths or outside.
    uint32_t GetPixel(int x, int y) const;
    // The colour-table entry of index & 255 (blue, green, red, 0 from the low byte up).
    uint32_t GetColorEntry(int index) const;
    // Swaps the rows top to bottom and negates the stored height.
    void FlipRows();

    // Transparent colours: none, or a palette index with the marker bit.
    static constexpr uint32_t kNoTransparency = 0xFFFFFFFF;
    static constexpr uint32_t kPaletteIndex = 0x01000000;
    static bool IsPaletteIndex(uint32_t color) { return color >> 24 == 1; }

    // Copies the source rectangle (sw 0 meaning to the right edge, sh 0 to the bottom) of this
    // 8 or 32-bit bitmap into the destination rectangle of an 8, 16 or 32-bit one, stretched
    // when the sizes differ and clipped to the destination. With a palette index as
    // transparent colour and an 8-bit source, pixels of that index are skipped; any other
    // transparent colour but none copies nothing. Returns 1 when something was copied.
    int CopyBits(CDIB* destination, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh,
                 uint32_t transparent) const;
    // Copies rectangle b of source into rectangle a of this bitmap; a 32-bit source into an
    // 8-bit bitmap is dithered to the program palette. Returns 0 only without a source.
    int CopyFrom(const CDIB* source, const TRect& a, const TRect& b);

    // Draws the source rectangle (0 for the whole width or height) stretched into the
    // destination rectangle of the context. The source y is not used: the top sourceHeight
    // rows are drawn. With a palette index as transparent colour, an 8-bit bitmap leaves that
    // colour's pixels out. usage DIB_PAL_COLORS only for 8-bit bitmaps. Returns 1 when drawn.
    int Draw(CDC* dc, int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
             int sourceHeight, uint32_t transparent, UINT usage) const;
    // A new 32-bit device bitmap of the pixels, which the caller owns; null when it cannot be
    // made.
    CBitmap* MakeBitmap() const;
    // The pixels of a device bitmap: 8 bits (dithered into the palette, else the program
    // palette) for a monochrome one, else 32. Returns 1, or 0 leaving the bitmap as it was.
    int CreateFromBitmap(CBitmap* bitmap, const CDIBPal* palette);

    // Palettes, 8-bit bitmaps: every pixel and colour-table entry moved to the nearest entry
    // of the palette; the table then holds the palette's colours (mode 0) or the indexes 0 to
    // 255 (mode 1). Returns 0 for another mode or depth, or without a palette.
    int MapColorsToPalette(const CDIBPal* palette, int mode);
    // The colour table becomes the palette's colours (mode 0) or the indexes 0 to count - 1
    // (mode 1). Returns 0 for another mode or depth.
    int SetPalette(const CDIBPal* palette, int mode);
    // Brings the pixels into the palette by error diffusion, in 8 bits: an 8-bit bitmap in
    // place, a 32-bit one into a new 8-bit one. Returns 0 without a palette.
    int DitherToPalette(const CDIBPal* palette, int transparentMode, uint8_t transparentSource,
                        uint8_t transparentOutput);
    // The palette's entry nearest to the colour of index value (8 bits) or to the value itself;
    // 0 for values outside 0-255 or a palette without entries.
    int GetNearestIndex(int value, const CDIBPal* palette) const;

private:
    // Frees this bitmap and takes made's header block and pixels; made is left empty.
    void TakeFrom(CDIB& made);

    CBitmapInfoHeader info;
    std::unique_ptr<uint32_t[]> block;  // the header and its colour table, 4-byte aligned
    uint8_t* bits = nullptr;
    struct TFreePixels {
        void operator()(uint8_t* pixels) const { free(pixels); }
    };
    std::unique_ptr<uint8_t[], TFreePixels> ownedBits;  // the pixels when the bitmap owns them
    HBITMAP section = nullptr;             // the DIB section holding the pixels, owned
};
