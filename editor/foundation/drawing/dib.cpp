#include "editor/foundation/drawing/dib.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>

#include <algorithm>
#include <new>
#include <string>

#include "editor/foundation/drawing/dib_pal.h"
#include "editor/foundation/drawing/little_endian.h"
#include "editor/foundation/text/stream.h"
#include "editor/foundation/urls/safe_save.h"
#include "platform/mfc/file_dialog.h"

namespace {

// Bitmaps beyond this many bytes of pixels are not made: 32 bits of 16384 x 16384.
constexpr uint64_t kMostPixelBytes = uint64_t(1) << 30;

constexpr size_t kInfoSize = sizeof(BITMAPINFOHEADER);
constexpr size_t kTableSize = 256 * sizeof(RGBQUAD);

// A channel of a masked pixel scaled to 8 bits.
struct TChannel {
    explicit TChannel(uint32_t mask) : mask(mask)
    {
        if (mask == 0)
            return;
        while (!(mask >> shift & 1))
            shift++;
        while (shift + width < 32 && (mask >> (shift + width) & 1))
            width++;
    }
    uint8_t Of(uint32_t pixel) const
    {
        if (mask == 0)
            return 0;
        const uint32_t v = (pixel & mask) >> shift;
        if (width >= 8)
            return uint8_t(v >> (width - 8));
        // Narrow channels repeat their bits, so that full scale stays full scale.
        uint32_t wide = 0;
        int filled = 0;
        for (; filled < 8; filled += width)
            wide = wide << width | v;
        return uint8_t(wide >> (filled - 8));
    }
    uint32_t mask;
    int shift = 0;
    int width = 0;
};

}  // namespace

void CDIB::PackRGB555(uint16_t* destination, const uint8_t* source)
{
    *destination = uint16_t((source[0] >> 3) | (source[1] >> 3) << 5 | (source[2] >> 3) << 10);
}

void CDIB::Free()
{
    info = CBitmapInfoHeader();
    block.reset();
    ownedBits.reset();
    bits = nullptr;
    if (section != nullptr)
        DeleteObject(section);
    section = nullptr;
}

void CDIB::TakeFrom(CDIB& made)
{
    Free();
    info = made.info;
    block = std::move(made.block);
    ownedBits = std::move(made.ownedBits);
    bits = made.bits;
    section = made.section;
    made.bits = nullptr;
    made.section = nullptr;
    made.info = CBitmapInfoHeader();
}

int CDIB::Create(int32_t width, int32_t height, int bitCount, bool clearPixels)
{
    BITMAPINFOHEADER header = {};
    header.biSize = kInfoSize;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = uint16_t(bitCount);
    return Create(&header, clearPixels);
}

namespace {

// The normalised copy of a header: top-down, one plane, 8 or 32 bits (16 kept when asked),
// uncompressed. False for a size no bitmap has.
bool Normalise(const BITMAPINFOHEADER* source, bool keep16, BITMAPINFOHEADER& header)
{
    if (source == nullptr || source->biWidth < 1 || source->biHeight == 0 || source->biHeight == INT32_MIN)
        return false;
    header = BITMAPINFOHEADER{};
    header.biSize = kInfoSize;
    header.biWidth = source->biWidth;
    header.biHeight = source->biHeight < 0 ? source->biHeight : -source->biHeight;
    header.biPlanes = 1;
    header.biBitCount = uint16_t(keep16 && source->biBitCount == 16 ? 16 : CDIB::RoundDepth(source->biBitCount));
    return CBitmapInfoHeader(&header, kInfoSize).GetStoredImageSize() <= kMostPixelBytes;
}

// Pixels of a huge page or more start on a huge-page boundary and are advised as huge pages:
// a large picture's first writing then faults once per 2 MB rather than once per 4 KB, which
// costs as much as decoding it.
uint8_t* AllocatePixels(size_t size, bool clear)
{
    constexpr size_t kHugePage = size_t(2) << 20;
    if (size < kHugePage)
        return static_cast<uint8_t*>(clear ? calloc(size, 1) : malloc(size));
    const size_t rounded = (size + kHugePage - 1) & ~(kHugePage - 1);
    void* pixels = aligned_alloc(kHugePage, rounded);
    if (pixels == nullptr)
        return nullptr;
    madvise(pixels, rounded, MADV_HUGEPAGE);
    if (clear)
        memset(pixels, 0, size);
    return static_cast<uint8_t*>(pixels);
}

}  // namespace

