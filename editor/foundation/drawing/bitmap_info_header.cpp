/*
 * Wraps a Windows bitmap header, held either in caller memory or in its own copy read from a
 * stream. It answers the header's fields whether the header is a 40-byte BITMAPINFOHEADER or a
 * 12-byte BITMAPCOREHEADER, and answers 0 when there is no header. View points at the header and
 * finds where the colour table starts. ReadFrom fills the own copy, and ConvertCoreHeader rewrites
 * a core header in place as an info header. The getters work out line, image and palette sizes
 * from the fields.
 */
#include "editor/foundation/drawing/bitmap_info_header.h"

#include <stdio.h>
#include <string.h>

#include "editor/foundation/text/stream.h"

CBitmapInfoHeader::CBitmapInfoHeader(void* memory, size_t available)
{
    // Memory shorter than 40 bytes is not viewed, even when it could hold a 12-byte core header.
    if (memory != nullptr && available >= sizeof(BITMAPINFOHEADER))
        View(static_cast<BITMAPINFOHEADER*>(memory));
}

void CBitmapInfoHeader::View(BITMAPINFOHEADER* memory)
{
    header = memory;
    colorTable = nullptr;
    if (IsInfoHeader()) {
        // Three 32-bit masks follow a BI_BITFIELDS header, so the colour table starts 12 bytes
        // later, at 52.
        const size_t masks = header->biCompression == BI_BITFIELDS ? 12 : 0;
        colorTable = reinterpret_cast<RGBQUAD*>(reinterpret_cast<char*>(header) + 40 + masks);
    }
}

CBitmapInfoHeader& CBitmapInfoHeader::operator=(const CBitmapInfoHeader& other)
{
    if (!(*this == other)) {
        // A header held in other's own copy is copied into this object's own copy, so that this
        // object does not point into other.
        header = other.header == &other.own ? &own : other.header;
        if (header == &own)
            own = other.own;
        converted = other.converted;
        colorTable = other.colorTable;
    }
    return *this;
}

bool CBitmapInfoHeader::operator==(const CBitmapInfoHeader& other) const
{
    return IsInfoHeader() == other.IsInfoHeader() && GetHeaderSize() == other.GetHeaderSize() &&
           GetWidth() == other.GetWidth() && GetHeight() == other.GetHeight() &&
           GetPlanes() == other.GetPlanes() && GetBitCount() == other.GetBitCount() &&
           GetCompression() == other.GetCompression() && GetXPelsPerMeter() == other.GetXPelsPerMeter() &&
           GetYPelsPerMeter() == other.GetYPelsPerMeter() && GetClrUsed() == other.GetClrUsed() &&
           GetClrImportant() == other.GetClrImportant();
}

uint32_t CBitmapInfoHeader::Kind() const
{
    if (header == nullptr)
        return 0;
    return header->biSize == 40 || header->biSize == 12 ? header->biSize : 0;
}

int32_t CBitmapInfoHeader::GetWidth() const
{
    if (IsCoreHeader())
        return reinterpret_cast<const BITMAPCOREHEADER*>(header)->bcWidth;
    return IsInfoHeader() ? header->biWidth : 0;
}

int32_t CBitmapInfoHeader::GetHeight() const
{
    if (IsCoreHeader())
        return reinterpret_cast<const BITMAPCOREHEADER*>(header)->bcHeight;
    return IsInfoHeader() ? header->biHeight : 0;
}

uint32_t CBitmapInfoHeader::GetAbsHeight() const
{
    const int64_t height = GetHeight();
    // The height is widened to 64 bits, so negating INT32_MIN does not overflow.
    return uint32_t(height < 0 ? -height : height);
}

bool CBitmapInfoHeader::HasBitmapSize() const
{
    const int32_t height = GetHeight();
    const uint16_t bits = GetBitCount();
    return GetWidth() >= 1 && height != 0 && height != INT32_MIN && bits >= 1 && bits <= 32;
}

