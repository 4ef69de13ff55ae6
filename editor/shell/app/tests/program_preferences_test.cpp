// The program keeps its preferences across runs: a start and an end with a fresh home write every
// section, as Python's configparser reads the file; a value deleted by hand is written again at
// the next end, one edited by hand is what the next run keeps, and a long text survives.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "editor/shell/app/tests/program_under_test.h"
#include "editor/shell/prefs/preference_store.h"

namespace {

// One run off screen, ended as a session ends it; whether it ended with status 0.
bool RunOnce(const ScratchFolder& home) {
    std::string out = Capture(RunOffScreenAndEnd(home, Program()));
    return out.find("status=0") != std::string::npos;
}

// section -> name -> stored text, as configparser reads the settings file.
std::map<std::string, std::map<std::string, std::string>> ReadSettings(const std::string& path) {
    std::map<std::string, std::map<std::string, std::string>> values;
    int status = 0;
    std::string dump = Capture("python3 editor/shell/prefs/tests/dump_settings.py " + Quote(path), &status);
    EXPECT_EQ(status, 0) << dump;
    std::istringstream lines(dump);
    for (std::string line; std::getline(lines, line);) {
        size_t first = line.find('\t'), second = line.find('\t', first + 1);
        if (first != std::string::npos && second != std::string::npos)
            values[line.substr(0, first)][line.substr(first + 1, second - first - 1)] = line.substr(second + 1);
    }
    return values;
}

std::string Settings(const ScratchFolder& home) { return home.Path("config/tessary/HKEY_CURRENT_USER.ini"); }

std::string Section(const char* name) { return std::string("Software\\Tessary\\Tessary\\") + name; }

void ReplaceInFile(const std::string& path, const std::regex& pattern, const std::string& with) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::ofstream(path) << std::regex_replace(text.str(), pattern, with);
}

TEST(ProgramPreferences, AFreshStartAndEndWritesEverySection) {
    ScratchFolder home;
    ASSERT_TRUE(RunOnce(home));
    auto values = ReadSettings(Settings(home));
    for (const char* section : {kGeneralSection, kPageSection, kResourcesSection, kServerSection, kHTMLSection,
                                kSwitchToSection, kActiveContentSection, kOtherSection, kInternationalSection,
                                kWarningsSection})
        EXPECT_FALSE(values[Section(section)].empty()) << section;
}

TEST(ProgramPreferences, ValuesDeletedOrEditedByHandAreRewrittenOrKept) {
    ScratchFolder home;
    ASSERT_TRUE(RunOnce(home));
    std::string path = Settings(home);
    ASSERT_EQ(ReadSettings(path)[Section(kPageSection)].count("File Suffix"), 1u);
    // Deleted by hand: the next end writes it again with its default.
    ReplaceInFile(path, std::regex("\\nFile Suffix = [^\\n]*"), "");
    ASSERT_EQ(ReadSettings(path)[Section(kPageSection)].count("File Suffix"), 0u);
    // Edited by hand: a long remote browser and another line break; the next run keeps them.
    std::string longText = "/opt/" + std::string(3000, 'b');
    ReplaceInFile(path, std::regex("\\nRemote Browser = [^\\n]*"), "\nRemote Browser = sz:" + longText);
    ReplaceInFile(path, std::regex("\\nLine Break = [^\\n]*"), "\nLine Break = dword:00000002");
    ASSERT_TRUE(RunOnce(home));
    auto values = ReadSettings(path);
    EXPECT_EQ(values[Section(kPageSection)].count("File Suffix"), 1u);
    EXPECT_EQ(values[Section(kGeneralSection)]["Remote Browser"], "sz:" + longText);
    EXPECT_EQ(values[Section(kPageSection)]["Line Break"], "dword:00000002");
}

}  // namespace