int CDIB::Create(const BITMAPINFOHEADER* source, bool clearPixels)
{
    BITMAPINFOHEADER header;
    if (!Normalise(source, false, header))
        return 0;
    const uint64_t size = CBitmapInfoHeader(&header, kInfoSize).GetStoredImageSize();
    const size_t blockBytes = kInfoSize + (header.biBitCount == 8 ? kTableSize : 0);
    std::unique_ptr<uint32_t[]> newBlock(new (std::nothrow) uint32_t[blockBytes / 4]());
    std::unique_ptr<uint8_t[], TFreePixels> newBits(AllocatePixels(size, clearPixels));
    if (!newBlock || !newBits)
        return 0;
    memcpy(newBlock.get(), &header, kInfoSize);
    Free();
    block = std::move(newBlock);
    ownedBits = std::move(newBits);
    bits = ownedBits.get();
    info = CBitmapInfoHeader(block.get(), blockBytes);
    if (header.biBitCount == 8 && GetProgramPalette() != nullptr)
        SetPalette(GetProgramPalette(), 0);
    return 1;
}

int CDIB::CreateHeader(const BITMAPINFOHEADER* source)
{
    BITMAPINFOHEADER header;
    if (!Normalise(source, true, header))
        return 0;
    const size_t blockBytes = kInfoSize + (header.biBitCount == 8 ? kTableSize : 4);
    std::unique_ptr<uint32_t[]> newBlock(new (std::nothrow) uint32_t[blockBytes / 4]());
    if (!newBlock)
        return 0;
    memcpy(newBlock.get(), &header, kInfoSize);
    Free();
    block = std::move(newBlock);
    info = CBitmapInfoHeader(block.get(), blockBytes);
    if (header.biBitCount == 8 && GetProgramPalette() != nullptr)
        SetPalette(GetProgramPalette(), 0);
    return 1;
}

int CDIB::CreateHeader(int32_t width, int32_t height, int bitCount)
{
    const BITMAPINFOHEADER header = {kInfoSize, width, height, 1, uint16_t(bitCount), BI_RGB, 0, 0, 0, 0, 0};
    return CreateHeader(&header);
}

int CDIB::AttachBits(const BITMAPINFOHEADER* header, uint8_t* pixels)
{
    const CBitmapInfoHeader view(const_cast<BITMAPINFOHEADER*>(header), kInfoSize);
    const int depth = view.GetBitCount();
    if (!view.IsInfoHeader() || view.GetCompression() != BI_RGB || (depth != 8 && depth != 16 && depth != 32) ||
        pixels == nullptr)
        return 0;
    const size_t blockBytes = kInfoSize + (depth == 8 ? kTableSize : 0);
    std::unique_ptr<uint32_t[]> newBlock(new (std::nothrow) uint32_t[blockBytes / 4]());
    if (!newBlock)
        return 0;
    memcpy(newBlock.get(), header, kInfoSize);
    if (depth == 8) {
        const uint32_t colours = std::min<uint32_t>(view.GetNumColors(), 256);
        memcpy(newBlock.get() + kInfoSize / 4, header + 1, colours * sizeof(RGBQUAD));
    }
    Free();
    block = std::move(newBlock);
    bits = pixels;
    info = CBitmapInfoHeader(block.get(), blockBytes);
    return 1;
}

int32_t CDIB::GetRowStep() const
{
    if (info.GetHeader() == nullptr)
        return 0;
    return IsTopDown() ? int32_t(GetBytesPerLine()) : -int32_t(GetBytesPerLine());
}

