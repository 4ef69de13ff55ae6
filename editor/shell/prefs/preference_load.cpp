/*
 * Fills gPreferences from the settings. LoadPreferences resets the record to its defaults, then
 * opens each section in turn and reads into the fields, so any value that is missing or fails to
 * read keeps its default. The Switch To section's "Launched" is read first, because a zero there
 * marks a first start, which takes the system's default browser and offers the default programs.
 * Every failed open or read sets the registry's failed flag, and a load that ends with that flag
 * set saves the whole record at once. The window helpers place the palettes in a column beside the
 * default main window, within the work area.
 */
#include "editor/shell/prefs/preference_store.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "editor/foundation/platform_services/browser.h"
#include "editor/foundation/services/preferences.h"
#include "editor/foundation/text/string_utils.h"
#include "editor/foundation/urls/file_spec.h"
#include "editor/model/fonts/script_system.h"
#include "editor/shell/prefs/preference_lists_private.h"
#include "editor/shell/prefs/preference_values_private.h"
#include "platform/win32/input.h"
#include "platform/win32/resources.h"

const char kGeneralSection[] = "General";
const char kPageSection[] = "Page";
const char kResourcesSection[] = "Resources";
const char kServerSection[] = "Server";
const char kHTMLSection[] = "HTML";
const char kSwitchToSection[] = "Switch To Apps";
const char kActiveContentSection[] = "Active Content";
const char kOtherSection[] = "Other";
const char kInternationalSection[] = "International";
const char kWarningsSection[] = "Warnings";
const char kSiteSection[] = "Vandrel";

