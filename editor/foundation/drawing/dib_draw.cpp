// Device-independent bitmaps on device contexts: drawing, DIB sections and device bitmaps.
#include "editor/foundation/drawing/dib.h"

#include <string.h>

#include <algorithm>
#include <new>
#include <vector>

#include "editor/foundation/drawing/dib_pal.h"
#include "platform/win32/device_context.h"

// The previous contents are freed first. ownedBits takes the pixels only when there is no DIB
// section, because a section's memory goes with the section handle. info is then a view over the
// new header block.
void CDIB::Attach(uint32_t* headerBlock, size_t blockBytes, uint8_t* pixels, HBITMAP inSection)
{
    Free();
    block.reset(headerBlock);
    if (inSection == nullptr)
        ownedBits.reset(pixels);
    bits = pixels;
    section = inSection;
    info = CBitmapInfoHeader(block.get(), blockBytes);
}

int CDIB::CreateSection(int32_t width, int32_t height)
{
    if (width < 1 || height < 1)
        return 0;
    // The header is allocated as zeroed 4-byte words, matching what Attach expects of a header
    // block.
    std::unique_ptr<uint32_t[]> header(new (std::nothrow) uint32_t[sizeof(BITMAPINFOHEADER) / 4]());
    if (!header)
        return 0;
    auto* h = reinterpret_cast<BITMAPINFOHEADER*>(header.get());
    *h = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* pixels = nullptr;
    // A positive height gives bottom-up rows. The system allocates the pixels and returns their
    // address through pixels.
    HBITMAP made = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(h), DIB_RGB_COLORS, &pixels,
                                    nullptr, 0);
    // On failure the header is released by its unique_ptr and the bitmap keeps its old contents.
    if (made == nullptr || pixels == nullptr)
        return 0;
    // The section is passed along, so Attach leaves ownedBits empty and the section owns the pixel
    // memory.
    Attach(header.release(), sizeof(BITMAPINFOHEADER), static_cast<uint8_t*>(pixels), made);
    return 1;
}

CBitmap* CDIB::MakeBitmap() const
{
    if (!bits || GetWidth() < 1)
        return nullptr;
    // Device bitmaps take 32-bit rows, top row first.
    CDIB wide;
    // Every depth goes through CopyBits into a top-down 32-bit copy. A 16-bit or RLE bitmap fails
    // there, so null is returned for it.
    if (!wide.Create(GetWidth(), -GetAbsHeight(), 32) ||
        !CopyBits(&wide, 0, 0, GetWidth(), GetAbsHeight(), 0, 0, 0, 0, kNoTransparency))
        return nullptr;
    CBitmap* made = new (std::nothrow) CBitmap;
    // A bitmap object that fails to create its handle is deleted, so the caller receives either a
    // usable bitmap or null.
    if (made != nullptr && !made->CreateBitmap(GetWidth(), GetAbsHeight(), 1, 32, wide.GetBits())) {
        delete made;
        made = nullptr;
    }
    return made;
}

int CDIB::CreateFromBitmap(CBitmap* bitmap, const CDIBPal* palette)
{
    BITMAP description;
    if (bitmap == nullptr || !bitmap->GetBitmap(&description))
        return 0;
    if (palette == nullptr)
        palette = GetProgramPalette();
    // The pixels are copied row by row into a top-down 32-bit bitmap: rows lie width entries
    // apart, and 4 * width bytes are taken from each.
    const PixelImage image = GetBitmapImage(*bitmap);
    CDIB made;
    if (image.width < 1 || !made.Create(image.width, -image.height, 32))
        return 0;
    for (int32_t y = 0; y < image.height; y++)
        memcpy(made.GetPixelAddress(0, y), &image.pixels[size_t(y) * size_t(image.width)], 4 * size_t(image.width));
    // Planes times bits per pixel of at most 8 covers a 1-plane, 1-bit bitmap. With neither a
    // palette given nor a program palette, the result stays 32-bit.
    if (description.bmPlanes * description.bmBitsPixel <= 8 && palette != nullptr &&
        !made.DitherToPalette(palette, 0, 0, 0))
        return 0;
    // The new pixels replace this bitmap only after every step succeeded.
    TakeFrom(made);
    return 1;
}