uint8_t* CDIB::GetPixelAddress(int x, int y) const
{
    const int depth = GetBitCount();
    if (!bits || IsRLE() || (depth != 8 && depth != 16 && depth != 32) || x < 0 || y < 0 || x >= GetWidth() ||
        y >= GetAbsHeight())
        return nullptr;
    const int row = IsTopDown() ? y : GetAbsHeight() - y - 1;
    return bits + size_t(row) * GetBytesPerLine() + size_t(x) * (depth / 8);
}

uint32_t CDIB::GetPixel(int x, int y) const
{
    const uint8_t* p = GetPixelAddress(x, y);
    if (p == nullptr)
        return 0;
    if (GetBitCount() == 8)
        return *p;
    return GetBitCount() == 32 ? ReadLittleEndian(p, 4) : 0;
}

uint32_t CDIB::GetColorEntry(int index) const
{
    const RGBQUAD* table = info.GetColorTable();
    if (table == nullptr || GetBitCount() != 8)
        return 0;
    const RGBQUAD& q = table[index & 255];
    return uint32_t(q.rgbBlue) | uint32_t(q.rgbGreen) << 8 | uint32_t(q.rgbRed) << 16 | uint32_t(q.rgbReserved) << 24;
}

void CDIB::FlipRows()
{
    if (!bits || info.GetHeader() == nullptr)
        return;
    const size_t line = GetBytesPerLine();
    std::string row(line, '\0');
    for (int top = 0, bottom = GetAbsHeight() - 1; top < bottom; top++, bottom--) {
        uint8_t* a = bits + size_t(top) * line;
        uint8_t* b = bits + size_t(bottom) * line;
        memcpy(row.data(), a, line);
        memcpy(a, b, line);
        memcpy(b, row.data(), line);
    }
    info.GetHeader()->biHeight = -info.GetHeader()->biHeight;
}

namespace {

// The pixels of an RLE8 or RLE4 image into 8-bit top-down rows; false for a run or a move that
// leaves the image or data that ends inside a run. Runs may cover the padding of a stored row
// (rowPixels), as some writers encode whole rows; those pixels are dropped.
bool ExpandRLE(const uint8_t* data, size_t size, bool four, int width, int rowPixels, int height, bool bottomUp,
               uint8_t* out, size_t line)
{
    size_t at = 0;
    int x = 0;
    int y = 0;  // rows in stored order
    auto put = [&](uint8_t index) {
        if (x >= rowPixels || y >= height)
            return false;
        if (x < width)
            out[size_t(bottomUp ? height - 1 - y : y) * line + size_t(x)] = index;
        x++;
        return true;
    };
    while (at + 2 <= size) {
        const uint8_t count = data[at];
        const uint8_t value = data[at + 1];
        at += 2;
        if (count > 0) {
            for (int i = 0; i < count; i++) {
                const uint8_t index = four ? (i & 1 ? value & 15 : value >> 4) : value;
                if (!put(index))
                    return false;
            }
        } else if (value == 0) {
            x = 0;
            y++;
        } else if (value == 1) {
            return true;
        } else if (value == 2) {
            if (at + 2 > size)
                return false;
            x += data[at];
            y += data[at + 1];
            at += 2;
            if (x > rowPixels || y > height)
                return false;
        } else {
            const size_t bytes = four ? (value + 1) / 2 : value;
            if (at + bytes > size)
                return false;
            for (int i = 0; i < value; i++) {
                const uint8_t b = data[at + (four ? i / 2 : i)];
                if (!put(four ? (i & 1 ? b & 15 : b >> 4) : b))
                    return false;
            }
            at += (bytes + 1) & ~size_t(1);  // absolute runs are padded to 16 bits
        }
    }
    // Data without the end mark leaves the rest of the image at index 0.
    return true;
}

}  // namespace