uint16_t CBitmapInfoHeader::GetPlanes() const
{
    if (IsCoreHeader())
        return reinterpret_cast<const BITMAPCOREHEADER*>(header)->bcPlanes;
    return IsInfoHeader() ? header->biPlanes : 0;
}

uint16_t CBitmapInfoHeader::GetBitCount() const
{
    if (IsCoreHeader())
        return reinterpret_cast<const BITMAPCOREHEADER*>(header)->bcBitCount;
    return IsInfoHeader() ? header->biBitCount : 0;
}

uint64_t CBitmapInfoHeader::GetBytesPerLine() const
{
    const int64_t width = GetWidth();
    if (width < 0)
        return 0;
    // Rows are padded to whole 4-byte words: 3 pixels at 24 bits are 72 bits, and (72 + 31) / 32 *
    // 4 gives 12 bytes.
    return (uint64_t(GetBitCount()) * uint64_t(width) + 31) / 32 * 4;
}

uint64_t CBitmapInfoHeader::GetImageSize() const
{
    if (!IsInfoHeader())
        return 0;
    return header->biSizeImage != 0 ? header->biSizeImage : GetStoredImageSize();
}

uint32_t CBitmapInfoHeader::GetNumColors() const
{
    if (IsInfoHeader() && header->biClrUsed != 0)
        return header->biClrUsed;
    if (Kind() == 0 || GetBitCount() > 8)
        return 0;
    // Without biClrUsed, 8 bits or fewer give 2^bits colours, for example 256 for 8 bits; deeper
    // bitmaps have no palette.
    return 1u << GetBitCount();
}

uint64_t CBitmapInfoHeader::GetPaletteSize() const
{
    // Core palette entries are 3-byte RGBTRIPLEs, and info palette entries are 4-byte RGBQUADs.
    if (IsCoreHeader())
        return 3 * uint64_t(GetNumColors());
    if (!IsInfoHeader())
        return 0;
    return 4 * uint64_t(GetNumColors()) + (header->biCompression == BI_BITFIELDS ? 12 : 0);
}

void CBitmapInfoHeader::FillInSizes()
{
    if (!IsInfoHeader())
        return;
    if (NeedsImageSize())
        header->biSizeImage = uint32_t(GetStoredImageSize());
    if (header->biClrUsed == 0)
        header->biClrUsed = GetNumColors();
}

void CBitmapInfoHeader::ConvertCoreHeader()
{
    if (!IsCoreHeader())
        return;
    // The core header is copied out first, because the info header written next overlaps the same
    // memory.
    const BITMAPCOREHEADER core = *reinterpret_cast<const BITMAPCOREHEADER*>(header);
    BITMAPINFOHEADER info = {};
    info.biSize = 40;
    info.biWidth = core.bcWidth;
    info.biHeight = core.bcHeight;
    info.biPlanes = core.bcPlanes;
    info.biBitCount = core.bcBitCount;
    info.biCompression = BI_RGB;
    *header = info;
    header->biSizeImage = uint32_t(GetStoredImageSize());
    converted = 1;
    // View runs again, so the colour table is placed after the new 40-byte header.
    View(header);
}

int CBitmapInfoHeader::ReadFrom(TInputStream* stream, int rewind)
{
    const int32_t start = stream->GetPosition();
    BITMAPINFOHEADER read = {};
    const int count = stream->Read(reinterpret_cast<char*>(&read), int(sizeof read));
    if (count < int(sizeof read)) {
        if (rewind)
            stream->Seek(start, SEEK_SET);
        return 0;
    }
    if (rewind)
        stream->Seek(start, SEEK_SET);
    // An unknown size clears the header but still answers the number of bytes read.
    if (read.biSize != 40 && read.biSize != 12) {
        header = nullptr;
        colorTable = nullptr;
        return count;
    }
    own = read;
    header = &own;
    converted = 0;
    colorTable = nullptr;
    if (read.biSize == 12) {
        if (!rewind)
            stream->Seek(start + 12, SEEK_SET);
        return 12;
    }
    return 40;
}
