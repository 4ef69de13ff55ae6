#pragma once
// The one record of the editor's user settings. The shell loads it from the registry, the
// preferences sheet copies it in and out, and everything else reads it through the static
// accessors, which always act on gPreferences.

#include <cstdint>
#include <vector>

#include "editor/foundation/urls/file_spec.h"
#include "editor/foundation/drawing/geometry.h"
#include "editor/foundation/drawing/rgb_color.h"
#include "platform/win32/cstring.h"

class TURL;

// Indexed like the page colours: 0 text, 1 link, 2 active link, 3 visited link, 4 unused,
// 5 tag and 6 comment of the HTML source view, 7 background.
extern const TRGBColor gDefaultPageColors[8];

// A program of the Switch To menu and the name the menu shows for it. The two are kept as one
// entry, so that a menu index always names the program shown.
struct TSwitchToApp {
    CString path;
    CString name;
};

class TPreferences {
public:
    enum { kPageColorCount = 8, kPaletteCount = 4, kCustomColorCount = 16, kScriptFontCount = 10 };

    TPreferences();
    ~TPreferences();
    TPreferences(const TPreferences&) = delete;
    // Copies every setting but the launched flag and the custom colours.
    TPreferences& operator=(const TPreferences& other);

    // The factory values, written before the stored ones are read. The palette places, and
    // the charset of a double-byte language, are the loader's to compute.
    void Reset();
    void FreeLocalAliases();
    void ClearSwitchToApps();
    void AddSwitchToApp(const char* path, const char* name);
    // Takes a copy of each text; replaces the aliases held.
    void SetLocalAliases(uint32_t count, const char* const* urls, const char* const* folders);
    // Takes a copy of the path; NULL or "" clears it.
    void SetBackgroundImagePath(const char* path);
    const char* GetBackgroundImagePath() const { return backgroundImage; }

    static int GetCaseSensitive();
    static int GetFileSuffix();
    static int GetMapFormat();
    static int GetFollowLinksIn();
    static int GetOpenPagesIn();
    // Copies the image folder into out: 0 when it exists, 1 when it was made now. Throws the
    // long 20001 when it is missing and cannot be made.
    static int GetImageFolder(TFileSpec& out);
    static int GetLineBreak();
    static int GetSourceTextSize();
    static int GetSourceTextAlign();
    static int GetSaveSelectionComments();
    static int GetTransferRate();
    static void SetTransferRate(int rate);
    // The URL of the background image of new pages, when the file is there and holds an image;
    // otherwise NULL, and the setting is cleared. The URL belongs to the URL table.
    static TURL* GetBackgroundImage();
    static uint32_t GetLocalAliasCount();
    // No bound check: i below the count is the caller's duty.
    static const char* GetLocalAliasURL(int i);
    static const char* GetLocalAliasPath(int i);
    // Gives the URL of each alias its folder's file URL as local alias, after clearing every
    // alias the URL table holds. Aliases without a folder or URL text, or for the root "/",
    // are skipped.
    static void ApplyLocalAliases();
    static void GetColor(TRGBColor& out, int i);
    static int GetPaletteVisible(int i);
    static void GetPalettePosition(TPoint& out, int i);
    static int GetJavaEnabled();
    static int GetRunJavaAppletsInEditMode();
    static int GetReloadJavaAppletsOnSwitch();
    static int GetUseClasspath();
    static int GetActiveXEnabled();
    static int GetCreateActiveXInEditMode();
    static int GetUseIEForPreview();
    static int GetSaveAutomaticallyBeforePreview();
    static void SetSaveAutomaticallyBeforePreview(int save);
    static int GetSaveBeforePreview();
    static int GetShowToolbars();
    static void GetRemoteBrowser(CString& out);
    static int GetSwitchToAppCount();
    // Every program has its name: the same as GetSwitchToAppCount.
    static int GetSwitchToAppNameCount();
    static void GetSwitchToAppPath(CString& out, int i);
    static void GetSwitchToAppName(CString& out, int i);
    // Refreshed from the colour panel first, when there is one.
    static const COLORREF* GetCustomColors();
    static void SetCustomColors(const COLORREF colors[kCustomColorCount]);
    // 1 and the path when one is set; 0 leaving out untouched otherwise.
    static int GetPaletteFile(CString& out);
    // 1 under the Roman script; else the stored charset, with 2 read as Shift_JIS (4) unless
    // keepCode is set.
    static int GetDefaultCharset(int keepCode);
    // The proportional and monospace fonts of a script: 1 Japanese, 2 traditional Chinese,
    // 3 Korean, 25 simplified Chinese, any other Roman.
    static void GetScriptFonts(CString out[2], short script);
    static int GetShowSiteSearch();
    static void SetShowSiteSearch(int show);
    static int GetShowFrameRename();
    static void SetShowFrameRename(int show);

    // Choice codes start at 1.
    int32_t caseSensitive;
    int32_t fileSuffix;           // 1 ".html", else ".htm"
    int32_t mapFormat;            // 1 the "(%d,%d) (%d,%d)" point-pair form
    int32_t followLinksIn;        // 1 in place, 2 a new window
    int32_t openPagesIn;          // 1 browse mode, 2 edit mode
    TFileSpec imageFolder;
    int32_t lineBreak;            // 1 CR, 2 LF, 3 CR LF
    int32_t sourceTextSize;       // 2 <BIG>/<SMALL> runs
    int32_t sourceTextAlign;      // 1 <DIV ALIGN>, 2 ALIGN on the block, 3 with <CENTER>
    int32_t saveSelectionComments;
    int32_t transferRate;
    // Owned; the alias arrays are both NULL exactly when the count is 0.
    char* backgroundImage;
    uint32_t localAliasCount;
    char** localAliasURLs;
    char** localAliasFolders;
    TRGBColor pageColors[kPageColorCount];
    int32_t paletteVisible[kPaletteCount];  // inspector, colour panel, pasteboard; 3 unused
    TPoint palettePlaces[kPaletteCount];    // their top-left corners; 3 the pasteboard's size
    int32_t javaEnabled;
    int32_t runAppletsInEditMode;
    int32_t reloadAppletsOnSwitch;
    int32_t useClasspath;
    int32_t activeXEnabled;
    int32_t createActiveXInEditMode;
    int32_t useBrowserForPreview;
    int32_t saveAutomaticallyBeforePreview;
    int32_t saveBeforePreview;
    int32_t showToolbars;
    CString remoteBrowser;
    std::vector<TSwitchToApp> switchToApps;
    int32_t launched;
    COLORREF customColors[kCustomColorCount];
    CString paletteFile;
    int32_t charset;
    // Proportional, then monospace: Roman, Japanese, Korean, traditional and simplified Chinese.
    CString scriptFonts[kScriptFontCount];
    int32_t showSiteSearch;
    int32_t showFrameRename;

private:
    void CopyLocalAliases(uint32_t count, const char* const* urls, const char* const* folders);
};

extern TPreferences gPreferences;
