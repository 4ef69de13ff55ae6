/*
 * Checks the preferences record: what its constructor, Reset and assignment write into each field,
 * and how the static accessors read the shared gPreferences record. A table of pointers to members
 * drives the checks of every integer setting. Scramble fills a record with values that no default
 * uses, so a reset or copy shows which fields it touches. Later tests change gPreferences itself,
 * so each one either restores what it changed or relies on what earlier ones left. The last tests
 * apply local aliases to the URL table and load a background image through a registered reader.
 */
#include "editor/foundation/services/preferences.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "editor/foundation/urls/image_reading.h"
#include "editor/foundation/text/stream.h"
#include "testing/thrown_code.h"
#include "editor/foundation/urls/url.h"
#include "editor/foundation/urls/url_handle.h"
#include "editor/foundation/urls/tests/fake_image.h"
#include "editor/foundation/text/tests/script_stand_in.h"
#include "platform/win32/resources.h"
#include "testing/scratch_folder.h"

namespace {

// One integer setting: a label for failure messages, a pointer to the member, the value the
// constructor gives it and the value Reset gives it; only line break and alignment form differ, 2
// against 3.
struct Setting {
    const char* name;
    int32_t TPreferences::*field;
    int32_t initial;
    int32_t reset;
};

// Every integer setting with the value the constructor gives it and the factory value.
const std::vector<Setting> kSettings = {
    {"case-sensitive names", &TPreferences::caseSensitive, 1, 1},
    {"file suffix", &TPreferences::fileSuffix, 1, 1},
    {"map format", &TPreferences::mapFormat, 2, 2},
    {"follow links in", &TPreferences::followLinksIn, 1, 1},
    {"open pages in", &TPreferences::openPagesIn, 2, 2},
    {"line break", &TPreferences::lineBreak, 2, 3},
    {"text-size form", &TPreferences::sourceTextSize, 1, 1},
    {"alignment form", &TPreferences::sourceTextAlign, 2, 3},
    {"save selection with comments", &TPreferences::saveSelectionComments, 0, 0},
    {"transfer rate", &TPreferences::transferRate, 3, 3},
    {"Java enabled", &TPreferences::javaEnabled, 1, 1},
    {"run applets in edit mode", &TPreferences::runAppletsInEditMode, 1, 1},
    {"reload applets on switch", &TPreferences::reloadAppletsOnSwitch, 1, 1},
    {"use CLASSPATH", &TPreferences::useClasspath, 0, 0},
    {"ActiveX enabled", &TPreferences::activeXEnabled, 1, 1},
    {"create ActiveX in edit mode", &TPreferences::createActiveXInEditMode, 1, 1},
    {"browser control for preview", &TPreferences::useBrowserForPreview, 0, 0},
    {"save automatically before preview", &TPreferences::saveAutomaticallyBeforePreview, 0, 0},
    {"save before preview", &TPreferences::saveBeforePreview, 1, 1},
    {"show tool bars", &TPreferences::showToolbars, 1, 1},
    {"launched", &TPreferences::launched, 0, 0},
    {"charset", &TPreferences::charset, 1, 1},
    {"show site-search warning", &TPreferences::showSiteSearch, 1, 1},
    {"show frame-rename warning", &TPreferences::showFrameRename, 1, 1},
};

// The eight page colours the constructor gives; the first test checks gDefaultPageColors holds the
// same, and Reset restores all but entry 4.
const TRGBColor kDefaultColors[8] = {
    TRGBColor(0, 0, 0),   TRGBColor(0, 0, 255), TRGBColor(255, 0, 0), TRGBColor(128, 0, 128),
    TRGBColor(255, 0, 0), TRGBColor(0, 0, 255), TRGBColor(255, 0, 0), TRGBColor(192, 192, 192),
};

// Garbles every setting, so a reset shows what it writes.
void Scramble(TPreferences& prefs)
{
    // 77 is no setting's initial or factory value, so any field still 77 after Reset was not
    // written.
    for (const Setting& s : kSettings)
        prefs.*s.field = 77;
    for (TRGBColor& color : prefs.pageColors)
        color = TRGBColor(9, 9, 9);
    for (int32_t& visible : prefs.paletteVisible)
        visible = 5;
    // The strings, the switch-to app and the single alias give assignment something to copy and
    // Reset something to clear.
    prefs.remoteBrowser = "/usr/bin/somebrowser";
    prefs.AddSwitchToApp("/usr/bin/gimp", "GIMP");
    prefs.SetBackgroundImagePath("/tmp/tile.gif");
    const char* urls[] = {"/docs"};
    const char* folders[] = {"/srv/docs"};
    prefs.SetLocalAliases(1, urls, folders);
}

}  // namespace

