/*
 * Builds and manages 256-colour logical palettes: grey ramps, colour cubes and web palettes are
 * made from entry lists, and palettes are loaded from palette files, saved through a temporary
 * file, or read from a bitmap's colour table. Every creation goes through CreateFrom, which swaps
 * the system handle only once the new palette exists, so failures leave the old palette in place.
 * MakeIdentity rebuilds a palette with the twenty static colours at entries 0-9 and 246-255 and
 * the palette's own colours between them. A single program palette pointer is kept globally
 * through GetProgramPalette and SetProgramPalette, and palettes can be drawn as a 16 by 16 grid of
 * swatches.
 */
#include "editor/foundation/drawing/dib_pal.h"

#include <string.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <new>

#include "editor/foundation/drawing/dib.h"
#include "editor/foundation/drawing/palette_file.h"
#include "editor/foundation/text/stream.h"
#include "editor/foundation/urls/safe_save.h"
#include "platform/mfc/file_dialog.h"
#include "platform/win32/device_context.h"

namespace {

// Value stored in the LOGPALETTE version field.
constexpr WORD kVersion = 0x300;
constexpr const char* kFilter = "Palette files (*.PAL)|*.PAL|All files (*.*)|*.*||";

// Null until SetProgramPalette is called; this file neither creates nor deletes the palette it
// points to.
CDIBPal* gProgramPalette = nullptr;

PALETTEENTRY Entry(int red, int green, int blue)
{
    // Flags are 0, and each component is cut to a byte, so 264 becomes 8.
    return PALETTEENTRY{BYTE(red), BYTE(green), BYTE(blue), 0};
}

// A palette of the entries in place of the one the object held; false, the object left as it
// was, when the system refuses it.
bool CreateFrom(CPalette& palette, const std::vector<PALETTEENTRY>& entries)
{
    if (entries.empty())
        return false;
    // LOGPALETTE already declares one entry, so this block has room for at least entries.size()
    // entries.
    std::vector<uint8_t> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * entries.size());
    auto* log = reinterpret_cast<LOGPALETTE*>(block.data());
    log->palVersion = kVersion;
    log->palNumEntries = WORD(entries.size());
    memcpy(log->palPalEntry, entries.data(), sizeof(PALETTEENTRY) * entries.size());
    CPalette made;
    if (!made.CreatePalette(log))
        return false;
    // The old handle is deleted only after the new palette exists.
    palette.DeleteObject();
    palette.Attach(made.Detach());
    return true;
}

// A new palette of the entries, made identity when asked; null when the system refuses it.
CDIBPal* Made(const std::vector<PALETTEENTRY>& entries, int identity)
{
    CDIBPal* palette = new (std::nothrow) CDIBPal;
    if (palette == nullptr)
        return nullptr;
    // A palette the system refuses is deleted here, so callers see only null or a usable palette.
    if (!CreateFrom(*palette, entries)) {
        delete palette;
        return nullptr;
    }
    if (identity)
        palette->MakeIdentity(0, 256);
    return palette;
}

}  // namespace

// Ten entries of red, green, blue and flags; MakeIdentity places the first ten at palette entries
// 0-9 and the last ten at 246-255.
const PALETTEENTRY CDIBPal::kDefaultStatic[20] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},   {0, 0, 128, 0},
    {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0}, {192, 220, 192, 0}, {166, 202, 240, 0},
    {255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},
    {255, 255, 0, 0},   {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
};

CDIBPal* GetProgramPalette()
{
    return gProgramPalette;
}

void SetProgramPalette(CDIBPal* palette)
{
    // The pointer is stored as given, with no ownership taken and no palette realised.
    gProgramPalette = palette;
}

CDIBPal* CDIBPal::CreateGray(int identity)
{
    std::vector<PALETTEENTRY> entries(256, Entry(0, 0, 0));
    // An identity palette keeps the grays 10 to 245, which MakeIdentity moves to entries 10-245.
    for (int k = 0; k < (identity ? 236 : 256); k++)
        entries[size_t(k)] = Entry(k + (identity ? 10 : 0), k + (identity ? 10 : 0), k + (identity ? 10 : 0));
    return Made(entries, identity);
}

