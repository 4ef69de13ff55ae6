/*
 * Holds the editor's settings in the single global record gPreferences, and the static getters and
 * setters read and write that record whatever object they are called on. The record owns heap text
 * for the background image and the local alias tables; FreeString and FreeLocalAliases release it,
 * and the setters and assignment make fresh copies so that two records never share it. Reset sets
 * the factory values, which differ from the constructor's for the image folder, line break and
 * source alignment. The custom colours are kept in step with any installed TCustomColorWells, and
 * ApplyLocalAliases pushes the alias table into TURL.
 */
#include "editor/foundation/services/preferences.h"

#include <cstring>
#include <string>

#include "editor/foundation/objects/thrown_codes.h"
#include "editor/foundation/services/custom_color_wells.h"
#include "editor/foundation/urls/file_kind.h"
#include "editor/foundation/urls/path_name.h"
#include "editor/foundation/text/script_services.h"
#include "editor/foundation/text/string_utils.h"
#include "editor/foundation/urls/url.h"
#include "editor/images/image_handle.h"
#include "editor/foundation/urls/url_text.h"
#include "platform/win32/path_form.h"
#include "platform/win32/resources.h"

// Get/SetCustomColors pass this array straight to the wells and memcpy its full size, so the two
// counts must agree.
static_assert(int(TPreferences::kCustomColorCount) == int(TCustomColorWells::kCustomColorCount));

const TRGBColor gDefaultPageColors[8] = {
    TRGBColor(0, 0, 0),       TRGBColor(0, 0, 255), TRGBColor(255, 0, 0), TRGBColor(128, 0, 128),
    TRGBColor(255, 0, 0),     TRGBColor(0, 0, 255), TRGBColor(255, 0, 0),
    TRGBColor(192, 192, 192),
};

// Every static accessor below reads or writes this one record.
TPreferences gPreferences;

namespace {

// Resource string id of the palette file name, which Reset appends to the program's data folder.
enum { kPaletteFileNameId = 134 };

// Room of the alias texts, terminator included.
constexpr size_t kAliasTextRoom = 2048;

// Shift-JIS names of the proportional and monospace Gothic fonts of the Japanese script.
const char kJapaneseProportionalFont[] =
    "\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E";
const char kJapaneseMonospaceFont[] = "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E";

// Nulling the pointer lets a later free, copy or emptiness check treat the text as absent instead
// of touching freed memory.
void FreeString(char*& text)
{
    delete[] text;
    text = nullptr;
}

// The "file://" text of a full path, escaped, so that "#", "?" and "%" in its names stay part
// of them.
std::string FileURLText(const char* fullPath)
{
    std::string text = TURL::EscapeSeparatedFilename(fullPath, kPathSeparator);
    AddFileScheme(text);
    return text;
}

}  // namespace

// Constructor values differ from Reset: the image folder is "." here, and line break and source
// alignment are 2 here but 3 after Reset.
TPreferences::TPreferences()
    : caseSensitive(1), fileSuffix(1), mapFormat(2), followLinksIn(1), openPagesIn(2),
      imageFolder("."), lineBreak(2), sourceTextSize(1), sourceTextAlign(2), saveSelectionComments(0),
      transferRate(3), backgroundImage(nullptr), localAliasCount(0), localAliasURLs(nullptr),
      localAliasFolders(nullptr), paletteVisible{0, 0, 0, 0}, javaEnabled(1),
      runAppletsInEditMode(1), reloadAppletsOnSwitch(1), useClasspath(0), activeXEnabled(1),
      createActiveXInEditMode(1), useBrowserForPreview(0), saveAutomaticallyBeforePreview(0),
      saveBeforePreview(1), showToolbars(1), launched(0), charset(1), showSiteSearch(1),
      showFrameRename(1)
{
    for (int i = 0; i < kPageColorCount; ++i)
        pageColors[i] = gDefaultPageColors[i];
    for (TPoint& place : palettePlaces)
        place = TPoint::kZero;
    // Custom colours start as white until a colour panel or SetCustomColors supplies others.
    for (COLORREF& color : customColors)
        color = 0xFFFFFF;
}