TEST(TPreferencesTest, ConstructorGivesEveryInitialValue)
{
    const TPreferences prefs;
    for (const Setting& s : kSettings)
        EXPECT_EQ(prefs.*s.field, s.initial) << s.name;
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(prefs.pageColors[i], kDefaultColors[i]) << i;
        EXPECT_EQ(gDefaultPageColors[i], kDefaultColors[i]) << i;
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(prefs.paletteVisible[i], 0) << i;
        EXPECT_EQ(prefs.palettePlaces[i], TPoint::kZero) << i;
    }
    // Every custom colour starts as white, 0xFFFFFF.
    for (COLORREF color : prefs.customColors)
        EXPECT_EQ(color, 0xFFFFFFu);
    EXPECT_EQ(prefs.backgroundImage, nullptr);
    EXPECT_EQ(prefs.localAliasCount, 0u);
    EXPECT_EQ(prefs.localAliasURLs, nullptr);
    EXPECT_EQ(prefs.localAliasFolders, nullptr);
    EXPECT_TRUE(prefs.remoteBrowser.IsEmpty());
    EXPECT_TRUE(prefs.switchToApps.empty());
    EXPECT_TRUE(prefs.paletteFile.IsEmpty());
    // Before any reset, the image folder is the process's working directory, not one under the
    // program folder.
    EXPECT_STREQ(prefs.imageFolder.FullPath(), std::filesystem::current_path().c_str());
    for (const CString& font : prefs.scriptFonts)
        EXPECT_TRUE(font.IsEmpty());
}

TEST(TPreferencesTest, ResetWritesTheFactoryValues)
{
    // Reset reads a resource string to build the palette file name, so the resource module must
    // load first.
    ASSERT_TRUE(AfxLoadResourceModule());
    TPreferences prefs;
    Scramble(prefs);
    // These three fields are written after Scramble so the checks below can tell which entries
    // Reset leaves alone.
    prefs.paletteVisible[3] = 6;
    prefs.palettePlaces[2] = TPoint(40, 50);
    prefs.customColors[0] = 0x123456;
    prefs.Reset();

    for (const Setting& s : kSettings)
        EXPECT_EQ(prefs.*s.field, s.reset) << s.name;
    for (int i = 0; i < 8; ++i) {
        if (i != 4) {
            EXPECT_EQ(prefs.pageColors[i], kDefaultColors[i]) << i;
        }
    }
    EXPECT_EQ(prefs.pageColors[4], TRGBColor(9, 9, 9));  // no setting uses it: kept
    // Reset makes only the first palette visible and zeroes entries 1 and 2, while entry 3 keeps
    // its 6, so Reset writes just the first three entries.
    EXPECT_EQ(prefs.paletteVisible[0], 1);
    EXPECT_EQ(prefs.paletteVisible[1], 0);
    EXPECT_EQ(prefs.paletteVisible[2], 0);
    EXPECT_EQ(prefs.paletteVisible[3], 6);
    EXPECT_EQ(prefs.palettePlaces[2], TPoint(40, 50));  // the loader computes the places
    EXPECT_EQ(prefs.customColors[0], 0x123456u);        // never reset
    EXPECT_EQ(prefs.backgroundImage, nullptr);
    EXPECT_EQ(prefs.localAliasCount, 0u);
    EXPECT_EQ(prefs.localAliasURLs, nullptr);
    EXPECT_TRUE(prefs.remoteBrowser.IsEmpty());
    EXPECT_TRUE(prefs.switchToApps.empty());
    // Reset moves the image folder under the program folder, unlike the constructor's working
    // directory.
    EXPECT_EQ(std::string(prefs.imageFolder.FullPath()),
              std::string(AfxGetProgramFolder()) + "/Tessary_Resources");
    // The palette file name is resource string 134, in a Program Data folder under the program
    // folder.
    EXPECT_EQ(std::string(prefs.paletteFile),
              std::string(AfxGetProgramFolder()) + "/Program Data/" + AfxFindString(134));

    // The expected first and second fonts for each of five script slots; only the second pair
    // differs, and its bytes are compared as they stand.
    const std::vector<std::pair<const char*, const char*>> fonts = {
        {"Times New Roman", "Courier New"},
        {"\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E",
         "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E"},
        {"Times New Roman", "Courier New"},
        {"Times New Roman", "Courier New"},
        {"Times New Roman", "Courier New"},
    };
    // Pair p lives at scriptFonts[2p] and [2p+1], so pair 1 is entries 2 and 3.
    for (size_t pair = 0; pair < fonts.size(); ++pair) {
        EXPECT_STREQ(prefs.scriptFonts[2 * pair], fonts[pair].first) << pair;
        EXPECT_STREQ(prefs.scriptFonts[2 * pair + 1], fonts[pair].second) << pair;
    }
}

