#pragma once
// A checked view of a bitmap's info header (BITMAPINFOHEADER) or OS/2 core header
// (BITMAPCOREHEADER), through which every size and colour count of a bitmap is computed.

#include <stdint.h>

#include "platform/win32/bitmap_types.h"

class TInputStream;

class CBitmapInfoHeader {
public:
    CBitmapInfoHeader() = default;
    // Views the header at memory, not owned; none when fewer than 40 bytes are available there.
    CBitmapInfoHeader(void* memory, size_t available);
    // A copy of a header read from a stream holds its own copy of the bytes.
    CBitmapInfoHeader(const CBitmapInfoHeader& other) { *this = other; }
    virtual ~CBitmapInfoHeader() = default;

    // Takes the other's header and converted flag, unless the two compare equal.
    CBitmapInfoHeader& operator=(const CBitmapInfoHeader& other);
    // Equal kinds and fields, the image size aside.
    bool operator==(const CBitmapInfoHeader& other) const;

    // Reads 40 bytes into the object's own header memory. Returns 0 when fewer come (the
    // stream is put back when rewind is set), the count read when they form no header (the
    // view then holds none), 12 for a core header (the stream put after it unless rewind is
    // set) and 40 for an info header. With rewind set the stream is put back at its start.
    virtual int ReadFrom(TInputStream* stream, int rewind);

    BITMAPINFOHEADER* GetHeader() const { return header; }
    // The colour table after an info header in memory (after the three masks with
    // BI_BITFIELDS); null for core headers and for headers read from a stream.
    RGBQUAD* GetColorTable() const { return colorTable; }
    bool IsConverted() const { return converted; }

    // Every accessor answers 0 without a header.
    bool IsInfoHeader() const { return Kind() == 40; }
    bool IsCoreHeader() const { return Kind() == 12; }
    uint32_t GetHeaderSize() const { return Kind(); }
    int32_t GetWidth() const;
    int32_t GetHeight() const;
    uint32_t GetAbsHeight() const;
    uint16_t GetPlanes() const;
    uint16_t GetBitCount() const;
    uint32_t GetCompression() const { return IsInfoHeader() ? header->biCompression : 0; }
    int32_t GetXPelsPerMeter() const { return IsInfoHeader() ? header->biXPelsPerMeter : 0; }
    int32_t GetYPelsPerMeter() const { return IsInfoHeader() ? header->biYPelsPerMeter : 0; }
    uint32_t GetClrUsed() const { return IsInfoHeader() ? header->biClrUsed : 0; }
    uint32_t GetClrImportant() const { return IsInfoHeader() ? header->biClrImportant : 0; }
    // A width of at least 1, a height other than 0 whose magnitude an int32_t holds, and 1 to 32
    // bits a pixel: what a header from outside must have before its sizes are negated or
    // multiplied (none of its sizes then overflows 64 bits).
    bool HasBitmapSize() const;
    bool IsRLE() const { return GetCompression() == BI_RLE8 || GetCompression() == BI_RLE4; }
    bool NeedsImageSize() const { return IsInfoHeader() && !IsRLE() && header->biSizeImage == 0; }
    // Rows padded to 4 bytes; 0 for a negative width. Sizes are 64-bit so that no header
    // overflows them.
    uint64_t GetBytesPerLine() const;
    uint64_t GetStoredImageSize() const { return GetBytesPerLine() * GetAbsHeight(); }
    // Info headers: the image size field, else the stored image size.
    uint64_t GetImageSize() const;
    // The used-colours field of an info header, else 2 to the bit count up to 8 bits, else 0.
    uint32_t GetNumColors() const;
    // Bytes of the colour table: 4 per colour (and the 12 of the masks with BI_BITFIELDS) after
    // an info header, 3 per colour after a core header.
    uint64_t GetPaletteSize() const;

    // Fills a zero image size of an uncompressed info header and a zero used-colours field.
    void FillInSizes();
    // Rewrites a core header in place as an info header; the memory must hold 40 bytes.
    void ConvertCoreHeader();

private:
    uint32_t Kind() const;
    void View(BITMAPINFOHEADER* memory);

    BITMAPINFOHEADER* header = nullptr;
    int converted = 0;
    RGBQUAD* colorTable = nullptr;
    BITMAPINFOHEADER own = {};  // the header read by ReadFrom
};