TPreferences::~TPreferences()
{
    FreeString(backgroundImage);
    FreeLocalAliases();
}

// Owned text is copied through the setters, so each record keeps its own copies and may free them
// on its own.
TPreferences& TPreferences::operator=(const TPreferences& other)
{
    if (this == &other)
        return *this;
    caseSensitive = other.caseSensitive;
    fileSuffix = other.fileSuffix;
    mapFormat = other.mapFormat;
    followLinksIn = other.followLinksIn;
    openPagesIn = other.openPagesIn;
    // The image folder is rebuilt from the other record's full path rather than assigned directly.
    imageFolder = TFileSpec(other.imageFolder.FullPath());
    lineBreak = other.lineBreak;
    sourceTextSize = other.sourceTextSize;
    sourceTextAlign = other.sourceTextAlign;
    saveSelectionComments = other.saveSelectionComments;
    transferRate = other.transferRate;
    SetBackgroundImagePath(other.backgroundImage);
    SetLocalAliases(other.localAliasCount, other.localAliasURLs, other.localAliasFolders);
    for (int i = 0; i < kPageColorCount; ++i)
        pageColors[i] = other.pageColors[i];
    for (int i = 0; i < kPaletteCount; ++i) {
        paletteVisible[i] = other.paletteVisible[i];
        palettePlaces[i] = other.palettePlaces[i];
    }
    javaEnabled = other.javaEnabled;
    runAppletsInEditMode = other.runAppletsInEditMode;
    reloadAppletsOnSwitch = other.reloadAppletsOnSwitch;
    useClasspath = other.useClasspath;
    activeXEnabled = other.activeXEnabled;
    createActiveXInEditMode = other.createActiveXInEditMode;
    useBrowserForPreview = other.useBrowserForPreview;
    saveAutomaticallyBeforePreview = other.saveAutomaticallyBeforePreview;
    saveBeforePreview = other.saveBeforePreview;
    showToolbars = other.showToolbars;
    remoteBrowser = other.remoteBrowser;
    switchToApps = other.switchToApps;
    paletteFile = other.paletteFile;
    charset = other.charset;
    for (int i = 0; i < kScriptFontCount; ++i)
        scriptFonts[i] = other.scriptFonts[i];
    showSiteSearch = other.showSiteSearch;
    showFrameRename = other.showFrameRename;
    return *this;
}

// Frees the owned texts first, so after a reset there is no background image and no local aliases.
void TPreferences::Reset()
{
    caseSensitive = 1;
    fileSuffix = 1;
    mapFormat = 2;
    followLinksIn = 1;
    openPagesIn = 2;
    imageFolder = TFileSpec((CString(AfxGetProgramFolder()) + "/Tessary_Resources").GetString());
    lineBreak = 3;
    sourceTextSize = 1;
    sourceTextAlign = 3;
    saveSelectionComments = 0;
    transferRate = 3;
    FreeString(backgroundImage);
    FreeLocalAliases();
    for (int i = 0; i < kPageColorCount; ++i) {
        if (i != 4)  // no setting uses colour 4; it keeps what it has
            pageColors[i] = gDefaultPageColors[i];
    }
    // Only the first three palette entries are set here; any further entries keep their current
    // values.
    paletteVisible[0] = 1;
    paletteVisible[1] = 0;
    paletteVisible[2] = 0;
    javaEnabled = 1;
    runAppletsInEditMode = 1;
    reloadAppletsOnSwitch = 1;
    useClasspath = 0;
    activeXEnabled = 1;
    createActiveXInEditMode = 1;
    useBrowserForPreview = 0;
    saveAutomaticallyBeforePreview = 0;
    saveBeforePreview = 1;
    showToolbars = 1;
    remoteBrowser.Empty();
    ClearSwitchToApps();
    launched = 0;
    // Built from the program folder, "/Program Data/" and the resource name under
    // kPaletteFileNameId.
    paletteFile = CString(AfxGetProgramFolder()) + "/Program Data/" +
                  SStringUtils::GetCString(kPaletteFileNameId);
    charset = 1;
    // Slot 2*pair holds the proportional font and 2*pair+1 the monospace one; pair 1 is the one
    // GetScriptFonts picks for script 1, and every other pair gets Times New Roman and Courier
    // New.
    for (int pair = 0; pair < kScriptFontCount / 2; ++pair) {
        const bool japanese = pair == 1;
        scriptFonts[2 * pair] = japanese ? kJapaneseProportionalFont : "Times New Roman";
        scriptFonts[2 * pair + 1] = japanese ? kJapaneseMonospaceFont : "Courier New";
    }
    showSiteSearch = 1;
    showFrameRename = 1;
}