CDIBPal* CDIBPal::CreateColorCube(int identity)
{
    std::vector<PALETTEENTRY> entries(256, Entry(0, 0, 0));
    if (identity) {
        size_t at = 0;
        // 216 entries with each component in steps of 42, from 0 to 210. The following grey loop
        // adds 20 greys: 12, 24, 36, then 54, 66, 78 and so on, ending at 264 & 255 = 8 and 276 &
        // 255 = 20.
        for (int b = 0; b < 6; b++)
            for (int g = 0; g < 6; g++)
                for (int r = 0; r < 6; r++)
                    entries[at++] = Entry(42 * r, 42 * g, 42 * b);
        // Three steps of 12 after each cube level but the first; the last two wrap past 255.
        for (int level = 0; at < 236; level++)
            for (int step = 1; step <= 3 && at < 236; step++) {
                const int v = (42 * level + 12 * step) & 255;
                entries[at++] = Entry(v, v, v);
            }
    } else {
        // Red comes from the low three bits and green from the next three, each times 32; blue
        // comes from the top two bits times 64. Example: index 255 gives 224, 224, 192.
        for (int i = 0; i < 256; i++)
            entries[size_t(i)] = Entry((i & 7) * 32, (i >> 3 & 7) * 32, (i >> 6) * 64);
    }
    return Made(entries, identity);
}

CDIBPal* CDIBPal::CreateWebPalette(int identity)
{
    std::vector<PALETTEENTRY> entries(256, Entry(0, 0, 0));
    size_t at = 0;
    // 216 entries with each component in steps of 51, from 0 to 255; entries 216-255 stay black.
    for (int b = 0; b < 6; b++)
        for (int g = 0; g < 6; g++)
            for (int r = 0; r < 6; r++)
                entries[at++] = Entry(51 * r, 51 * g, 51 * b);
    return Made(entries, identity);
}

CDIBPal* CDIBPal::LoadFile(const char* path, int identity)
{
    // A null or empty path is refused here because Load would otherwise ask for a file name.
    if (path == nullptr || *path == '\0')
        return nullptr;
    CDIBPal* palette = new (std::nothrow) CDIBPal;
    if (palette == nullptr)
        return nullptr;
    if (!palette->Load(path)) {
        delete palette;
        return nullptr;
    }
    if (identity)
        palette->MakeIdentity(0, 256);
    return palette;
}

int CDIBPal::GetNumColors() const
{
    return GetSafeHandle() ? GetEntryCount() : 0;
}

std::vector<PALETTEENTRY> CDIBPal::GetEntries() const
{
    std::vector<PALETTEENTRY> entries(static_cast<size_t>(GetNumColors()));
    if (!entries.empty() && GetPaletteEntries(0, UINT(entries.size()), entries.data()) != entries.size())
        entries.clear();
    return entries;
}

int CDIBPal::MakeIdentity(int first, int count)
{
    if (GetSafeHandle() == nullptr)
        return 0;
    constexpr int half = 10, staticCount = 20;
    PALETTEENTRY entries[256] = {};
    memcpy(entries, kDefaultStatic, half * sizeof(PALETTEENTRY));
    memcpy(entries + 256 - half, kDefaultStatic + half, half * sizeof(PALETTEENTRY));
    // At most 236 own entries fit between the two groups of ten static colours. Example: a
    // 16-entry palette with first 0 and count 256 gives count 236 and own 16. Entries 10-25 then
    // come from the palette and entries 26-245 stay black.
    count = std::min(count, 256 - staticCount);
    if (first < 0 || count < 0)
        return 0;
    // The palette's own entries: those it has from first on, the rest stay black.
    const int own = std::max(0, std::min(count, GetNumColors() - first));
    if (own > 0 && GetPaletteEntries(UINT(first), UINT(own), entries + half) != UINT(own))
        return 0;
    for (int i = 0; i < 256; i++)
        entries[i].peFlags = i < half || i >= 256 - half ? 0 : PC_NOCOLLAPSE;
    // An entry equal to an upper static colour would be folded into it.
    for (int i = half; i < 256 - half; i++) {
        PALETTEENTRY& e = entries[i];
        // After each change of blue the scan restarts at the first upper static entry, and blue
        // wraps at 255. Example: 255, 255, 255 becomes 255, 255, 0, which also matches, and then
        // 255, 255, 1. Entries equal to a lower static colour are left as they are.
        for (int s = 256 - half; s < 256;) {
            if (e.peRed == entries[s].peRed && e.peGreen == entries[s].peGreen && e.peBlue == entries[s].peBlue) {
                e.peBlue = BYTE(e.peBlue + 1);
                s = 256 - half;
            } else {
                s++;
            }
        }
    }
    // The palette is grown or shrunk to 256 entries before all of them are written.
    if (GetEntryCount() != 256 && !ResizePalette(256))
        return 0;
    // The count of entries set becomes the result: 256 on success, 0 on failure.
    return int(SetPaletteEntries(0, 256, entries));
}

