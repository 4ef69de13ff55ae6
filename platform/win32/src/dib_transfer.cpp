// Device-independent bitmaps onto contexts, and DIB sections.

#include "platform/win32/device_context.h"

#include <cstring>

#include "platform/win32/src/gdi_private.h"
#include "platform/win32/src/raster_private.h"

namespace {

// The layout of a DIB whose header the calls were given.
struct DibForm {
    int32_t width = 0;
    int32_t height = 0;  // absolute
    bool topDown = false;
    int bitCount = 0;
    size_t rowBytes = 0;
    std::vector<uint32_t> colors;  // pixel values of the colour table
};

bool ReadForm(const DeviceContext& dc, const BITMAPINFO* info, UINT usage, DibForm& form) {
    if (!info)
        return false;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biWidth <= 0 || header.biHeight == 0 ||
        header.biHeight == INT32_MIN || header.biPlanes != 1)
        return false;
    form.bitCount = header.biBitCount;
    bool fields32 = header.biCompression == BI_BITFIELDS && form.bitCount == 32;
    if (header.biCompression != BI_RGB && !fields32)
        return false;
    if (form.bitCount != 1 && form.bitCount != 4 && form.bitCount != 8 && form.bitCount != 16 &&
        form.bitCount != 24 && form.bitCount != 32)
        return false;
    if (usage != DIB_RGB_COLORS && (usage != DIB_PAL_COLORS || form.bitCount > 8))
        return false;
    form.width = header.biWidth;
    form.topDown = header.biHeight < 0;
    form.height = form.topDown ? -header.biHeight : header.biHeight;
    form.rowBytes = (size_t(form.width) * size_t(form.bitCount) + 31) / 32 * 4;
    if (form.bitCount <= 8) {
        uint32_t count = header.biClrUsed ? header.biClrUsed : 1u << form.bitCount;
        count = std::min<uint32_t>(count, 1u << form.bitCount);
        const uint8_t* table = reinterpret_cast<const uint8_t*>(info) + header.biSize;
        form.colors.assign(size_t(1) << form.bitCount, 0);
        for (uint32_t i = 0; i < count; ++i) {
            if (usage == DIB_PAL_COLORS) {
                WORD index;
                std::memcpy(&index, table + 2 * i, 2);
                form.colors[i] = DcResolveColor(dc, PALETTEINDEX(index));
            } else {
                const uint8_t* quad = table + 4 * i;
                form.colors[i] = uint32_t(quad[2]) << 16 | uint32_t(quad[1]) << 8 | quad[0];
            }
        }
    }
    return true;
}

uint32_t PixelOf(const DibForm& form, const uint8_t* row, int32_t x) {
    switch (form.bitCount) {
    case 1: return form.colors[(row[x >> 3] >> (7 - (x & 7))) & 1];
    case 4: return form.colors[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15];
    case 8: return form.colors[row[x]];
    case 16: {
        uint16_t v;
        std::memcpy(&v, row + 2 * x, 2);
        auto widen = [](uint32_t five) { return (five << 3) | (five >> 2); };
        return widen((v >> 10) & 31) << 16 | widen((v >> 5) & 31) << 8 | widen(v & 31);
    }
    case 24: return uint32_t(row[3 * x + 2]) << 16 | uint32_t(row[3 * x + 1]) << 8 | row[3 * x];
    default: {
        uint32_t v;
        std::memcpy(&v, row + 4 * x, 4);
        return v & 0x00FFFFFF;
    }
    }
}