// Works for an empty table too: with a count of 0 the loop is skipped, and deleting the null
// arrays does nothing. The count is zeroed last, so a later call finds nothing to free.
void TPreferences::FreeLocalAliases()
{
    for (uint32_t i = 0; i < localAliasCount; ++i) {
        delete[] localAliasURLs[i];
        delete[] localAliasFolders[i];
    }
    delete[] localAliasURLs;
    delete[] localAliasFolders;
    localAliasURLs = nullptr;
    localAliasFolders = nullptr;
    localAliasCount = 0;
}

void TPreferences::ClearSwitchToApps() { switchToApps.clear(); }

void TPreferences::AddSwitchToApp(const char* path, const char* name)
{
    switchToApps.push_back(TSwitchToApp{path, name});
}

void TPreferences::SetLocalAliases(uint32_t count, const char* const* urls,
                                   const char* const* folders)
{
    // The record's own arrays are refused here because freeing them first would destroy the source
    // before it was copied.
    if (urls == localAliasURLs)
        return;  // the record's own aliases
    FreeLocalAliases();
    CopyLocalAliases(count, urls, folders);
}

void TPreferences::CopyLocalAliases(uint32_t count, const char* const* urls,
                                    const char* const* folders)
{
    if (count == 0)
        return;
    // The slots start out null and the count is set before any text is copied, so if a copy fails
    // part way, FreeLocalAliases can still release the filled slots and skip the null ones.
    localAliasURLs = new char*[count]();
    localAliasFolders = new char*[count]();
    localAliasCount = count;
    for (uint32_t i = 0; i < count; ++i) {
        // Null entries become empty texts, which ApplyLocalAliases skips.
        localAliasURLs[i] = SStringUtils::strdup(urls[i] != nullptr ? urls[i] : "");
        localAliasFolders[i] = SStringUtils::strdup(folders[i] != nullptr ? folders[i] : "");
    }
}

void TPreferences::SetBackgroundImagePath(const char* path)
{
    // The copy is made before the old text is freed, and an empty or null path is stored as null,
    // so the setting reads as unset.
    if (path == backgroundImage)
        return;
    char* copy = (path != nullptr && *path != '\0') ? SStringUtils::strdup(path) : nullptr;
    FreeString(backgroundImage);
    backgroundImage = copy;
}

int TPreferences::GetCaseSensitive() { return gPreferences.caseSensitive; }
int TPreferences::GetFileSuffix() { return gPreferences.fileSuffix; }
int TPreferences::GetMapFormat() { return gPreferences.mapFormat; }
int TPreferences::GetFollowLinksIn() { return gPreferences.followLinksIn; }
int TPreferences::GetOpenPagesIn() { return gPreferences.openPagesIn; }
// Returns 0 when the folder already exists and 1 when it had to be created; it throws
// kThrownImageFolderUnavailable when the folder can be neither found nor made.
int TPreferences::GetImageFolder(TFileSpec& out)
{
    out = gPreferences.imageFolder;
    if (out.Exists())
        return 0;
    // An empty path (no full path could be made) names no folder to make.
    if (*out.FullPath() == '\0' || !CreateDirectoryPath(out.FullPath()))
        throw kThrownImageFolderUnavailable;
    return 1;
}

