#pragma once
// The program's device-independent bitmap: pixels kept top-down, in 8 bits per pixel with a
// 256-entry colour table or in 32 bits per pixel, whatever form they were read in; reads and
// writes BMP files.

#include <stddef.h>
#include <stdint.h>

#include <memory>

#include "editor/foundation/drawing/bitmap_info_header.h"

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

    // Frees the header block and the pixels.
    void Free();
    // A bitmap of the header's size in the normalised form, pixels and colour table zeroed.
    // Returns 0, the bitmap left as it was, for a width or height below 1 or pixels too many
    // to hold.
    int Create(const BITMAPINFOHEADER* header);
    int Create(int32_t width, int32_t height, int bitCount);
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
    uint8_t* GetBits() const { return bits.get(); }

    // The pixel at (x, y), y counted from the top, of an 8, 16 or 32-bit uncompressed bitmap;
    // null outside it.
    uint8_t* GetPixelAddress(int x, int y) const;
    // The 8-bit index or 32-bit value at (x, y); 0 for other depths or outside.
    uint32_t GetPixel(int x, int y) const;
    // The colour-table entry of index & 255 (blue, green, red, 0 from the low byte up).
    uint32_t GetColorEntry(int index) const;
    // Swaps the rows top to bottom and negates the stored height.
    void FlipRows();

private:
    CBitmapInfoHeader info;
    std::unique_ptr<uint32_t[]> block;  // the header and its colour table, 4-byte aligned
    std::unique_ptr<uint8_t[]> bits;
};