TEST(TPreferencesTest, AssignmentCopiesAllButLaunchedAndCustomColours)
{
    // The source also gets values outside kSettings to show which of them assignment copies.
    TPreferences source;
    Scramble(source);
    source.launched = 1;
    source.customColors[3] = 0x0000FF;
    source.paletteFile = "/srv/palette.pal";
    source.scriptFonts[4] = "Gulim";
    source.imageFolder = TFileSpec("/srv/images");

    // The target starts with two aliases and a switch-to app, so the test shows that assignment
    // replaces these rather than adding to them.
    TPreferences target;
    const char* urls[] = {"/old", "/older"};
    const char* folders[] = {"/a", "/b"};
    target.SetLocalAliases(2, urls, folders);
    target.AddSwitchToApp("/bin/stale", "stale");
    target = source;

    for (const Setting& s : kSettings) {
        if (s.field != &TPreferences::launched) {
            EXPECT_EQ(target.*s.field, 77) << s.name;
        }
    }
    // launched and the custom colours keep the target's own values, 0 and white, instead of the
    // source's.
    EXPECT_EQ(target.launched, 0);
    EXPECT_EQ(target.customColors[3], 0xFFFFFFu);
    EXPECT_EQ(target.pageColors[4], TRGBColor(9, 9, 9));
    EXPECT_EQ(target.paletteVisible[3], 5);
    EXPECT_STREQ(target.remoteBrowser, "/usr/bin/somebrowser");
    // One entry, not two, so the stale app was dropped.
    ASSERT_EQ(target.switchToApps.size(), 1u);
    EXPECT_STREQ(target.switchToApps[0].path, "/usr/bin/gimp");
    EXPECT_STREQ(target.switchToApps[0].name, "GIMP");
    EXPECT_STREQ(target.paletteFile, "/srv/palette.pal");
    EXPECT_STREQ(target.scriptFonts[4], "Gulim");
    EXPECT_STREQ(target.imageFolder.FullPath(), "/srv/images");

    // Texts are the target's own copies.
    ASSERT_NE(target.backgroundImage, nullptr);
    // Distinct pointers holding equal text show the background path was duplicated rather than
    // shared.
    EXPECT_NE(target.backgroundImage, source.backgroundImage);
    EXPECT_STREQ(target.backgroundImage, "/tmp/tile.gif");
    // The alias count follows the source's one alias, and the URL and folder texts are duplicated
    // the same way.
    ASSERT_EQ(target.localAliasCount, 1u);
    EXPECT_NE(target.localAliasURLs[0], source.localAliasURLs[0]);
    EXPECT_STREQ(target.localAliasURLs[0], "/docs");
    EXPECT_STREQ(target.localAliasFolders[0], "/srv/docs");

    target = TPreferences();  // a source without aliases leaves NULL arrays
    EXPECT_EQ(target.localAliasCount, 0u);
    EXPECT_EQ(target.localAliasURLs, nullptr);
    EXPECT_EQ(target.localAliasFolders, nullptr);
    EXPECT_EQ(target.backgroundImage, nullptr);

    // Self-assignment must not lose the alias texts it copies from.
    source = source;
    EXPECT_STREQ(source.localAliasURLs[0], "/docs");
}

