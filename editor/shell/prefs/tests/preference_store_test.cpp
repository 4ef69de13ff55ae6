/*
 * Tests LoadPreferences and SavePreferences against the settings file that a fresh HOME gets. The
 * file is read back through a Python configparser dump, and its raw text is edited to mimic
 * changes made by hand. The fixture isolates each test with a scratch home, a private bin folder
 * on PATH, BROWSER pointed at one of its stubs, and a reset record; TearDown restores PATH,
 * BROWSER, the working folder and the record. Values are compared as the file spells them,
 * "dword:" with eight hex digits or "sz:" with text. Most tests load once to create the file,
 * change it, then load or save again and check the record or the file.
 */
#include "editor/shell/prefs/preference_store.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "editor/foundation/services/preferences.h"
#include "editor/model/fonts/script_system.h"
#include "editor/shell/prefs/preference_values_private.h"
#include "platform/win32/input.h"
#include "platform/win32/registry.h"
#include "platform/win32/resources.h"
#include "testing/command_output.h"
#include "testing/config_home.h"
#include "testing/source_tree.h"

namespace {

// Every dumped section path starts with this root, which ReadWithConfigParser checks and strips;
// sizeof kRoot - 1 is its length without the terminating zero.
const char kRoot[] = "Software\\Tessary\\Tessary\\";

// Keyed by the section below the root and the value name, holding the value's text as stored, such
// as "dword:00000001".
typedef std::map<std::pair<std::string, std::string>, std::string> TStoredValues;

std::string Number(uint32_t value)
{
    char text[16];
    // Eight lower-case hex digits: 3 gives "dword:00000003" and 0x02c0c0c0 gives "dword:02c0c0c0".
    std::snprintf(text, sizeof text, "dword:%08x", value);
    return text;
}

std::string Text(const std::string& text) { return "sz:" + text; }

// A test in a fresh HOME with a program folder on PATH holding two of the programs offered at the
// first start, one of them the browser; the working folder and the record are put back after.
class PreferenceStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(AfxLoadResourceModule());
        char folder[PATH_MAX];
        ASSERT_NE(getcwd(folder, sizeof folder), nullptr);
        fWorkingFolder = folder;
        // An unset variable is saved as empty; TearDown then unsets BROWSER rather than setting it
        // to an empty text.
        fOldPath = getenv("PATH") ? getenv("PATH") : "";
        fOldBrowser = getenv("BROWSER") ? getenv("BROWSER") : "";
        const std::string bin = fHome.Home() + "/bin";
        std::filesystem::create_directories(bin);
        // The stubs only need to exist and be executable for the first start to offer them.
        for (const char* program : {"gimp", "firefox"}) {
            ScratchFolder::Put(bin + "/" + program, "#!/bin/sh\n");
            chmod((bin + "/" + program).c_str(), 0755);
        }
        // Only these programs are found: the first start offers what is installed.
        setenv("PATH", bin.c_str(), 1);
        setenv("BROWSER", (bin + "/firefox").c_str(), 1);
        gPreferences.Reset();
        // launched is cleared so that the load behaves as a first start; the fresh-home test then
        // finds "Launched" stored as 1.
        gPreferences.launched = 0;
        // This matches the "International"/"Language" value of English expected after the first
        // load.
        SetLanguage("English");
    }
    void TearDown() override
    {
        setenv("PATH", fOldPath.c_str(), 1);
        if (fOldBrowser.empty())
            unsetenv("BROWSER");
        else
            setenv("BROWSER", fOldBrowser.c_str(), 1);
        // AValueEditedByHandIsHonoured makes the load change the working folder, so the folder is
        // put back here.
        EXPECT_EQ(chdir(fWorkingFolder.c_str()), 0);
        gPreferences.Reset();
        // Drops what the store keeps of unreadable values, so one test's leftovers do not reach
        // the next test.
        ForgetUnreadablePreferences();
    }

    // The fresh-home test checks that this is HKEY_CURRENT_USER.ini in the scratch settings
    // folder.
    std::string SettingsFile() const { return AfxGetHiveFilePath(HKEY_CURRENT_USER).GetString(); }
    std::string Bin(const char* program) const { return fHome.Home() + "/bin/" + program; }

    // Every value of the settings file as Python's configparser reads it, by section (below the
    // root) and name.
    TStoredValues ReadWithConfigParser() const
    {
        int status = -1;
        // python3 runs with the saved PATH, because SetUp left PATH pointing only at the stub
        // folder.
        const std::string out = Capture("PATH=" + Quote(fOldPath) + " python3 " +
                                            Quote(SourcePath("editor/shell/prefs/tests/dump_settings.py")) + " " +
                                            Quote(SettingsFile()),
                                        &status);
        EXPECT_EQ(status, 0) << out;
        TStoredValues values;
        size_t at = 0;
        while (at < out.size()) {
            const size_t end = out.find('\n', at);
            // Each output line is section, tab, name, tab, value. A last line without a newline
            // still ends the loop, because at jumps to the end.
            const std::string line = out.substr(at, end - at);
            at = end == std::string::npos ? out.size() : end + 1;
            const size_t tab1 = line.find('\t'), tab2 = line.find('\t', tab1 + 1);
            std::string section = line.substr(0, tab1);
            EXPECT_EQ(section.compare(0, sizeof kRoot - 1, kRoot), 0) << section;
            // Only the part below the root is kept, such as "General".
            section.erase(0, sizeof kRoot - 1);
            values[{section, line.substr(tab1 + 1, tab2 - tab1 - 1)}] = line.substr(tab2 + 1);
        }
        return values;
    }

    // The file with the line "name = ..." of the section replaced (or, for an empty text, removed).
    void EditValue(const std::string& name, const std::string& line)
    {
        std::string file = ScratchFolder::Contents(SettingsFile());
        // The first match in the whole file wins, with the name spelled exactly. The new line may
        // use another name, which is how a value is renamed or written in another case.
        const size_t at = file.find("\n" + name + " = ");
        ASSERT_NE(at, std::string::npos) << name;
        const size_t end = file.find('\n', at + 1);
        // The span runs from the name through its newline (end - at characters from at + 1). So an
        // empty line removes the whole line, and any other text ends with its own newline.
        file.replace(at + 1, end - at, line.empty() ? "" : line + "\n");
        ScratchFolder::Put(SettingsFile(), file);
    }

    ScopedConfigHome fHome;
    std::string fWorkingFolder;
    std::string fOldPath;
    std::string fOldBrowser;
};

