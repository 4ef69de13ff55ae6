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

namespace {

// Whether the header's form is one the conversion knows.
bool IsKnownForm(const CBitmapInfoHeader& source)
{
    const int depth = source.GetBitCount();
    switch (source.GetCompression()) {
    case BI_RGB:
        return depth == 1 || depth == 4 || depth == 8 || depth == 16 || depth == 24 || depth == 32;
    case BI_RLE8:
        return depth == 8;
    case BI_RLE4:
        return depth == 4;
    case BI_BITFIELDS:
        return depth == 16 || depth == 32;
    default:
        return false;
    }
}

typedef uint8_t TBytes16 __attribute__((vector_size(16)));
typedef uint64_t TWords2 __attribute__((vector_size(16)));

// Blue, green, red triples widened to four bytes, the fourth 0: four pixels a shuffle (one
// instruction where the processor has SSSE3), the last few one at a time.
__attribute__((target_clones("ssse3", "default"))) void WidenRow24(const uint8_t* in, uint8_t* row, size_t w)
{
    const TBytes16 zero = {};
    size_t x = 0;
    // Sixteen bytes are loaded for twelve: the load stays inside the row's 3 * w bytes.
    for (; x + 6 <= w; x += 4) {
        TBytes16 stored;
        memcpy(&stored, in + 3 * x, 16);
        const TBytes16 wide =
            __builtin_shufflevector(stored, zero, 0, 1, 2, 16, 3, 4, 5, 16, 6, 7, 8, 16, 9, 10, 11, 16);
        memcpy(row + 4 * x, &wide, 16);
    }
    for (; x < w; x++) {
        row[4 * x] = in[3 * x], row[4 * x + 1] = in[3 * x + 1], row[4 * x + 2] = in[3 * x + 2];
        row[4 * x + 3] = 0;
    }
}

// Turns rows of a stored depth into rows of the normalised form: 8-bit indexes, or blue, green,
// red and a zero byte.
class TRowConverter {
public:
    TRowConverter(const CBitmapInfoHeader& source, const BITMAPINFOHEADER* header)
        : depth(source.GetBitCount()), width(source.GetWidth())
    {
        uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
        if (depth == 32)
            masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
        if (source.GetCompression() == BI_BITFIELDS)
            memcpy(masks, reinterpret_cast<const uint8_t*>(header) + kInfoSize, sizeof masks);
        red = TChannel(masks[0]), green = TChannel(masks[1]), blue = TChannel(masks[2]);
        plain32 = depth == 32 && masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF;
    }

    // Whether a stored row is already a row of the normalised form but for its fourth bytes:
    // it can be read straight into the bitmap and converted where it lies.
    bool InPlace() const { return depth == 8 || plain32; }