TEST(TPreferencesTest, AccessorsReadTheGlobalRecord)
{
    // These read gPreferences, so they expect the constructor's 2s rather than Reset's 3s; the
    // test depends on the global record not having been reset.
    EXPECT_EQ(TPreferences::GetLineBreak(), 2);
    EXPECT_EQ(TPreferences::GetSourceTextAlign(), 2);
    EXPECT_EQ(TPreferences::GetMapFormat(), 2);
    // Each setter writes the global record and the getter reads the same field back.
    TPreferences::SetTransferRate(5);
    EXPECT_EQ(TPreferences::GetTransferRate(), 5);
    TPreferences::SetSaveAutomaticallyBeforePreview(1);
    EXPECT_EQ(TPreferences::GetSaveAutomaticallyBeforePreview(), 1);
    TPreferences::SetShowSiteSearch(0);
    EXPECT_EQ(TPreferences::GetShowSiteSearch(), 0);
    TPreferences::SetShowFrameRename(0);
    EXPECT_EQ(TPreferences::GetShowFrameRename(), 0);

    TRGBColor color;
    // Colour 3 of the defaults is (128, 0, 128).
    TPreferences::GetColor(color, 3);
    EXPECT_EQ(color, TRGBColor(128, 0, 128));
    // Starting at (1, 1) shows the call overwrites the point with the stored zero position.
    TPoint place(1, 1);
    TPreferences::GetPalettePosition(place, 2);
    EXPECT_EQ(place, TPoint::kZero);

    const char* urls[] = {"/docs", "/img"};
    // An empty folder text is kept as an empty string, not dropped.
    const char* folders[] = {"/srv/docs", ""};
    gPreferences.SetLocalAliases(2, urls, folders);
    EXPECT_EQ(TPreferences::GetLocalAliasCount(), 2u);
    EXPECT_STREQ(TPreferences::GetLocalAliasURL(1), "/img");
    EXPECT_STREQ(TPreferences::GetLocalAliasPath(1), "");
    // Freeing resets the count to zero and the arrays to null.
    gPreferences.FreeLocalAliases();
    EXPECT_EQ(TPreferences::GetLocalAliasCount(), 0u);
    EXPECT_EQ(gPreferences.localAliasURLs, nullptr);

    // One added app raises both the app count and the name count to 1.
    gPreferences.AddSwitchToApp("/usr/bin/gimp", "GIMP");
    EXPECT_EQ(TPreferences::GetSwitchToAppCount(), 1);
    EXPECT_EQ(TPreferences::GetSwitchToAppNameCount(), 1);
    CString text;
    TPreferences::GetSwitchToAppName(text, 0);
    EXPECT_STREQ(text, "GIMP");
    gPreferences.ClearSwitchToApps();
    EXPECT_EQ(TPreferences::GetSwitchToAppCount(), 0);

    gPreferences.remoteBrowser = "/usr/bin/firefox";
    TPreferences::GetRemoteBrowser(text);
    EXPECT_STREQ(text, "/usr/bin/firefox");
}

TEST(TPreferencesTest, PaletteFileOnlyWhenSet)
{
    // The palette file is saved and restored because the test changes the shared record.
    const CString saved = gPreferences.paletteFile;
    gPreferences.paletteFile = "";
    CString out("untouched");
    // An empty palette file gives 0 and leaves the output as it was.
    EXPECT_EQ(TPreferences::GetPaletteFile(out), 0);
    EXPECT_STREQ(out, "untouched");
    gPreferences.paletteFile = "/opt/tessary/Program Data/Tessary.pal";
    EXPECT_EQ(TPreferences::GetPaletteFile(out), 1);
    EXPECT_STREQ(out, "/opt/tessary/Program Data/Tessary.pal");
    gPreferences.paletteFile = saved;
}

TEST(TPreferencesTest, DefaultCharsetFollowsTheScript)
{
    // Traced results: with script 1 and charset 2, argument 0 gives 4 and argument 1 the stored 2;
    // with charset 7, argument 0 gives the stored 7; under script 0, argument 0 gives 1, and with
    // charset 2 argument 1 gives 1 too.
    gPreferences.charset = 2;
    TScriptServices::Get().SetCurrentScript(1);
    EXPECT_EQ(TPreferences::GetDefaultCharset(0), 4);
    EXPECT_EQ(TPreferences::GetDefaultCharset(1), 2);
    gPreferences.charset = 7;
    EXPECT_EQ(TPreferences::GetDefaultCharset(0), 7);
    TScriptServices::Get().SetCurrentScript(0);
    EXPECT_EQ(TPreferences::GetDefaultCharset(0), 1);
    gPreferences.charset = 2;
    EXPECT_EQ(TPreferences::GetDefaultCharset(1), 1);
}