// The places of the palettes in a work area, worked out by hand from the layout rules: the main
// window is 2 sizing borders + 618 wide and centred with a 178-pixel column to its right.
struct TPalettePlaces {
    // The top-left corners of the attributes inspector, the colour panel and the pasteboard, then
    // the pasteboard's size.
    int inspectorX, inspectorY, panelX, panelY, boardX, boardY, boardWidth, boardHeight;
};

// Example: take a 1920 by 1080 work area at 0, 0 with a sizing border of 4 and a small caption of
// 17. Then frame is 626 and x = 626 + (1920 - 804) / 2 = 1184, under the clamp of 1742. y = 17 +
// 366 = 383, under 980. The panel sits at 1134, 100, and the board is min(730, 300) = 300 by
// max(697, 100) = 697.
TPalettePlaces ExpectedPalettePlaces()
{
    RECT work;
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    const int W = work.right - work.left, H = work.bottom - work.top;
    const int frame = std::min(2 * GetSystemMetrics(SM_CXFRAME) + 618, W);
    int x = work.left + frame + (W - std::min(frame + 178, W)) / 2;
    if (x > W - 178)
        x = W - 178;
    int y = work.top + GetSystemMetrics(SM_CYSMCAPTION) + 366;
    if (y > H - 100)
        y = H - 100;
    return {x, int(work.top), x - 50, int(work.top) + 100, x, y, std::min(W - x - 6, 300), std::max(H - y, 100)};
}