// The block of the source rectangle, y counted up from the picture's bottom row; only the
// stored rows firstStored to firstStored + storedRows - 1 (in storage order) are at bits.
SourceBlock ReadDib(const DeviceContext& dc, const DibForm& form, const uint8_t* bits, QRect source,
                    int32_t firstStored, int32_t storedRows) {
    SourceBlock block;
    Surface surface;
    bool monochrome = DcSurface(dc, surface) && surface.monochrome;
    block.width = source.width();
    block.height = source.height();
    block.pixels.assign(size_t(block.width) * size_t(block.height), 0);
    block.present.assign(block.pixels.size(), false);
    for (int32_t j = 0; j < block.height; ++j) {
        int32_t pictureRow = form.height - (source.top() + source.height()) + j;  // from the top
        if (pictureRow < 0 || pictureRow >= form.height)
            continue;
        int32_t stored = form.topDown ? pictureRow : form.height - 1 - pictureRow;
        if (stored < firstStored || stored >= firstStored + storedRows)
            continue;
        const uint8_t* row = bits + size_t(stored - firstStored) * form.rowBytes;
        for (int32_t i = 0; i < block.width; ++i) {
            int32_t x = source.left() + i;
            if (x < 0 || x >= form.width)
                continue;
            uint32_t pixel = PixelOf(form, row, x);
            if (monochrome)
                pixel = ResolveColorIn(nullptr, true, RGB(BYTE(pixel >> 16), BYTE(pixel >> 8), BYTE(pixel)));
            size_t at = size_t(j) * size_t(block.width) + size_t(i);
            block.pixels[at] = pixel;
            block.present[at] = true;
        }
    }
    return block;
}

}  // namespace

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD) {
    if (bits)
        *bits = nullptr;
    if (!info || section || usage != DIB_RGB_COLORS)
        return nullptr;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biBitCount != 32 ||
        header.biCompression != BI_RGB || header.biPlanes != 1 || header.biWidth <= 0 ||
        header.biHeight == 0 || header.biHeight == INT32_MIN)
        return nullptr;
    int32_t height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    if (int64_t(header.biWidth) * height > (int64_t(1) << 28))
        return nullptr;
    auto bitmap = std::make_shared<GdiBitmap>();
    bitmap->width = header.biWidth;
    bitmap->height = height;
    size_t rowBytes = size_t(header.biWidth) * 4;
    bitmap->section = new uint8_t[rowBytes * size_t(height)]();
    bitmap->sectionHeader = header;
    // Row 0 of a bitmap is the top row: a bottom-up section is walked from its last stored row.
    bitmap->bits = header.biHeight < 0 ? bitmap->section : bitmap->section + rowBytes * size_t(height - 1);
    bitmap->stride = header.biHeight < 0 ? ptrdiff_t(rowBytes) : -ptrdiff_t(rowBytes);
    if (bits)
        *bits = bitmap->section;
    return static_cast<HBITMAP>(GdiAddObject(bitmap));
}

int StretchDIBits(HDC handle, int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                  int sourceHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
    DeviceContext* dc = DcLookup(handle);
    DibForm form;
    if (!dc || !bits || !ReadForm(*dc, info, usage, form) || width == 0 || height == 0 || sourceWidth == 0 ||
        sourceHeight == 0)
        return 0;
    bool flipX = (width < 0) != (sourceWidth < 0), flipY = (height < 0) != (sourceHeight < 0);
    QPoint at = DcToDevice(*dc, width < 0 ? x + width : x, height < 0 ? y + height : y);
    QRect source(sourceWidth < 0 ? sourceX + sourceWidth : sourceX,
                 sourceHeight < 0 ? sourceY + sourceHeight : sourceY, std::abs(sourceWidth),
                 std::abs(sourceHeight));
    SourceBlock block = ReadDib(*dc, form, static_cast<const uint8_t*>(bits), source, 0, form.height);
    TransferBlock(*dc, at, std::abs(width), std::abs(height), &block, flipX, flipY, rop);
    return std::abs(sourceHeight);
}

int SetDIBitsToDevice(HDC handle, int x, int y, DWORD width, DWORD height, int sourceX, int sourceY,
                      UINT startScan, UINT scanLines, const void* bits, const BITMAPINFO* info, UINT usage) {
    DeviceContext* dc = DcLookup(handle);
    DibForm form;
    if (!dc || !bits || !ReadForm(*dc, info, usage, form) || width == 0 || height == 0 ||
        width > UINT32_C(0x7FFFFFFF) || height > UINT32_C(0x7FFFFFFF) || startScan >= UINT(form.height))
        return 0;
    int32_t stored = int32_t(std::min<UINT>(scanLines, UINT(form.height) - startScan));
    QRect source(sourceX, sourceY, int(width), int(height));
    SourceBlock block =
        ReadDib(*dc, form, static_cast<const uint8_t*>(bits), source, int32_t(startScan), stored);
    QPoint at = DcToDevice(*dc, x, y);
    TransferBlock(*dc, at, int(width), int(height), &block, false, false, SRCCOPY);
    return stored;
}