    // in holds the stored row (it is row itself when InPlace); row has line bytes.
    void Convert(const uint8_t* in, uint8_t* row, size_t line) const
    {
        const size_t w = size_t(width);
        switch (depth) {
        case 1: {
            // A stored byte at a time, highest bit first.
            size_t x = 0;
            for (; x + 8 <= w; x += 8) {
                const uint8_t b = in[x / 8];
                for (int k = 0; k < 8; k++)
                    row[x + size_t(k)] = b >> (7 - k) & 1;
            }
            for (; x < w; x++)
                row[x] = in[x / 8] >> (7 - x % 8) & 1;
            break;
        }
        case 4: {
            // Each stored byte is two pixels, high nibble first: sixteen pixels from eight
            // bytes by interleaving their nibbles, then a byte at a time.
            size_t x = 0;
            for (; x + 16 <= w; x += 16) {
                uint64_t eight;
                memcpy(&eight, in + x / 2, 8);
                const TWords2 words = {eight, 0};  // built in a register, not stored and reloaded
                const TBytes16 stored = (TBytes16)words;
                const TBytes16 high = stored >> 4, low = stored & 15;
                const TBytes16 pixels = __builtin_shufflevector(high, low, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21,
                                                                6, 22, 7, 23);
                memcpy(row + x, &pixels, 16);
            }
            for (; x + 2 <= w; x += 2) {
                const uint8_t b = in[x / 2];
                const uint16_t pair = uint16_t((b >> 4) | (b & 15) << 8);
                memcpy(row + x, &pair, 2);
            }
            if (x < w)
                row[x] = in[x / 2] >> 4;
            break;
        }
        case 8:
            if (in != row)
                memcpy(row, in, w);
            break;
        case 24:
            WidenRow24(in, row, w);
            break;
        default:
            if (plain32) {
                for (size_t x = 0; x < w; x++) {
                    uint32_t pixel;
                    memcpy(&pixel, in + 4 * x, 4);
                    pixel &= 0xFFFFFF;
                    memcpy(row + 4 * x, &pixel, 4);
                }
                break;
            }
            for (size_t x = 0; x < w; x++) {
                const uint32_t pixel = ReadLittleEndian(in + x * size_t(depth / 8), depth / 8);
                row[4 * x] = blue.Of(pixel);
                row[4 * x + 1] = green.Of(pixel);
                row[4 * x + 2] = red.Of(pixel);
                row[4 * x + 3] = 0;
            }
            break;
        }
        // The padding of 8-bit rows, which no pixel writes.
        if (depth <= 8 && line > w)
            memset(row + w, 0, line - w);
    }

private:
    int depth;
    int width;
    TChannel red{0}, green{0}, blue{0};
    bool plain32 = false;
};

// Makes made of a packed header's size in the normalised form with its colour table, the pixels
// cleared only for run-length data; false for a form or size the conversion does not take or
// colours or masks past the header block.
bool MakeForPackedHeader(const BITMAPINFOHEADER* header, size_t headerBytes, CDIB& made)
{
    const CBitmapInfoHeader source(const_cast<BITMAPINFOHEADER*>(header), headerBytes);
    if (!source.IsInfoHeader() || !source.HasBitmapSize() || !IsKnownForm(source))
        return false;
    // The colours and masks must lie in the header block.
    if (kInfoSize + source.GetPaletteSize() > headerBytes)
        return false;
    // Runs may leave pixels out: those are index 0. Every other pixel is written.
    if (!made.Create(source.GetWidth(), -int32_t(source.GetAbsHeight()), source.GetBitCount(), source.IsRLE()))
        return false;
    if (source.GetBitCount() <= 8) {
        const uint32_t colours = std::min<uint32_t>(source.GetNumColors(), 256);
        memcpy(made.GetInfo().GetColorTable(), source.GetColorTable(), colours * sizeof(RGBQUAD));
    }
    return true;
}

}  // namespace

int CDIB::CreateFromPackedDIB(const BITMAPINFOHEADER* header, size_t headerBytes, const uint8_t* data,
                              size_t dataSize)
{
    CDIB made;
    if (data == nullptr || !MakeForPackedHeader(header, headerBytes, made))
        return 0;
    const CBitmapInfoHeader source(const_cast<BITMAPINFOHEADER*>(header), headerBytes);
    const uint64_t sourceLine = source.GetBytesPerLine();
    const int32_t width = source.GetWidth();
    const int32_t height = int32_t(source.GetAbsHeight());
    const bool bottomUp = source.GetHeight() > 0;
    const size_t line = made.GetBytesPerLine();
    if (source.IsRLE()) {
        const int rowPixels = int(sourceLine * 8 / uint64_t(source.GetBitCount()));
        if (!ExpandRLE(data, dataSize, source.GetCompression() == BI_RLE4, width, rowPixels, height, bottomUp,
                       made.bits, line))
            return 0;
    } else {
        if (sourceLine * uint64_t(height) > dataSize)
            return 0;
        const TRowConverter converter(source, header);
        for (int32_t y = 0; y < height; y++) {
            const uint8_t* in = data + size_t(y) * sourceLine;
            converter.Convert(in, made.bits + size_t(bottomUp ? height - 1 - y : y) * line, line);
        }
    }
    TakeFrom(made);
    return 1;
}