int CDIBPal::CreateFromDIB(const BITMAPINFOHEADER* header, size_t headerBytes)
{
    const CBitmapInfoHeader info(const_cast<BITMAPINFOHEADER*>(header), headerBytes);
    const uint32_t count = std::min<uint32_t>(info.GetNumColors(), 256);
    const RGBQUAD* table = info.GetColorTable();
    // A bitmap without a colour table is refused. So is a table said to reach past headerBytes.
    if (count == 0 || table == nullptr || sizeof(BITMAPINFOHEADER) + info.GetPaletteSize() > headerBytes)
        return 0;
    std::vector<PALETTEENTRY> entries(count);
    for (uint32_t i = 0; i < count; i++)
        entries[i] = Entry(table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue);
    return CreateFrom(*this, entries);
}

int CDIBPal::CreateFromColorTable(const CDIB* dib)
{
    if (dib == nullptr || dib->GetInfo().GetHeader() == nullptr)
        return 0;
    // The size given is the header plus the bitmap's own colour table, so CreateFromDIB's bounds
    // check holds for the bitmap's own header.
    const size_t bytes = sizeof(BITMAPINFOHEADER) + size_t(dib->GetPaletteSize());
    return CreateFromDIB(dib->GetInfo().GetHeader(), bytes);
}

int CDIBPal::Load(const char* path)
{
    CString chosen = path ? path : "";
    // An empty or null path opens a file dialog, and cancelling it returns 0.
    if (chosen.IsEmpty()) {
        CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, kFilter);
        if (dialog.DoModal() != IDOK)
            return 0;
        chosen = dialog.GetPathName();
    }
    std::ifstream in(static_cast<const char*>(chosen), std::ios::binary);
    if (!in)
        return 0;
    // The whole file is read into memory and parsed. On a failed parse the current palette is
    // kept.
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<PALETTEENTRY> entries;
    if (!ReadPaletteFile(bytes, &entries))
        return 0;
    return CreateFrom(*this, entries);
}

int CDIBPal::Save(const char* path) const
{
    CString chosen = path ? path : "";
    if (chosen.IsEmpty()) {
        CFileDialog dialog(FALSE, ".pal", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kFilter);
        if (dialog.DoModal() != IDOK)
            return 0;
        chosen = dialog.GetPathName();
    }
    const std::vector<PALETTEENTRY> entries = GetEntries();
    if (entries.empty())
        return 0;
    const std::string bytes = WritePaletteFile(entries);
    // The save helper reports success as 0, which becomes 1 here.
    return SaveThroughTempFile(chosen, [&](TOutputStream& out) { out.Write(bytes.data(), int(bytes.size())); }) == 0;
}

void CDIBPal::Draw(CDC* dc, const TRect& rect, int background)
{
    if (dc == nullptr || GetSafeHandle() == nullptr)
        return;
    // background is passed through as the force-background flag of SelectPalette, both here and
    // when the previous palette is restored.
    CPalette* previous = dc->SelectPalette(this, background);
    dc->RealizePalette();
    const int width = rect.GetWidth(), height = rect.GetHeight(), count = GetNumColors();
    // Each cell reaches one pixel past the previous cell's edge.
    for (int r = 0, top = rect.top; r < 16; r++) {
        // Example: rect.left 0 and width 160 give cell 0 the columns 0 to 11 (exclusive of 11).
        // Cell 1 starts at 10 and ends before 21.
        const int bottom = rect.top + (r + 1) * height / 16 + 1;
        for (int c = 0, left = rect.left; c < 16; c++) {
            const int index = 16 * r + c;
            // Drawing stops at the first index the palette lacks, and the previous palette is
            // selected back first.
            if (index >= count) {
                if (previous != nullptr)
                    dc->SelectPalette(previous, background);
                return;
            }
            const int right = rect.left + (c + 1) * width / 16 + 1;
            const RECT cell = {left, top, right, bottom};
            // PALETTEINDEX makes the brush use that entry of the palette selected into the
            // context.
            CBrush brush(PALETTEINDEX(WORD(index)));
            dc->FillRect(&cell, &brush);
            left = right - 1;
        }
        top = bottom - 1;
    }
    if (previous != nullptr)
        dc->SelectPalette(previous, background);
}

void CDIBPal::ClearSystemPalette(CDC* dc)
{
    CDC screen;
    if (dc == nullptr) {
        // Without a context, an information context for the display is used.
        if (!screen.CreateIC("DISPLAY"))
            return;
        dc = &screen;
    }
    // 256 black PC_NOCOLLAPSE entries are realised, so each one takes its own system palette slot.
    std::vector<PALETTEENTRY> black(256, PALETTEENTRY{0, 0, 0, PC_NOCOLLAPSE});
    CDIBPal clear;
    if (!CreateFrom(clear, black))
        return;
    CPalette* previous = dc->SelectPalette(&clear, FALSE);
    dc->RealizePalette();
    // The previous palette is selected back so the temporary palette is not selected when clear is
    // destroyed.
    if (previous != nullptr)
        dc->SelectPalette(previous, FALSE);
}