TEST(TPreferencesTest, ScriptFontsByScriptCode)
{
    // Distinct names make each result show which slot it came from.
    for (int i = 0; i < TPreferences::kScriptFontCount; ++i)
        gPreferences.scriptFonts[i].Format("font %d", i);
    // Script code to font pair: 0, 1, 3, 2 and 25 map to pairs 0 to 4, and any other code, such as
    // 4 or -1, falls back to pair 0; script 3 thus reads scriptFonts[4] and [5].
    const std::vector<std::pair<short, int>> pairs = {
        {0, 0}, {1, 1}, {3, 2}, {2, 3}, {25, 4}, {4, 0}, {-1, 0},
    };
    for (const auto& [script, pair] : pairs) {
        CString fonts[2];
        TPreferences::GetScriptFonts(fonts, script);
        EXPECT_STREQ(fonts[0], gPreferences.scriptFonts[2 * pair]) << script;
        EXPECT_STREQ(fonts[1], gPreferences.scriptFonts[2 * pair + 1]) << script;
    }
}

TEST(TPreferencesTest, CustomColoursGoThroughTheInstalledWells)
{
    // Each entry differs, 0x001, 0x101, 0x201 and so on, so a misplaced entry shows.
    COLORREF colors[TPreferences::kCustomColorCount];
    for (int i = 0; i < TPreferences::kCustomColorCount; ++i)
        colors[i] = COLORREF(0x100 * i + 1);
    TPreferences::SetCustomColors(colors);
    gPreferences.customColors[5] = 0;  // the wells' colours win
    const COLORREF* back = TPreferences::GetCustomColors();
    for (int i = 0; i < TPreferences::kCustomColorCount; ++i)
        EXPECT_EQ(back[i], colors[i]) << i;
}

TEST(TPreferencesTest, ImageFolderIsMadeWhenMissing)
{
    // The scratch folder holds both the folder made here and the plain file below.
    ScratchFolder base;
    const std::string folder = base.Path("site/images");
    gPreferences.imageFolder = TFileSpec(folder.c_str());

    TFileSpec out;
    // The first call makes the missing folder and returns 1; the second finds it already there and
    // returns 0.
    EXPECT_EQ(TPreferences::GetImageFolder(out), 1);
    EXPECT_STREQ(out.FullPath(), folder.c_str());
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(TPreferences::GetImageFolder(out), 0);

    // Below a plain file no folder can be made.
    const std::string file = base.Path("plain");
    std::ofstream(file) << "x";
    gPreferences.imageFolder = TFileSpec((file + "/images").c_str());
    // A folder cannot be made below a file, and the call throws rather than returning.
    EXPECT_EQ(ThrownCode([&] { TPreferences::GetImageFolder(out); }), 20001);

    // A folder whose full path could not be made is no folder at all.
    gPreferences.imageFolder = TFileSpec(nullptr);
    EXPECT_EQ(ThrownCode([&] { TPreferences::GetImageFolder(out); }), 20001);
}

TEST(TPreferencesTest, LocalAliasesGiveFolderURLs)
{
    // The 2101-character URL, slash included, is expected to be skipped.
    const std::string tooLong(2100, 'a');
    const std::string longURL = "/" + tooLong;
    const char* urls[] = {"/docs", "/", "/nofolder", "", "/img/", longURL.c_str()};
    const char* folders[] = {"/srv/docs", "/srv/root", "", "/srv/empty", "/srv/img/", "/srv/x"};
    // Of the six pairs only "/docs" and "/img/" have a non-root URL, a folder and a usable length;
    // the root, the empty folder, the empty URL and the long URL add nothing.
    gPreferences.SetLocalAliases(6, urls, folders);
    // An alias already in the URL table shows that applying replaces the whole set.
    TURL::CreateURL("/stale/", nullptr)->SetLocalAlias("file:///old/");

    TPreferences::ApplyLocalAliases();

    ASSERT_EQ(TURL::GetLocalAliases().GetNumberOfValues(), 2u);
    TURL* root = TURL::CreateURL("/", nullptr);
    // A URL given without its trailing slash is aliased as the folder "/docs/", and the folder
    // text gains a slash too.
    TURL* docs = TURL::CreateURL("/docs/", root);
    ASSERT_NE(docs->GetThisLocalAlias(), nullptr);
    EXPECT_STREQ(docs->GetThisLocalAlias()->GetAsString(0), "file:///srv/docs/");
    TURL* img = TURL::CreateURL("/img/", root);
    ASSERT_NE(img->GetThisLocalAlias(), nullptr);
    EXPECT_STREQ(img->GetThisLocalAlias()->GetAsString(0), "file:///srv/img/");
    EXPECT_EQ(root->GetThisLocalAlias(), nullptr);
    EXPECT_EQ(TURL::CreateURL("/stale/", nullptr)->GetThisLocalAlias(), nullptr);
    gPreferences.FreeLocalAliases();
}