int CDIB::Draw(CDC* dc, int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
               int sourceHeight, uint32_t transparent, UINT usage) const
{
    (void)sourceY;  // the top rows are drawn, whatever the source y
    if (dc == nullptr || !bits || info.GetHeader() == nullptr || width <= 0 || height <= 0 || sourceWidth < 0 ||
        sourceHeight < 0)
        return 0;
    if (usage != DIB_RGB_COLORS && !(usage == DIB_PAL_COLORS && GetBitCount() == 8))
        return 0;
    const int imageWidth = GetWidth(), imageHeight = GetAbsHeight();
    // sourceX is forced inside the image, and sourceWidth is then cut so the source never passes
    // the right edge.
    sourceX = std::clamp(sourceX, 0, imageWidth - 1);
    // A source wider or higher than the image is cut to it: no pixel outside it is read.
    if (sourceWidth == 0 || sourceWidth > imageWidth - sourceX)
        sourceWidth = imageWidth - sourceX;
    if (sourceHeight == 0 || sourceHeight > imageHeight)
        sourceHeight = imageHeight;
    const auto* header = reinterpret_cast<const BITMAPINFO*>(info.GetHeader());
    if (transparent == kNoTransparency)
        return StretchDIBits(*dc, x, y, width, height, sourceX, imageHeight - sourceHeight, sourceWidth,
                             sourceHeight, bits, header, usage, SRCCOPY) > 0;
    if (!IsPaletteIndex(transparent) || GetBitCount() != 8)
        return 0;

    // The image, a mask that is white where the key colour lies, and the image again.
    const uint32_t key = GetColorEntry(int(transparent & 255));
    // The table entry holds blue in its low byte and red in bits 16-23; RGB takes them in red,
    // green, blue order.
    const COLORREF keyColor = RGB(BYTE(key >> 16), BYTE(key >> 8), BYTE(key));
    std::unique_ptr<CBitmap> image(MakeBitmap());
    CBitmap mask;
    CDC imageDC, maskDC;
    if (!image || !mask.CreateBitmap(imageWidth, imageHeight, 1, 1, nullptr) || !imageDC.CreateCompatibleDC(dc) ||
        !maskDC.CreateCompatibleDC(dc))
        return 0;
    CBitmap* oldImage = imageDC.SelectObject(image.get());
    CBitmap* oldMask = maskDC.SelectObject(&mask);
    CPalette* oldPalette = GetProgramPalette() ? imageDC.SelectPalette(GetProgramPalette(), FALSE) : nullptr;
    // When colour is copied to a monochrome bitmap, pixels equal to the background colour become
    // white and all others black. The mask is therefore white exactly at the key colour.
    imageDC.SetBkColor(keyColor);
    maskDC.BitBlt(0, 0, imageWidth, imageHeight, &imageDC, 0, 0, SRCCOPY);
    // With white background and black text, the mask's white and black bits reach the destination
    // as white and black during the colour blit.
    const COLORREF oldBack = dc->SetBkColor(RGB(255, 255, 255));
    const COLORREF oldText = dc->SetTextColor(RGB(0, 0, 0));
    // The XOR, AND, XOR sequence first gives dest ^ image. Where the mask is white it ends as dest
    // ^ image ^ image = dest; elsewhere the AND clears it to 0 and the second XOR gives the image.
    // Key pixels thus show the destination.
    dc->StretchBlt(x, y, width, height, &imageDC, sourceX, 0, sourceWidth, sourceHeight, SRCINVERT);
    dc->StretchBlt(x, y, width, height, &maskDC, sourceX, 0, sourceWidth, sourceHeight, SRCAND);
    dc->StretchBlt(x, y, width, height, &imageDC, sourceX, 0, sourceWidth, sourceHeight, SRCINVERT);
    // The context's colours and the selected objects are restored, the latter in reverse order of
    // selection.
    dc->SetBkColor(oldBack);
    dc->SetTextColor(oldText);
    if (oldPalette != nullptr)
        imageDC.SelectPalette(oldPalette, FALSE);
    maskDC.SelectObject(oldMask);
    imageDC.SelectObject(oldImage);
    return 1;
}