int CDIB::CreateFromPackedDIB(const BITMAPINFOHEADER* header, size_t headerBytes, const uint8_t* data,
                              size_t dataSize)
{
    const CBitmapInfoHeader source(const_cast<BITMAPINFOHEADER*>(header), headerBytes);
    if (!source.IsInfoHeader() || !source.HasBitmapSize() || data == nullptr)
        return 0;
    const int depth = source.GetBitCount();
    const uint32_t compression = source.GetCompression();
    const bool known = (compression == BI_RGB && (depth == 1 || depth == 4 || depth == 8 || depth == 16 ||
                                                  depth == 24 || depth == 32)) ||
                       (compression == BI_RLE8 && depth == 8) || (compression == BI_RLE4 && depth == 4) ||
                       (compression == BI_BITFIELDS && (depth == 16 || depth == 32));
    if (!known)
        return 0;
    // The colours and masks must lie in the header block.
    if (kInfoSize + source.GetPaletteSize() > headerBytes)
        return 0;
    const uint64_t sourceLine = source.GetBytesPerLine();
    const int width = source.GetWidth();
    const int32_t height = int32_t(source.GetAbsHeight());
    if (!source.IsRLE() && sourceLine * uint64_t(height) > dataSize)
        return 0;

    CDIB made;
    if (!made.Create(width, -height, depth))
        return 0;
    const size_t line = made.GetBytesPerLine();
    const bool bottomUp = source.GetHeight() > 0;
    uint8_t* const out = made.bits;
    if (depth <= 8) {
        const uint32_t colours = std::min<uint32_t>(source.GetNumColors(), 256);
        memcpy(made.info.GetColorTable(), source.GetColorTable(), colours * sizeof(RGBQUAD));
    }

    if (source.IsRLE()) {
        const int rowPixels = int(sourceLine * 8 / uint64_t(depth));
        if (!ExpandRLE(data, dataSize, compression == BI_RLE4, width, rowPixels, height, bottomUp, out, line))
            return 0;
    } else {
        uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
        if (depth == 32)
            masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
        if (compression == BI_BITFIELDS)
            memcpy(masks, reinterpret_cast<const uint8_t*>(header) + kInfoSize, sizeof masks);
        const TChannel red(masks[0]), green(masks[1]), blue(masks[2]);
        for (int y = 0; y < height; y++) {
            const uint8_t* in = data + size_t(bottomUp ? height - 1 - y : y) * sourceLine;
            uint8_t* row = out + size_t(y) * line;
            for (int x = 0; x < width; x++) {
                switch (depth) {
                case 1:
                    row[x] = in[x / 8] >> (7 - x % 8) & 1;
                    break;
                case 4:
                    row[x] = x & 1 ? in[x / 2] & 15 : in[x / 2] >> 4;
                    break;
                case 8:
                    row[x] = in[x];
                    break;
                case 24:
                    memcpy(row + 4 * x, in + 3 * x, 3);
                    break;
                default: {
                    const uint32_t pixel = ReadLittleEndian(in + x * (depth / 8), depth / 8);
                    row[4 * x] = blue.Of(pixel);
                    row[4 * x + 1] = green.Of(pixel);
                    row[4 * x + 2] = red.Of(pixel);
                    break;
                }
                }
            }
        }
    }
    TakeFrom(made);
    return 1;
}