int CDIB::Read(TInputStream& stream, int withFileHeader)
{
    // The bitmap's bytes run from here to the end of the stream.
    const int32_t start = stream.GetPosition();
    const int32_t end = start < 0 ? -1 : stream.Seek(0, 2);
    if (end < start || stream.Seek(start, 0) != start) {
        // A stream that cannot tell its length is read into memory first.
        stream.SetState(kStreamGood);
        std::string file;
        char chunk[65536];
        for (int n; (n = stream.Read(chunk, int(sizeof chunk))) > 0;)
            file.append(chunk, size_t(n));
        TInputStream memory(new TStreamBuffer(int(file.size()), file.data(), int(file.size()), 1));
        return file.size() < size_t(INT32_MAX) && Read(memory, withFileHeader);
    }
    const uint64_t fileSize = uint64_t(end - start);
    auto readAt = [&](uint64_t at, void* into, uint64_t count) {
        return at + count <= fileSize && stream.Seek(int32_t(start + int64_t(at)), 0) == int32_t(start + int64_t(at)) &&
               stream.Read(static_cast<char*>(into), int(count)) == int(count);
    };

    uint64_t at = 0;
    uint64_t offset = 0, declared = 0;  // of the pixels, from the start
    if (withFileHeader) {
        uint8_t fileHeader[14];
        if (!readAt(0, fileHeader, 14) || ReadLittleEndian(fileHeader, 2) != 19778)
            return 0;
        offset = ReadLittleEndian(fileHeader + 10, 4);
        declared = uint64_t(ReadLittleEndian(fileHeader + 2, 4)) - offset;  // wraps to a size no file has
        at = 14;
    }
    // The header, read into aligned memory with room for the conversion of a core header.
    BITMAPINFOHEADER header = {};
    uint8_t sizeBytes[4];
    if (!readAt(at, sizeBytes, 4))
        return 0;
    const uint32_t storedSize = ReadLittleEndian(sizeBytes, 4);
    if ((storedSize != 40 && storedSize != 12) || !readAt(at, &header, storedSize))
        return 0;
    CBitmapInfoHeader copy(&header, kInfoSize);
    if (!copy.HasBitmapSize())
        return 0;
    const uint64_t storedColours = copy.GetNumColors();
    const uint64_t storedTable = copy.GetPaletteSize();
    const uint64_t headers = at + storedSize + storedTable;
    if (headers > fileSize)
        return 0;
    copy.ConvertCoreHeader();
    copy.FillInSizes();
    if (!withFileHeader) {
        offset = storedSize + storedTable;
        declared = copy.GetImageSize();
    }
    const uint64_t available = std::min<uint64_t>(fileSize - headers, copy.GetStoredImageSize());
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
    if (offset > fileSize || declared > fileSize - offset)
        return 0;

    // The header block: masks and colours as stored, or the core header's triples widened.
    const size_t blockBytes = kInfoSize + copy.GetPaletteSize();
    std::unique_ptr<uint32_t[]> aligned(new uint32_t[(blockBytes + 3) / 4]());
    memcpy(aligned.get(), &header, kInfoSize);
    uint8_t* table = reinterpret_cast<uint8_t*>(aligned.get()) + kInfoSize;
    std::string storedTableBytes(storedTable, '\0');
    if (!readAt(at + storedSize, storedTableBytes.data(), storedTable))
        return 0;
    if (storedSize == 40) {
        memcpy(table, storedTableBytes.data(), storedTable);
    } else {
        for (uint64_t i = 0; i < storedColours; i++)
            memcpy(table + 4 * i, storedTableBytes.data() + 3 * i, 3);
    }
    const auto* block = reinterpret_cast<const BITMAPINFOHEADER*>(aligned.get());
    if (copy.IsRLE()) {
        // Runs are read whole: they are smaller than the pixels they stand for.
        std::string runs(declared, '\0');
        if (!readAt(offset, runs.data(), declared))
            return 0;
        return CreateFromPackedDIB(block, blockBytes, reinterpret_cast<const uint8_t*>(runs.data()), declared);
    }

    // Rows go from the stream into the bitmap one by one, in place where their form allows.
    CDIB made;
    if (!MakeForPackedHeader(block, blockBytes, made))
        return 0;
    const CBitmapInfoHeader source(const_cast<BITMAPINFOHEADER*>(block), blockBytes);
    const uint64_t sourceLine = source.GetBytesPerLine();
    const int32_t height = int32_t(source.GetAbsHeight());
    if (sourceLine * uint64_t(height) > declared || sourceLine > uint64_t(INT32_MAX))
        return 0;
    const bool bottomUp = source.GetHeight() > 0;
    const size_t line = made.GetBytesPerLine();
    const TRowConverter converter(source, block);
    const bool inPlace = converter.InPlace() && sourceLine == line;
    std::string scratch(inPlace ? 0 : size_t(sourceLine), '\0');
    if (stream.Seek(int32_t(start + int64_t(offset)), 0) != int32_t(start + int64_t(offset)))
        return 0;
    for (int32_t y = 0; y < height; y++) {
        uint8_t* row = made.bits + size_t(bottomUp ? height - 1 - y : y) * line;
        uint8_t* in = inPlace ? row : reinterpret_cast<uint8_t*>(scratch.data());
        if (stream.Read(reinterpret_cast<char*>(in), int(sourceLine)) != int(sourceLine))
            return 0;
        converter.Convert(in, row, line);
    }
    TakeFrom(made);
    return 1;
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