HBITMAP CreateDIBitmap(HDC handle, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage) {
    DeviceContext* dc = DcLookup(handle);
    if (!dc || !header || header->biWidth <= 0 || header->biHeight == 0 || header->biHeight == INT32_MIN)
        return nullptr;
    int32_t height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    auto bitmap = GdiNewBitmap(header->biWidth, height, false);
    if (!bitmap)
        return nullptr;
    if (init & CBM_INIT) {
        DibForm form;
        if (!bits || !ReadForm(*dc, info, usage, form))
            return nullptr;
        SourceBlock block = ReadDib(*dc, form, static_cast<const uint8_t*>(bits),
                                    QRect(0, 0, form.width, form.height), 0, form.height);
        for (int32_t y = 0; y < std::min(height, block.height); ++y)
            for (int32_t x = 0; x < std::min(bitmap->width, block.width); ++x)
                bitmap->Row(y)[x] = block.pixels[size_t(y) * size_t(block.width) + size_t(x)];
    }
    return static_cast<HBITMAP>(GdiAddObject(bitmap));
}

int GetDIBits(HDC handle, HBITMAP bitmapHandle, UINT start, UINT lines, void* bits, BITMAPINFO* info,
              UINT usage) {
    DeviceContext* dc = DcLookup(handle);
    auto bitmap = GdiLookupAs<GdiBitmap>(bitmapHandle, OBJ_BITMAP);
    if (!dc || !bitmap || !info || usage != DIB_RGB_COLORS ||
        info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER))
        return 0;
    BITMAPINFOHEADER& header = info->bmiHeader;
    if (header.biBitCount == 0) {
        header = BITMAPINFOHEADER{40,
                                  bitmap->width,
                                  bitmap->height,
                                  1,
                                  32,
                                  BI_RGB,
                                  DWORD(bitmap->width) * 4 * DWORD(bitmap->height),
                                  0,
                                  0,
                                  0,
                                  0};
        return 1;
    }
    int bitCount = header.biBitCount;
    if ((bitCount != 8 && bitCount != 24 && bitCount != 32) || header.biCompression != BI_RGB ||
        header.biWidth != bitmap->width || header.biHeight == INT32_MIN ||
        (header.biHeight < 0 ? -header.biHeight : header.biHeight) != bitmap->height)
        return 0;
    size_t rowBytes = (size_t(bitmap->width) * size_t(bitCount) + 31) / 32 * 4;
    header.biSizeImage = DWORD(rowBytes * size_t(bitmap->height));
    std::vector<PALETTEENTRY> table;
    if (bitCount == 8) {
        const std::vector<PALETTEENTRY>* palette = DcPaletteEntries(*dc);
        table = palette ? *palette : static_cast<GdiPalette*>(GdiStock(DEFAULT_PALETTE).get())->entries;
        table.resize(256, PALETTEENTRY{0, 0, 0, 0});
        header.biClrUsed = 256;
        for (size_t i = 0; i < 256; ++i)
            info->bmiColors[i] = RGBQUAD{table[i].peBlue, table[i].peGreen, table[i].peRed, 0};
    }
    if (!bits)
        return 1;
    bool topDown = header.biHeight < 0;
    UINT written = 0;
    std::unordered_map<uint32_t, uint8_t> nearest;
    for (UINT stored = start; stored < start + lines && stored < UINT(bitmap->height); ++stored, ++written) {
        int32_t y = topDown ? int32_t(stored) : bitmap->height - 1 - int32_t(stored);
        uint8_t* row = static_cast<uint8_t*>(bits) + size_t(stored - start) * rowBytes;
        const uint32_t* source = bitmap->Row(y);
        for (int32_t x = 0; x < bitmap->width; ++x) {
            uint32_t pixel = source[x] & 0x00FFFFFF;
            if (bitCount == 32) {
                std::memcpy(row + 4 * x, &pixel, 4);
            } else if (bitCount == 24) {
                row[3 * x] = uint8_t(pixel);
                row[3 * x + 1] = uint8_t(pixel >> 8);
                row[3 * x + 2] = uint8_t(pixel >> 16);
            } else {
                auto found = nearest.find(pixel);
                if (found == nearest.end())
                    found = nearest
                                .emplace(pixel, uint8_t(NearestEntry(table, BYTE(pixel >> 16),
                                                                     BYTE(pixel >> 8), BYTE(pixel))))
                                .first;
                row[x] = found->second;
            }
        }
    }
    return int(written);
}

UINT GetSystemPaletteEntries(HDC, UINT, UINT, PALETTEENTRY*) { return 0; }

UINT GetSystemPaletteUse(HDC) { return SYSPAL_STATIC; }

UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color) {
    CPalette* wrapper = CPalette::FromHandle(palette);
    return wrapper ? wrapper->GetNearestPaletteIndex(color) : CLR_INVALID;
}
