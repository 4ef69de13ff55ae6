/*
 * Reads and writes single settings through a CRegistry built for each call, which connects and
 * then opens (for reads) or creates (for writes) one section and touches a few values. A read that
 * finds no root, section or value falls back to a fixed default, so callers always get a usable
 * value; writes answer nothing and do nothing when the root or the section is unavailable. Window
 * placements are stored as raw WINDOWPLACEMENT bytes and checked on read by size, byte sum and,
 * for the site details window, screen bounds. The palette loader also sets
 * gPreferences.paletteFile when it falls back to the default file.
 */
#include "editor/shell/prefs/stored_settings.h"

#include <cstring>
#include <numeric>
#include <vector>

#include "editor/foundation/drawing/dib_pal.h"
#include "editor/foundation/services/preferences.h"
#include "editor/foundation/text/string_utils.h"
#include "editor/shell/prefs/preference_store.h"
#include "editor/shell/prefs/registry.h"
#include "platform/win32/input.h"
#include "platform/win32/resources.h"

namespace {

constexpr int kDefaultAtlasWidth = 166;
enum { kPaletteFileNameId = 134 };

// The 44-byte block of the value into placement; TRUE when it read, whatever it holds. valid
// says whether it is 44 bytes with a non-zero sum.
bool ReadPlacement(CRegistry& registry, const char* name, WINDOWPLACEMENT& placement, bool& valid)
{
    // The block is zeroed first so that a read of the wrong size leaves no stale fields; for
    // example, 40 bytes read gives TRUE with valid false.
    std::memset(&placement, 0, sizeof placement);
    valid = false;
    std::vector<BYTE> bytes;
    if (!registry.ReadBinary(name, bytes))
        return false;
    if (bytes.size() == sizeof placement) {
        std::memcpy(&placement, bytes.data(), sizeof placement);
        // Summing the bytes as unsigned cannot overflow: 44 bytes of at most 255 give at most
        // 11220. An all-zero block counts as not set.
        valid = std::accumulate(bytes.begin(), bytes.end(), 0u) != 0;
    }
    return true;
}

bool OnScreen(const POINT& p)
{
    // The bounds include -1, the value the default main-window placement uses for its positions,
    // and the screen's own width and height.
    return p.x >= -1 && p.y >= -1 && p.x <= GetSystemMetrics(SM_CXSCREEN) && p.y <= GetSystemMetrics(SM_CYSCREEN);
}

CString DefaultPaletteFile()
{
    const char* name = AfxFindString(kPaletteFileNameId);
    // Without the resource string there is no default file, and LoadProgramPalette goes straight
    // to the colour cube without saving it.
    if (!name)
        return CString();
    return CString(AfxGetProgramFolder()) + "/Program Data/" + name;
}

}  // namespace

int ReadChildMaximized()
{
    CRegistry registry;
    DWORD value = 1;
    if (registry.IsConnected() && registry.OpenSection(kOtherSection) && registry.ReadDWord("MDIChildMaximized", value))
        return value != 0;
    return 1;
}

void WriteChildMaximized(int maximized)
{
    CRegistry registry;
    if (registry.IsConnected() && registry.CreateSection(kOtherSection))
        registry.WriteDWord("MDIChildMaximized", maximized ? 1 : 0);
}

void ReadMainFramePlacement(WINDOWPLACEMENT& placement, int& zoomed)
{
    CRegistry registry;
    bool valid = false;
    if (registry.IsConnected() && registry.OpenSection(kOtherSection) &&
        ReadPlacement(registry, "eMainFramePlacement", placement, valid)) {
        // zoomed is touched only once the placement reads; an invalid block resets it to 0 below
        // anyway.
        zoomed = 0;
        DWORD value = 0;
        if (registry.ReadDWord("eMainFrameZoom", value))
            zoomed = value != 0;
    }
    if (!valid) {
        std::memset(&placement, 0, sizeof placement);
        placement.length = sizeof placement;
        placement.ptMinPosition = POINT{-1, -1};
        placement.ptMaxPosition = POINT{-1, -1};
        GetDefaultMainFrameRect(placement.rcNormalPosition);
        zoomed = 0;
    }
    placement.showCmd = 0;
}