namespace {

// The width in pixels kept free at the right of the main window for the palettes; both the default
// frame and the palette places reserve it.
constexpr int kPaletteColumn = 178;

// The programs offered at the first start: the string resources of the program's file name and
// of the name the menu shows.
const struct {
    unsigned program;
    unsigned name;
} kDefaultSwitchToApps[] = {{106, 367}, {107, 445}, {542, 453}, {543, 507}, {545, 504}};

// The script of each font pair of the record, in the record's order.
const int16_t kFontPairScripts[] = {kRomanScript, kJapaneseScript, kKoreanScript, kTradChineseScript,
                                    kSimpChineseScript};

// Hands each proportional and monospaced pair of gPreferences.scriptFonts to its script, so pair 1
// gives entries 2 and 3 to kJapaneseScript. Both the reset and the international read call it
// after the fonts change.
void HandFontsToScripts()
{
    for (int pair = 0; pair < TPreferences::kScriptFontCount / 2; ++pair)
        SetScriptFontNames(TScriptFontNames{gPreferences.scriptFonts[2 * pair], gPreferences.scriptFonts[2 * pair + 1]},
                           kFontPairScripts[pair]);
}

// Places the palettes in the column at the frame's right edge. With a 1920 by 1040 work area at
// the origin and a 626-wide frame, x is 626 + (1920 − 804) / 2 = 1184, capped at 1920 − 178. The
// pasteboard goes 366 pixels plus a caption height down, but no lower than 100 above the bottom.
// The last place is the pasteboard's size: at most 300 wide and at least 100 high.
void ResetPalettePlaces()
{
    RECT work, frame;
    GetWorkArea(work);
    GetDefaultMainFrameRect(frame);
    const int W = work.right - work.left;
    const int H = work.bottom - work.top;
    const int F = frame.right - frame.left;
    const int x = std::min<int>(work.left + F + (W - std::min(F + kPaletteColumn, W)) / 2, W - kPaletteColumn);
    const int y = std::min<int>(work.top + GetSystemMetrics(SM_CYSMCAPTION) + 366, H - 100);
    gPreferences.palettePlaces[0] = TPoint(x, work.top);
    gPreferences.palettePlaces[1] = TPoint(x - 50, work.top + 100);
    gPreferences.palettePlaces[2] = TPoint(x, y);
    gPreferences.palettePlaces[3] = TPoint(std::min(W - x - 6, 300), std::max(H - y, 100));
}

// Opens the section and reads its numbers, flags and colours; false when it is missing.
bool ReadSection(TPreferenceValues& values, const char* section)
{
    if (!values.Registry().OpenSection(section))
        return false;
    ReadSectionSettings(values, section);
    return true;
}

// Each text read starts from the field's current value, so if the stored value is unreadable the
// note holds what the default would write. An empty stored image folder falls back to the default
// resources folder instead of staying empty.
void ReadPageAndResources(TPreferenceValues& values)
{
    if (ReadSection(values, kPageSection)) {
        CString image = gPreferences.GetBackgroundImagePath();
        if (values.ReadText("Background Image", image))
            gPreferences.SetBackgroundImagePath(image);
    }
    if (ReadSection(values, kResourcesSection)) {
        CString folder = gPreferences.imageFolder.FullPath();
        if (values.ReadText("Image Folder", folder)) {
            if (folder.IsEmpty())
                folder = GetDefaultResourcesFolder();
            gPreferences.imageFolder = TFileSpec(folder);
        }
    }
}

// Adds each built-in program only when both of its string resources exist; DropMissingPrograms
// later removes any whose path is not on disk.
void OfferDefaultPrograms()
{
    for (const auto& app : kDefaultSwitchToApps) {
        const char* program = AfxFindString(app.program);
        const char* name = AfxFindString(app.name);
        if (program && name)
            AddAppPathProgram(program, name, gPreferences);
    }
}

// Removes every Switch To entry whose path does not exist. The error_code form of exists treats a
// path it cannot check as missing, rather than throwing.
void DropMissingPrograms()
{
    auto& apps = gPreferences.switchToApps;
    apps.erase(std::remove_if(apps.begin(), apps.end(),
                              [](const TSwitchToApp& app) {
                                  std::error_code ignored;
                                  return !std::filesystem::exists(app.path.GetString(), ignored);
                              }),
               apps.end());
}

// Only the first kPaletteCount − 1 names get a " Visible" value, because the last place is the
// pasteboard's size and has no visibility of its own. The working directory goes into the caller's
// string, not the record.
void ReadOther(TPreferenceValues& values, CString& workingDirectory)
{
    if (!ReadSection(values, kOtherSection))
        return;
    for (int i = 0; i < TPreferences::kPaletteCount; ++i)
        values.ReadPoint(kPaletteNames[i], gPreferences.palettePlaces[i]);
    for (int i = 0; i < TPreferences::kPaletteCount - 1; ++i)
        values.ReadBool(CString(kPaletteNames[i]) + " Visible", gPreferences.paletteVisible[i]);
    values.ReadText("Working Directory", workingDirectory);
    values.ReadText("8bpp Color Palette", gPreferences.paletteFile);
}

// The charset a double-byte language takes when none is stored.
int32_t LanguageCharset()
{
    const CString language = GetLanguageName();
    if (language == "Japanese")
        return 2;
    if (language == "Korean")
        return kEUCKRCharset;
    if (language == "TradChinese")
        return kBig5Charset;
    if (language == "SimpChinese")
        return kGB2312Charset;
    return kLatinCharset;
}

// The charset default is computed after the stored language has been applied. The fonts read for
// each pair are handed to the scripts before the charset becomes current.
void ReadInternational(TPreferenceValues& values)
{
    if (!values.Registry().OpenSection(kInternationalSection))
        return;
    CString language = GetLanguageName();
    if (values.ReadText("Language", language))
        SetLanguage(language);
    gPreferences.charset = LanguageCharset();
    values.ReadInt("Charset", gPreferences.charset);
    for (int pair = 0; pair < TPreferences::kScriptFontCount / 2; ++pair) {
        values.ReadText(ScriptFontValueName(pair, 0), gPreferences.scriptFonts[2 * pair]);
        values.ReadText(ScriptFontValueName(pair, 1), gPreferences.scriptFonts[2 * pair + 1]);
    }
    HandFontsToScripts();
    SetCurrentCharset(gPreferences.charset);
}

}  // namespace