// Mirrors the stored point bias: -20 becomes 2147483627, "dword:7fffffeb". The sum is taken in 64
// bits so that it cannot overflow an int.
std::string Biased(int coordinate) { return Number(uint32_t(int64_t(coordinate) + 2147483647)); }

}  // namespace

// Every value must be present with its default and nothing else may be stored. The two Switch To
// Apps entries are the stubs SetUp put on PATH, and the remote browser is the BROWSER it set.
TEST_F(PreferenceStore, AFreshHomeGetsEveryPreferenceWithItsDefault)
{
    LoadPreferences();
    const std::string program = AfxGetProgramFolder();
    const TPalettePlaces p = ExpectedPalettePlaces();
    const TStoredValues expected = {
        {{"General", "Follow Links In"}, Number(1)},
        {{"General", "Open Pages In"}, Number(2)},
        {{"General", "Remote Browser"}, Text(Bin("firefox"))},
        {{"General", "Use IE For Preview Mode"}, Number(0)},
        {{"General", "Save before previewing in IE"}, Number(1)},
        {{"General", "Save automatically before previewing in IE."}, Number(0)},
        {{"General", "Show Toolbars"}, Number(1)},
        {{"Page", "Text Color"}, Number(0x02000000)},
        {{"Page", "Background Color"}, Number(0x02c0c0c0)},
        {{"Page", "Link Color"}, Number(0x02ff0000)},
        {{"Page", "Visited Link Color"}, Number(0x02800080)},
        {{"Page", "Active Link Color"}, Number(0x020000ff)},
        {{"Page", "Background Image"}, Text("")},
        {{"Page", "File Suffix"}, Number(1)},
        {{"Page", "Line Break"}, Number(3)},
        {{"Resources", "Map Format"}, Number(2)},
        {{"Resources", "Image Folder"}, Text(program + "/Tessary_Resources")},
        {{"Resources", "Case Sensitive"}, Number(1)},
        {{"Server", "Number of Local Aliases"}, Number(0)},
        {{"HTML", "Comment Color"}, Number(0x020000ff)},
        {{"HTML", "Tag Color"}, Number(0x02ff0000)},
        {{"HTML", "Text Size"}, Number(1)},
        {{"HTML", "Text Align"}, Number(3)},
        {{"HTML", "Save selection using HTML comment tags"}, Number(0)},
        {{"Switch To Apps", "Number of Switch To Apps"}, Number(2)},
        {{"Switch To Apps", "path.0"}, Text(Bin("gimp"))},
        {{"Switch To Apps", "path.1"}, Text(Bin("firefox"))},
        {{"Switch To Apps", "name.0"}, Text("GIMP")},
        {{"Switch To Apps", "name.1"}, Text("Firefox")},
        {{"Switch To Apps", "Launched"}, Number(1)},
        {{"Active Content", "Java Enabled"}, Number(1)},
        {{"Active Content", "Run Java Applets in Edit Mode"}, Number(1)},
        {{"Active Content", "Reload Java Applets On Switch To Browse Mode"}, Number(1)},
        {{"Active Content", "Use CLASSPATH Environment Variable"}, Number(0)},
        {{"Active Content", "ActiveX Controls Enabled"}, Number(1)},
        {{"Active Content", "Create ActiveX Controls in Edit Mode"}, Number(1)},
        {{"Other", "Transfer Rate"}, Number(3)},
        {{"Other", "eAttributesInspector.ux"}, Biased(p.inspectorX)},
        {{"Other", "eAttributesInspector.uy"}, Biased(p.inspectorY)},
        {{"Other", "eColorPanel.ux"}, Biased(p.panelX)},
        {{"Other", "eColorPanel.uy"}, Biased(p.panelY)},
        {{"Other", "ePasteboard.ux"}, Biased(p.boardX)},
        {{"Other", "ePasteboard.uy"}, Biased(p.boardY)},
        {{"Other", "ePasteboardSize.ux"}, Biased(p.boardWidth)},
        {{"Other", "ePasteboardSize.uy"}, Biased(p.boardHeight)},
        {{"Other", "eAttributesInspector Visible"}, Number(1)},
        {{"Other", "eColorPanel Visible"}, Number(0)},
        {{"Other", "ePasteboard Visible"}, Number(0)},
        {{"Other", "Working Directory"}, Text("/")},
        {{"Other", "8bpp Color Palette"}, Text(program + "/Program Data/Tessary.pal")},
        {{"International", "Language"}, Text("English")},
        {{"International", "Charset"}, Number(1)},
        {{"International", "Ascii P Font"}, Text("Times New Roman")},
        {{"International", "Ascii M Font"}, Text("Courier New")},
        // "ＭＳ Ｐゴシック" and "ＭＳ ゴシック" in Shift-JIS.
        {{"International", "Japanese P Font"}, Text("\x82\x6C\x82\x72 \x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E")},
        {{"International", "Japanese M Font"}, Text("\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E")},
        {{"International", "Korean P Font"}, Text("Times New Roman")},
        {{"International", "Korean M Font"}, Text("Courier New")},
        {{"International", "TradChinese P Font"}, Text("Times New Roman")},
        {{"International", "TradChinese M Font"}, Text("Courier New")},
        {{"International", "SimpChinese P Font"}, Text("Times New Roman")},
        {{"International", "SimpChinese M Font"}, Text("Courier New")},
        {{"Warnings", "Show Site Search"}, Number(1)},
        {{"Warnings", "Show Frame Rename"}, Number(1)},
    };
    const TStoredValues stored = ReadWithConfigParser();
    // This loop catches missing or differing values, and the next one catches any stored value the
    // list lacks, so the stored set must equal the list exactly.
    for (const auto& [key, value] : expected) {
        auto it = stored.find(key);
        if (it == stored.end())
            ADD_FAILURE() << "missing " << key.first << " / " << key.second;
        else
            EXPECT_EQ(it->second, value) << key.first << " / " << key.second;
    }
    for (const auto& [key, value] : stored)
        EXPECT_TRUE(expected.count(key)) << "unexpected " << key.first << " / " << key.second << " = " << value;
    // Nothing but the settings file is written into HOME.
    std::vector<std::string> written;
    // The stubs that SetUp wrote under bin are left out; any other file written into HOME would
    // show up here.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(fHome.Home()))
        if (entry.is_regular_file() && entry.path().parent_path() != fHome.Home() + "/bin")
            written.push_back(entry.path().string());
    EXPECT_EQ(written, std::vector<std::string>{SettingsFile()});
    EXPECT_EQ(SettingsFile(), fHome.SettingsFolder() + "/HKEY_CURRENT_USER.ini");
}