TEST(TPreferencesTest, LocalAliasFoldersKeepTheirSpecialCharacters)
{
    // Each folder name must come back as itself, never as another folder's name.
    const char* urls[] = {"/docs", "/pics"};
    // '#', space, '?' and percent sequences would change meaning if read as URL syntax or
    // unescaped; each folder must come back byte for byte.
    const char* folders[] = {"/srv/a#b c%41", "/srv/why?%2Fnot"};
    gPreferences.SetLocalAliases(2, urls, folders);
    TPreferences::ApplyLocalAliases();
    TURL* root = TURL::CreateURL("/", nullptr);
    for (int i = 0; i < 2; ++i) {
        TURL* alias = TURL::CreateURL((std::string(urls[i]) + "/").c_str(), root)->GetThisLocalAlias();
        ASSERT_NE(alias, nullptr) << urls[i];
        // The alias gives the folder with a trailing slash, and a page below the alias maps to a
        // file in that folder.
        EXPECT_EQ(std::string(alias->GetAsFilename(1)), std::string(folders[i]) + "/");
        TURL* page = TURL::CreateURL((std::string(urls[i]) + "/page.html").c_str(), root);
        EXPECT_EQ(std::string(page->GetAsFilename(1)), std::string(folders[i]) + "/page.html");
    }
    gPreferences.FreeLocalAliases();
    // Aliases are cleared both in the record and in the URL table so later tests see none.
    TURL::RemoveAllLocalAliases();
}

namespace {

// Reads an image from any file that begins with "GIF".
TAbstractImageHandle* ReadGIFStart(TInputStream* stream, int)
{
    // Reads the first three bytes; a shorter file or other bytes give no image, and the int
    // argument is ignored.
    char start[3];
    return stream->Read(start, 3) == 3 && std::memcmp(start, "GIF", 3) == 0 ? new FakeImage(1) : nullptr;
}

}  // namespace

TEST(TPreferencesTest, BackgroundImageOnlyWhenTheFileHoldsAnImage)
{
    ScratchFolder base;
    // The folder name holds '#', a space and a percent sequence to check that the path survives
    // conversion to a URL and back.
    const std::string folder = base.Path("a#b %41");
    std::filesystem::create_directory(folder);
    std::ofstream(folder + "/bg.gif") << "GIF89a";
    std::ofstream(folder + "/text.gif") << "plain";
    // Registers the reader under the 'igif' key so loading can recognise the test files.
    SetImageReader('igif', ReadGIFStart);

    struct Case { std::string path; bool image; } cases[] = {
        {folder + "/bg.gif", true},
        {folder + "/none.gif", false},
        {folder + "/text.gif", false},
        {"", false},
    };
    for (const Case& c : cases) {
        gPreferences.SetBackgroundImagePath(c.path.c_str());
        TURL* url = TPreferences::GetBackgroundImage();
        // A file that is missing or is not an image gives no URL, as does an empty path.
        EXPECT_EQ(url != nullptr, c.image) << c.path;
        if (url) {
            EXPECT_EQ(std::string(url->GetAsFilename(1)), c.path);
            EXPECT_STREQ(gPreferences.GetBackgroundImagePath(), c.path.c_str());
        } else {
            // When no image loads, the stored path is cleared to null rather than kept.
            EXPECT_EQ(gPreferences.GetBackgroundImagePath(), nullptr) << c.path;
        }
    }
    // Unregisters the reader and clears the path, the handle table and the URL table so later
    // tests start empty.
    SetImageReader('igif', nullptr);
    gPreferences.SetBackgroundImagePath(nullptr);
    TURLHandle::NukeTable();
    TURL::Done();
}