int TPreferences::GetLineBreak() { return gPreferences.lineBreak; }
int TPreferences::GetSourceTextSize() { return gPreferences.sourceTextSize; }
int TPreferences::GetSourceTextAlign() { return gPreferences.sourceTextAlign; }
int TPreferences::GetSaveSelectionComments() { return gPreferences.saveSelectionComments; }
int TPreferences::GetTransferRate() { return gPreferences.transferRate; }
void TPreferences::SetTransferRate(int rate) { gPreferences.transferRate = rate; }
// A setting counts only when its file URL reports status OK and an image loads from it; any
// failure, including a thrown long, yields null.
TURL* TPreferences::GetBackgroundImage()
{
    TURL* url = nullptr;
    const char* path = gPreferences.backgroundImage;
    // An empty setting reaches TFileSpec as null; the FullPath check below then skips the URL
    // work.
    TFileSpec full(path && *path ? path : nullptr);
    if (*full.FullPath()) {
        try {
            url = TURL::CreateURL(FileURLText(full.FullPath()).c_str(), nullptr);
            url->UpdateModDate();
            if (url->GetStatus(1) != TURL::kStatusOK)
                url = nullptr;
            // Only whether the file holds an image matters here.
            if (url)
                delete url->LoadImage(kUnknownKind);
        } catch (long) {
            url = nullptr;
        }
    }
    // A setting that gives no image is dropped, so that the next call does no work.
    if (!url)
        FreeString(gPreferences.backgroundImage);
    return url;
}

uint32_t TPreferences::GetLocalAliasCount() { return gPreferences.localAliasCount; }
// No bounds check: i must be below GetLocalAliasCount(), and the same holds for GetLocalAliasPath.
const char* TPreferences::GetLocalAliasURL(int i) { return gPreferences.localAliasURLs[i]; }
const char* TPreferences::GetLocalAliasPath(int i) { return gPreferences.localAliasFolders[i]; }
// The text with a final slash, when the whole fits the alias room.
static bool FitWithSlash(std::string& text)
{
    // Example: "docs" becomes "docs/" (5 bytes) and fits. A text of 2047 bytes without a slash
    // becomes 2048 bytes, which leaves no room for the terminator, so it is refused.
    if (text.empty() || text.back() != '/')
        text += '/';
    return text.size() < kAliasTextRoom;
}

void TPreferences::ApplyLocalAliases()
{
    // Clears every alias TURL holds, then registers each usable pair. The alias URL text, with a
    // final slash, is resolved against the root "/". It is mapped to the escaped file URL of the
    // folder's full path, also with a final slash.
    TURL::RemoveAllLocalAliases();
    TURL* root = TURL::CreateURL("/", nullptr);
    for (uint32_t i = 0; i < gPreferences.localAliasCount; ++i) {
        const char* folder = gPreferences.localAliasFolders[i];
        const char* url = gPreferences.localAliasURLs[i];
        // Empty entries and an alias for the root itself are never registered.
        if (*folder == '\0' || *url == '\0' || std::strcmp(url, "/") == 0)
            continue;
        std::string folderURL = TFileSpec(folder).FullPath();
        if (folderURL.empty())
            continue;
        folderURL = FileURLText(folderURL.c_str());
        std::string urlText = url;
        // A text too long for the alias room is skipped rather than cut to another place.
        if (!FitWithSlash(folderURL) || !FitWithSlash(urlText))
            continue;
        TURL::CreateURL(urlText.c_str(), root)->SetLocalAlias(folderURL.c_str());
    }
}