// When the system cannot report the work area, the whole primary screen is used instead.
void GetWorkArea(RECT& out)
{
    if (!SystemParametersInfo(SPI_GETWORKAREA, 0, &out, 0))
        out = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

// Centres the frame and the palette column together. With a 1920-wide work area and a 4-pixel
// frame, B is 626, the pair is 804 wide and left is (1920 − 804) / 2 = 558. On a 700-wide area B
// stays 626 but left becomes 0, and the column no longer fits beside the frame.
void GetDefaultMainFrameRect(RECT& out)
{
    RECT work;
    GetWorkArea(work);
    const int W = work.right - work.left;
    const int B = std::min(2 * GetSystemMetrics(SM_CXFRAME) + 618, W);
    out.left = work.left + (W - std::min(B + kPaletteColumn, W)) / 2;
    out.top = work.top;
    out.bottom = work.bottom;
    out.right = out.left + B;
}

const CString& GetDefaultResourcesFolder()
{
    static const CString folder = CString(AfxGetProgramFolder()) + "/Tessary_Resources";
    return folder;
}

// Besides the record's own defaults, this sets the image folder, hands the fonts to the script
// system and recomputes the palette places from the current work area.
void ResetPreferences()
{
    gPreferences.Reset();
    gPreferences.imageFolder = TFileSpec(GetDefaultResourcesFolder());
    HandFontsToScripts();
    ResetPalettePlaces();
}

void RestoreWorkingDirectory(const char* folder)
{
    // A null or empty folder, or one chdir cannot enter, falls back to the root.
    if (!folder || !*folder || chdir(folder) != 0) {
        if (chdir("/") != 0)
            return;  // the root is always there; nothing more to try
    }
}

void LoadPreferences()
{
    CRegistry registry;
    if (!registry.IsConnected())
        return;
    // Notes from any earlier load are dropped before reading, so the save afterwards keeps only
    // values that are unreadable now.
    ForgetUnreadablePreferences();
    TPreferenceValues values(registry);
    ResetPreferences();
    if (registry.OpenSection(kSwitchToSection))
        values.ReadInt("Launched", gPreferences.launched);
    // firstStart depends on launched as it stands after the read above, whether that value was
    // stored or left by the reset.
    const bool firstStart = gPreferences.launched == 0;
    if (ReadSection(values, kGeneralSection))
        values.ReadText("Remote Browser", gPreferences.remoteBrowser);
    // On a first start the system's default browser replaces whatever "Remote Browser" held.
    if (firstStart) {
        CString browser;
        if (FindDefaultBrowser(browser))
            gPreferences.remoteBrowser = browser;
    }
    ReadPageAndResources(values);
    ReadLocalAliases(values);
    ReadSection(values, kHTMLSection);
    const bool switchToUnreadable = ReadSwitchToApps(values);
    // Defaults are offered only after the stored list has been read. launched then becomes 1, so
    // the next save records that the first start has passed.
    if (firstStart)
        OfferDefaultPrograms();
    gPreferences.launched = 1;
    // Dropping happens before the unreadable list is noted, so the noted text matches the list the
    // save will compare against.
    DropMissingPrograms();
    if (switchToUnreadable)
        NoteUnreadableList(kSwitchToSection, SwitchToListForm());
    ReadSection(values, kActiveContentSection);
    // The root remains the working directory when "Working Directory" is missing or unreadable.
    CString workingDirectory = "/";
    ReadOther(values, workingDirectory);
    ReadInternational(values);
    ReadSection(values, kWarningsSection);
    RestoreWorkingDirectory(workingDirectory);
    // A missing section or value, or an unreadable one, has set the failed flag. Saving now writes
    // the full set, while unreadable values that still hold their defaults are left as stored.
    if (registry.HasFailed())
        SavePreferences();
}