// A load that finds every value must leave the file alone, keeping both the same inode and the
// same text.
TEST_F(PreferenceStore, ASecondStartFindsEveryValueAndWritesNothing)
{
    LoadPreferences();
    struct stat before, after;
    ASSERT_EQ(stat(SettingsFile().c_str(), &before), 0);
    const std::string content = ScratchFolder::Contents(SettingsFile());
    LoadPreferences();
    ASSERT_EQ(stat(SettingsFile().c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);  // a save would have replaced the file
    EXPECT_EQ(ScratchFolder::Contents(SettingsFile()), content);
}

TEST_F(PreferenceStore, AValueDeletedByHandIsWrittenAgain)
{
    LoadPreferences();
    // Three values from three sections are removed, and the next load writes each back with its
    // default, the point with its biased default.
    EditValue("Show Toolbars", "");
    EditValue("Line Break", "");
    EditValue("eColorPanel.uy", "");
    ASSERT_FALSE(ReadWithConfigParser().count({"General", "Show Toolbars"}));
    LoadPreferences();
    const TStoredValues stored = ReadWithConfigParser();
    EXPECT_EQ(stored.at({"General", "Show Toolbars"}), Number(1));
    EXPECT_EQ(stored.at({"Page", "Line Break"}), Number(3));
    EXPECT_EQ(stored.at({"Other", "eColorPanel.uy"}), Biased(ExpectedPalettePlaces().panelY));
}

// Each hand edit reaches the record. The lower-case "remote browser" is still found, and the save
// keeps the name as it was written.
TEST_F(PreferenceStore, AValueEditedByHandIsHonoured)
{
    LoadPreferences();
    EditValue("Show Toolbars", "Show Toolbars = dword:00000000");
    // Written by hand without a kind: a text.
    EditValue("Remote Browser", "remote browser = /opt/browser/run");
    EditValue("Link Color", "Link Color = dword:0200ff00");
    EditValue("eAttributesInspector.ux", "eAttributesInspector.ux = " + Biased(-20));
    EditValue("Working Directory", "Working Directory = sz:" + fHome.Home());
    LoadPreferences();
    EXPECT_EQ(gPreferences.showToolbars, 0);
    EXPECT_STREQ(gPreferences.remoteBrowser, "/opt/browser/run");
    EXPECT_EQ(gPreferences.pageColors[1], TRGBColor(0, 255, 0));
    EXPECT_EQ(gPreferences.palettePlaces[0].x, -20);
    // The stored working directory is applied on load, so the process's working folder is now
    // HOME.
    char folder[PATH_MAX];
    EXPECT_EQ(std::string(getcwd(folder, sizeof folder)), fHome.Home());
    SavePreferences();
    const TStoredValues stored = ReadWithConfigParser();
    EXPECT_EQ(stored.at({"General", "Show Toolbars"}), Number(0));
    EXPECT_EQ(stored.at({"General", "remote browser"}), Text("/opt/browser/run"));
}

// Texts of about 3000 characters, one saved by the program and one written by hand, must read back
// whole, and the browser path must save again whole.
TEST_F(PreferenceStore, ALongTextSurvivesARestart)
{
    LoadPreferences();
    const std::string browser = "/opt/" + std::string(3000, 'b');
    gPreferences.remoteBrowser = browser.c_str();
    SavePreferences();
    // Written by hand too.
    const std::string image = "/srv/" + std::string(2995, 'i') + ".gif";
    EditValue("Background Image", "Background Image = sz:" + image);
    gPreferences.Reset();
    LoadPreferences();
    EXPECT_EQ(std::string(gPreferences.remoteBrowser), browser);
    ASSERT_NE(gPreferences.GetBackgroundImagePath(), nullptr);
    EXPECT_EQ(std::string(gPreferences.GetBackgroundImagePath()), image);
    SavePreferences();
    EXPECT_EQ(ReadWithConfigParser().at({"General", "Remote Browser"}), Text(browser));
}

// Six values of different kinds are made unreadable: bad dword text, a bad escape, a binary block
// where a colour belongs, text where a point belongs, a negative count and bad hex.
TEST_F(PreferenceStore, AValueThatCannotBeReadIsNotReplacedByTheDefault)
{
    LoadPreferences();
    const std::vector<std::pair<std::string, std::string>> unreadable = {
        {"Show Toolbars", "Show Toolbars = dword:yes"},
        {"Remote Browser", "Remote Browser = sz:bad\\qescape"},
        {"Text Color", "Text Color = hex:00,00"},
        {"ePasteboard.ux", "ePasteboard.ux = sz:left"},
        {"Number of Local Aliases", "Number of Local Aliases = dword:-3"},
        {"path.0", "path.0 = hex:zz"},
    };
    for (const auto& [name, line] : unreadable)
        EditValue(name, line);
    EditValue("Line Break", "");  // a missing value makes the load save everything
    LoadPreferences();
    // Each keeps its default for the run.
    EXPECT_EQ(gPreferences.showToolbars, 1);
    EXPECT_STREQ(gPreferences.remoteBrowser, "");
    EXPECT_EQ(gPreferences.pageColors[0], TRGBColor(0, 0, 0));
    ASSERT_EQ(gPreferences.switchToApps.size(), 1u);  // the readable pair, still its own name
    EXPECT_STREQ(gPreferences.switchToApps[0].name, "Firefox");
    std::string file = ScratchFolder::Contents(SettingsFile());
    // Even after the full save, each unreadable line is still in the file exactly as it was
    // written.
    for (const auto& [name, line] : unreadable)
        EXPECT_NE(file.find("\n" + line + "\n"), std::string::npos) << line;
    EXPECT_NE(file.find("\nLine Break = dword:00000003\n"), std::string::npos);

    // Once the user sets one, the new value replaces the stored text.
    gPreferences.showToolbars = 0;
    SavePreferences();
    file = ScratchFolder::Contents(SettingsFile());
    EXPECT_NE(file.find("\nShow Toolbars = dword:00000000\n"), std::string::npos);
    // Only the value the user set is replaced; the other unreadable texts stay.
    EXPECT_NE(file.find("\nText Color = hex:00,00\n"), std::string::npos);
}

// Three entries are set up: index 1 lacks a program and index 2 lacks a name. The load drops index
// 1, names index 2 after its file, and keeps index 0's hand-written name.
TEST_F(PreferenceStore, SwitchToNamesStayWithTheirPrograms)
{
    LoadPreferences();
    const std::string third = fHome.Home() + "/bin/third";
    ScratchFolder::Put(third, "#!/bin/sh\n");
    // Index 1 has a name but no program; index 2 a program but no name.
    EditValue("Number of Switch To Apps", "Number of Switch To Apps = dword:00000003");
    // Renaming path.1 to path.2 takes the program away from index 1 and gives one to index 2.
    EditValue("path.1", "path.2 = sz:" + third);
    EditValue("name.0", "name.0 = sz:Painter");
    EditValue("name.1", "name.1 = sz:Browser");
    LoadPreferences();
    ASSERT_EQ(gPreferences.switchToApps.size(), 2u);
    EXPECT_STREQ(gPreferences.switchToApps[0].path, Bin("gimp").c_str());
    EXPECT_STREQ(gPreferences.switchToApps[0].name, "Painter");
    EXPECT_STREQ(gPreferences.switchToApps[1].path, third.c_str());
    EXPECT_STREQ(gPreferences.switchToApps[1].name, "third");
    EXPECT_EQ(TPreferences::GetSwitchToAppNameCount(), TPreferences::GetSwitchToAppCount());

    // The save numbers the remaining pairs from 0 again, so path.2 is gone and the third program
    // becomes path.1.
    SavePreferences();
    const TStoredValues stored = ReadWithConfigParser();
    EXPECT_EQ(stored.at({"Switch To Apps", "Number of Switch To Apps"}), Number(2));
    EXPECT_EQ(stored.at({"Switch To Apps", "path.1"}), Text(third));
    EXPECT_EQ(stored.at({"Switch To Apps", "name.1"}), Text("third"));
    EXPECT_FALSE(stored.count({"Switch To Apps", "path.2"}));
}

// A listed program removed from disk leaves the list at the next load; here gimp goes and only
// Firefox remains.
TEST_F(PreferenceStore, AProgramThatIsGoneLeavesTheList)
{
    LoadPreferences();
    std::filesystem::remove(Bin("gimp"));
    LoadPreferences();
    ASSERT_EQ(gPreferences.switchToApps.size(), 1u);
    EXPECT_STREQ(gPreferences.switchToApps[0].name, "Firefox");
}

TEST_F(PreferenceStore, WithoutASettingsFolderNothingIsReadOrWritten)
{
    // With neither variable set there is no settings folder: the load leaves the record as it is,
    // and the save writes no file.
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("HOME");
    gPreferences.showToolbars = 7;
    LoadPreferences();
    SavePreferences();
    EXPECT_EQ(gPreferences.showToolbars, 7);
    EXPECT_FALSE(std::filesystem::exists(fHome.SettingsFolder()));
}