void TPreferences::GetColor(TRGBColor& out, int i) { out = gPreferences.pageColors[i]; }
int TPreferences::GetPaletteVisible(int i) { return gPreferences.paletteVisible[i]; }
void TPreferences::GetPalettePosition(TPoint& out, int i) { out = gPreferences.palettePlaces[i]; }
int TPreferences::GetJavaEnabled() { return gPreferences.javaEnabled; }
int TPreferences::GetRunJavaAppletsInEditMode() { return gPreferences.runAppletsInEditMode; }
int TPreferences::GetReloadJavaAppletsOnSwitch() { return gPreferences.reloadAppletsOnSwitch; }
int TPreferences::GetUseClasspath() { return gPreferences.useClasspath; }
int TPreferences::GetActiveXEnabled() { return gPreferences.activeXEnabled; }
int TPreferences::GetCreateActiveXInEditMode() { return gPreferences.createActiveXInEditMode; }
int TPreferences::GetUseIEForPreview() { return gPreferences.useBrowserForPreview; }
int TPreferences::GetSaveAutomaticallyBeforePreview()
{
    return gPreferences.saveAutomaticallyBeforePreview;
}
void TPreferences::SetSaveAutomaticallyBeforePreview(int save)
{
    gPreferences.saveAutomaticallyBeforePreview = save;
}
int TPreferences::GetSaveBeforePreview() { return gPreferences.saveBeforePreview; }
int TPreferences::GetShowToolbars() { return gPreferences.showToolbars; }
void TPreferences::GetRemoteBrowser(CString& out) { out = gPreferences.remoteBrowser; }
int TPreferences::GetSwitchToAppCount() { return int(gPreferences.switchToApps.size()); }
int TPreferences::GetSwitchToAppNameCount() { return GetSwitchToAppCount(); }
void TPreferences::GetSwitchToAppPath(CString& out, int i) { out = gPreferences.switchToApps[i].path; }
void TPreferences::GetSwitchToAppName(CString& out, int i) { out = gPreferences.switchToApps[i].name; }

// Reads the panel's colours into the record first, so edits made in the panel are returned; with
// no panel the stored colours are returned.
const COLORREF* TPreferences::GetCustomColors()
{
    if (TCustomColorWells* wells = TCustomColorWells::Installed())
        wells->GetCustomColors(gPreferences.customColors);
    return gPreferences.customColors;
}

// Stored first, so the record keeps the colours even when no panel is installed to receive them.
void TPreferences::SetCustomColors(const COLORREF colors[kCustomColorCount])
{
    std::memcpy(gPreferences.customColors, colors, sizeof(gPreferences.customColors));
    if (TCustomColorWells* wells = TCustomColorWells::Installed())
        wells->SetCustomColors(gPreferences.customColors);
}

// When no palette file is set, out is left untouched and 0 is returned.
int TPreferences::GetPaletteFile(CString& out)
{
    if (gPreferences.paletteFile.IsEmpty())
        return 0;
    out = gPreferences.paletteFile;
    return 1;
}

// Script 0 always gives 1. Otherwise the stored charset is returned, except that 2 becomes 4 when
// keepCode is 0; for example, charset 2 with keepCode 0 returns 4.
int TPreferences::GetDefaultCharset(int keepCode)
{
    if (TScriptServices::Get().GetCurrentScript() == 0)
        return 1;
    const int charset = gPreferences.charset;
    if (!keepCode && charset == 2)
        return 4;
    return charset;
}

void TPreferences::GetScriptFonts(CString out[2], short script)
{
    int pair;
    switch (script) {
    case 1: pair = 1; break;   // Japanese
    case 3: pair = 2; break;   // Korean
    case 2: pair = 3; break;   // traditional Chinese
    case 25: pair = 4; break;  // simplified Chinese
    // Any unlisted script uses the Roman pair, so the lookup never goes past pair 4.
    default: pair = 0; break;  // Roman
    }
    out[0] = gPreferences.scriptFonts[2 * pair];
    out[1] = gPreferences.scriptFonts[2 * pair + 1];
}

int TPreferences::GetShowSiteSearch() { return gPreferences.showSiteSearch; }
void TPreferences::SetShowSiteSearch(int show) { gPreferences.showSiteSearch = show; }
int TPreferences::GetShowFrameRename() { return gPreferences.showFrameRename; }
void TPreferences::SetShowFrameRename(int show) { gPreferences.showFrameRename = show; }