void WriteMainFramePlacement(const WINDOWPLACEMENT& placement, int zoomed)
{
    CRegistry registry;
    if (!registry.IsConnected() || !registry.CreateSection(kOtherSection))
        return;
    registry.WriteBinary("eMainFramePlacement", reinterpret_cast<const BYTE*>(&placement), sizeof placement);
    registry.WriteDWord("eMainFrameZoom", zoomed ? 1 : 0);
}

bool HasBackgroundImageSetting()
{
    CRegistry registry;
    CString path;
    return registry.IsConnected() && registry.OpenSection(kPageSection) &&
           registry.ReadString("Background Image", path) && !path.IsEmpty();
}

int16_t ReadSpellingLanguage()
{
    CRegistry registry;
    DWORD value = 0;
    if (registry.IsConnected() && registry.OpenSection(kOtherSection) && registry.ReadDWord("SpellingLanguage", value))
        return int16_t(value);
    return -1;
}

void WriteSpellingLanguage(int16_t language)
{
    CRegistry registry;
    if (registry.IsConnected() && registry.CreateSection(kOtherSection))
        registry.WriteDWord("SpellingLanguage", DWORD(int32_t(language)));
}

bool ReadProductPageURL(CString& out)
{
    CRegistry registry;
    return registry.IsConnected() && registry.OpenSection(kGeneralSection) &&
           registry.ReadString("Tessary URL", out) && !out.IsEmpty();
}

int AccessSiteDetailsPlacement(const WINDOWPLACEMENT* placement, WINDOWPLACEMENT* stored)
{
    CRegistry registry;
    if (!registry.IsConnected())
        return 0;
    if (placement) {
        if (!registry.CreateSection(kSiteSection))
            return 0;
        // Writes report no result, so 1 means only that the section opened or was created.
        registry.WriteBinary("eDetailsPlacement", reinterpret_cast<const BYTE*>(placement), sizeof *placement);
        return 1;
    }
    WINDOWPLACEMENT read;
    bool valid = false;
    if (!registry.OpenSection(kSiteSection) || !ReadPlacement(registry, "eDetailsPlacement", read, valid))
        return 0;
    // *stored gets the block even when it is invalid or off screen; it is left untouched only when
    // the read fails.
    if (stored)
        *stored = read;
    return valid && OnScreen(read.ptMinPosition) && OnScreen(read.ptMaxPosition);
}

void AccessSiteAtlasWidth(int& width, int write)
{
    CRegistry registry;
    if (write) {
        if (registry.IsConnected() && registry.CreateSection(kSiteSection))
            registry.WriteDWord("eSiteAtlasWidth", DWORD(width));
        return;
    }
    width = kDefaultAtlasWidth;
    DWORD value = 0;
    if (registry.IsConnected() && registry.OpenSection(kSiteSection) && registry.ReadDWord("eSiteAtlasWidth", value))
        width = int(int32_t(value));
}

CDIBPal* LoadProgramPalette()
{
    CString file;
    if (TPreferences::GetPaletteFile(file))
        if (CDIBPal* palette = CDIBPal::LoadFile(file, 1))
            return palette;
    file = DefaultPaletteFile();
    CDIBPal* palette = nullptr;
    if (!file.IsEmpty()) {
        palette = CDIBPal::LoadFile(file, 1);
        // The default name becomes the preference and is stored even when its file did not load,
        // so the cube saved below is found there at the next start.
        gPreferences.paletteFile = file;
        CRegistry registry;
        if (registry.IsConnected() && registry.CreateSection(kOtherSection))
            registry.WriteString("8bpp Color Palette", file);
        if (palette)
            return palette;
    }
    palette = CDIBPal::CreateColorCube(1);
    // Saving the cube makes the default file exist for the next start.
    if (palette && !file.IsEmpty())
        palette->Save(file);
    return palette;
}