int CDIB::Read(TInputStream& stream, int withFileHeader)
{
    std::string file;
    char chunk[65536];
    for (int n; (n = stream.Read(chunk, int(sizeof chunk))) > 0;)
        file.append(chunk, size_t(n));
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(file.data());
    size_t at = 0;
    uint64_t offset = 0, declared = 0;  // of the pixels, from the start
    if (withFileHeader) {
        if (file.size() < 14 || ReadLittleEndian(bytes, 2) != 19778)
            return 0;
        offset = ReadLittleEndian(bytes + 10, 4);
        declared = uint64_t(ReadLittleEndian(bytes + 2, 4)) - offset;  // wraps to a size no file has
        at = 14;
    }
    // The header, read into aligned memory with room for the conversion of a core header.
    BITMAPINFOHEADER header = {};
    if (file.size() < at + 4)
        return 0;
    const uint32_t storedSize = ReadLittleEndian(bytes + at, 4);
    if ((storedSize != 40 && storedSize != 12) || file.size() < at + storedSize)
        return 0;
    memcpy(&header, bytes + at, storedSize);
    CBitmapInfoHeader copy(&header, kInfoSize);
    if (!copy.HasBitmapSize())
        return 0;
    const uint64_t storedColours = copy.GetNumColors();
    const uint64_t storedTable = copy.GetPaletteSize();
    const uint64_t headers = at + storedSize + storedTable;
    if (headers > file.size())
        return 0;
    copy.ConvertCoreHeader();
    copy.FillInSizes();
    if (!withFileHeader) {
        offset = storedSize + storedTable;
        declared = copy.GetImageSize();
    }
    const uint64_t available = std::min<uint64_t>(file.size() - headers, copy.GetStoredImageSize());
    if (copy.IsRLE()) {
        // An uncompressed size written into an RLE header.
        if (declared > available && declared == header.biSizeImage && declared == copy.GetStoredImageSize()) {
            declared = header.biSizeImage = uint32_t(available);
            offset = headers;
        }
    } else if (declared != available) {
        // The pixels are taken to follow the colour table.
        declared = header.biSizeImage = uint32_t(available);
        offset = headers;
    }
    if (offset > file.size() || declared > file.size() - offset)
        return 0;

    // The header block: masks and colours as stored, or the core header's triples widened.
    const size_t blockBytes = kInfoSize + copy.GetPaletteSize();
    std::unique_ptr<uint32_t[]> aligned(new uint32_t[(blockBytes + 3) / 4]());
    memcpy(aligned.get(), &header, kInfoSize);
    uint8_t* table = reinterpret_cast<uint8_t*>(aligned.get()) + kInfoSize;
    const uint8_t* storedTableBytes = bytes + at + storedSize;
    if (storedSize == 40) {
        memcpy(table, storedTableBytes, storedTable);
    } else {
        for (uint64_t i = 0; i < storedColours; i++)
            memcpy(table + 4 * i, storedTableBytes + 3 * i, 3);
    }
    return CreateFromPackedDIB(reinterpret_cast<BITMAPINFOHEADER*>(aligned.get()), blockBytes,
                               bytes + offset, declared);
}

int CDIB::Write(TOutputStream* out) const
{
    if (out == nullptr || !bits || info.GetHeader() == nullptr)
        return 0;
    const uint32_t table = GetPaletteSize();
    const uint32_t image = GetImageSize();
    uint8_t fileHeader[14] = {'B', 'M'};
    auto put = [&](int at, uint32_t value) {
        for (int i = 0; i < 4; i++)
            fileHeader[at + i] = uint8_t(value >> (8 * i));
    };
    put(2, image + table + 54);
    put(10, table + 54);
    BITMAPINFOHEADER header = *info.GetHeader();
    header.biSizeImage = image;
    out->Write(reinterpret_cast<const char*>(fileHeader), 14);
    out->Write(reinterpret_cast<const char*>(&header), int(kInfoSize));
    if (table > 0)
        out->Write(reinterpret_cast<const char*>(info.GetColorTable()), int(table));
    out->Write(reinterpret_cast<const char*>(bits), int(image));
    out->Flush();
    return out->state == kStreamGood ? 1 : 0;
}

int CDIB::Save(const char* path) const
{
    CString chosen = path ? path : "";
    if (chosen.IsEmpty()) {
        CFileDialog dialog(FALSE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                           "Image files (*.DIB, *.BMP)|*.DIB;*.BMP|All files (*.*)|*.*||");
        if (dialog.DoModal() != IDOK)
            return 0;
        chosen = dialog.GetPathName();
    }
    if (!bits || info.GetHeader() == nullptr)
        return 0;
    int written = 0;
    const int failure = SaveThroughTempFile(chosen, [&](TOutputStream& out) { written = Write(&out); });
    return failure == 0 && written;
}
