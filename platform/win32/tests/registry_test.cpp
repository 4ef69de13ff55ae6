/*
 * Tests the registry emulation, which keeps the HKEY_CURRENT_USER hive as a text file in the
 * settings folder of a ScopedConfigHome made for each test. Values are written with RegSetValueEx,
 * read back with RegQueryValueEx, and often checked in the file text as well. Several tests edit
 * that text by hand, write it back and reopen the key, so the emulation must read the file again.
 * The helpers use EXPECT rather than ASSERT, so a failed create or open is reported and the test
 * goes on with a null key.
 */
#include "platform/win32/registry.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/config_home.h"

namespace {

HKEY Create(const char* path)
{
    HKEY key = nullptr;
    // Opens the key if it exists or creates it, along with any missing keys above it, with full
    // access.
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, "REG_SZ", REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                             nullptr, &key, nullptr),
              ERROR_SUCCESS);
    return key;
}

void SetText(HKEY key, const char* name, const std::string& text)
{
    // The size counts the terminating NUL, and the value reads back with that NUL included.
    EXPECT_EQ(RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                            DWORD(text.size() + 1)),
              ERROR_SUCCESS);
}

void SetNumber(HKEY key, const char* name, DWORD value)
{
    // A DWORD is stored as its 4 bytes in memory order; readers copy them back with memcpy.
    EXPECT_EQ(RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4), ERROR_SUCCESS);
}

// The value's kind and bytes, read the way callers do: the size first, then the data.
LONG Query(HKEY key, const char* name, DWORD& type, std::string& bytes)
{
    DWORD size = 0;
    // The first call passes no buffer and only learns the size and kind.
    LONG result = RegQueryValueEx(key, name, nullptr, &type, nullptr, &size);
    if (result != ERROR_SUCCESS)
        return result;
    bytes.assign(size, '\0');
    result = RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(bytes.data()), &size);
    // Trims the text if the second call reports fewer bytes than the first.
    bytes.resize(size);
    return result;
}

HKEY Open(const char* path)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    return key;
}

std::string HiveFile() { return AfxGetHiveFilePath(HKEY_CURRENT_USER).GetString(); }

// The text of a hive file holding the one number in "General", for a test to edit by hand.
std::string HiveWithNumber(const char* name, DWORD value)
{
    // Writes one value so the hive file exists with a known line that a test can find and replace.
    HKEY key = Create("Software\\Tessary\\General");
    SetNumber(key, name, value);
    RegCloseKey(key);
    return ScratchFolder::Contents(HiveFile());
}

}  // namespace

TEST(Registry, KindsReadBackAsWritten)
{
    ScopedConfigHome home;
    HKEY key = Create("Software\\Tessary\\General");
    SetText(key, "Remote Browser", "/usr/bin/firefox --new-window");
    // The top bit is set, to show that the full unsigned 32-bit range survives the file.
    SetNumber(key, "Show Toolbars", 0x80000001u);
    // Includes 0x00, 0xFE and 0xFF, so binary data must pass through the text file unchanged.
    const BYTE block[5] = {0, 1, 0xFE, 0xFF, 44};
    ASSERT_EQ(RegSetValueEx(key, "Placement", 0, REG_BINARY, block, 5), ERROR_SUCCESS);
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);

    EXPECT_EQ(HiveFile(), home.SettingsFolder() + "/HKEY_CURRENT_USER.ini");
    EXPECT_TRUE(std::filesystem::exists(HiveFile()));
    key = Open("Software\\Tessary\\General");
    DWORD type = 0;
    std::string bytes;
    ASSERT_EQ(Query(key, "Remote Browser", type, bytes), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(bytes, std::string("/usr/bin/firefox --new-window") + '\0');
    ASSERT_EQ(Query(key, "Show Toolbars", type, bytes), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    DWORD number = 0;
    std::memcpy(&number, bytes.data(), 4);
    EXPECT_EQ(number, 0x80000001u);
    ASSERT_EQ(Query(key, "Placement", type, bytes), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(bytes, std::string(reinterpret_cast<const char*>(block), 5));
    RegCloseKey(key);
}

TEST(Registry, NamesCompareWithoutCaseAndKeepTheirFirstCase)
{
    ScopedConfigHome home;
    HKEY key = Create("Software\\Tessary\\General");
    SetNumber(key, "Use IE For Preview Mode", 1);
    SetNumber(key, "use ie for preview mode", 0);
    RegCloseKey(key);
    key = Open("SOFTWARE\\tessary\\general");
    DWORD type;
    std::string bytes;
    ASSERT_EQ(Query(key, "Use IE for Preview Mode", type, bytes), ERROR_SUCCESS);
    EXPECT_EQ(bytes, std::string(4, '\0'));
    RegCloseKey(key);
    const std::string file = ScratchFolder::Contents(HiveFile());
    EXPECT_NE(file.find("Use IE For Preview Mode = dword:00000000"), std::string::npos) << file;
    EXPECT_EQ(file.find("use ie"), std::string::npos) << file;
}

TEST(Registry, LongTextsReadWhole)
{
    ScopedConfigHome home;
    const std::string text(3000, 'w');
    HKEY key = Create("Software\\Tessary\\Other");
    SetText(key, "Working Directory", text);
    RegCloseKey(key);
    key = Open("Software\\Tessary\\Other");
    char small[2048];
    DWORD size = sizeof small, type;
    // A 2048-byte buffer is too small for 3000 characters plus the NUL, so the call gives
    // ERROR_MORE_DATA and sets size to the 3001 bytes needed.
    EXPECT_EQ(RegQueryValueEx(key, "Working Directory", nullptr, &type, reinterpret_cast<BYTE*>(small), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, 3001u);
    std::string bytes;
    ASSERT_EQ(Query(key, "Working Directory", type, bytes), ERROR_SUCCESS);
    EXPECT_EQ(bytes, text + '\0');
    RegCloseKey(key);
}

TEST(Registry, TextsKeepEveryCharacterThroughTheFile)
{
    ScopedConfigHome home;
    // Each text holds something the file format uses or that could be mistaken for it: separators,
    // comment marks, backslashes, control characters, kind prefixes, a section header, spaces at
    // the ends, and the empty text. Each must read back exactly.
    const std::vector<std::string> texts = {" lead and trail ", "a = b : c ; d # e", "back\\slash",
                                            "line\nfeed\ttab\rreturn", "sz:looks like a kind",
                                            "dword:00000001", "[section]", "", "\x7f\x01"};
    HKEY key = Create("Software\\Tessary\\Texts");
    for (size_t i = 0; i < texts.size(); ++i)
        SetText(key, ("t" + std::to_string(i)).c_str(), texts[i]);
    RegCloseKey(key);
    key = Open("Software\\Tessary\\Texts");
    for (size_t i = 0; i < texts.size(); ++i) {
        DWORD type;
        std::string bytes;
        ASSERT_EQ(Query(key, ("t" + std::to_string(i)).c_str(), type, bytes), ERROR_SUCCESS) << i;
        EXPECT_EQ(type, REG_SZ);
        EXPECT_EQ(bytes, texts[i] + '\0') << i;
    }
    RegCloseKey(key);
}

TEST(Registry, NamesThatMarkTheFileStayNames)
{
    ScopedConfigHome home;
    // Each name likewise holds file syntax, spaces at the ends, or is empty, and must still find
    // its own value.
    const std::vector<std::string> names = {"a=b", "x:y", "[k]", ";c", "#h", " pad ", "100%", "@", ""};
    HKEY key = Create("Software\\Tessary\\Names");
    for (size_t i = 0; i < names.size(); ++i)
        SetNumber(key, names[i].c_str(), DWORD(i));
    RegCloseKey(key);
    key = Open("Software\\Tessary\\Names");
    for (size_t i = 0; i < names.size(); ++i) {
        DWORD type;
        std::string bytes;
        ASSERT_EQ(Query(key, names[i].c_str(), type, bytes), ERROR_SUCCESS) << names[i];
        DWORD number;
        std::memcpy(&number, bytes.data(), 4);
        EXPECT_EQ(number, DWORD(i)) << names[i];
    }
    RegCloseKey(key);
}

TEST(Registry, AHandEditedFileIsReadAgain)
{
    ScopedConfigHome home;
    std::string file = HiveWithNumber("Show Toolbars", 1);
    const std::string from = "Show Toolbars = dword:00000001";
    ASSERT_NE(file.find(from), std::string::npos);
    // The replacement line uses a lower-case name and the short form "dword:0", and adds a value
    // with no kind prefix. The reads show that the name still matches, that a single digit is
    // accepted, and that a bare value is read as REG_SZ.
    file.replace(file.find(from), from.size(), "show toolbars = dword:0\nRemote Browser = /opt/browser");
    ScratchFolder::Put(HiveFile(), file);

    HKEY key = Open("Software\\Tessary\\General");
    DWORD type;
    std::string bytes;
    ASSERT_EQ(Query(key, "Show Toolbars", type, bytes), ERROR_SUCCESS);
    EXPECT_EQ(bytes, std::string(4, '\0'));
    ASSERT_EQ(Query(key, "Remote Browser", type, bytes), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(bytes, std::string("/opt/browser") + '\0');
    RegCloseKey(key);
}

TEST(Registry, AValueThatIsNoValueIsReportedAndKeptAsStored)
{
    ScopedConfigHome home;
    std::string file = HiveWithNumber("Other", 1);
    // Malformed numbers, byte lists and escapes, including nine hex digits, which are too many for
    // a DWORD.
    const std::vector<std::string> broken = {"dword:xyz", "dword:", "dword:123456789", "hex:0g", "hex:01,",
                                             "sz:bad\\escape", "sz:trailing\\", "sz:\\x00"};
    for (size_t i = 0; i < broken.size(); ++i)
        file += "b" + std::to_string(i) + " = " + broken[i] + "\n";
    ScratchFolder::Put(HiveFile(), file);

    HKEY key = Open("Software\\Tessary\\General");
    for (size_t i = 0; i < broken.size(); ++i) {
        DWORD type;
        std::string bytes;
        EXPECT_EQ(Query(key, ("b" + std::to_string(i)).c_str(), type, bytes), ERROR_INVALID_DATA) << broken[i];
    }
    // The broken lines must survive the rewrite word for word, so a value that cannot be read is
    // still kept.
    SetNumber(key, "Other", 2);  // a change makes the whole file be written again
    RegCloseKey(key);
    file = ScratchFolder::Contents(HiveFile());
    for (size_t i = 0; i < broken.size(); ++i)
        EXPECT_NE(file.find("b" + std::to_string(i) + " = " + broken[i] + "\n"), std::string::npos) << file;
}

TEST(Registry, MissingKeysAndValuesAreNotFound)
{
    ScopedConfigHome home;
    HKEY key = nullptr;
    // Nothing has been created yet in this fresh config home, so opening fails with
    // ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Tessary\\General", 0, KEY_ALL_ACCESS, &key),
              ERROR_FILE_NOT_FOUND);
    key = Create("Software\\Tessary\\General");
    DWORD type;
    std::string bytes;
    EXPECT_EQ(Query(key, "Nothing", type, bytes), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
    // A key above a key that exists exists too.
    key = Open("Software\\Tessary");
    RegCloseKey(key);
}

TEST(Registry, DeletingAKeyDeletesTheKeysBelowIt)
{
    ScopedConfigHome home;
    RegCloseKey(Create("Software\\Tessary\\Switch To Apps"));
    HKEY below = Create("Software\\Tessary\\Switch To Apps\\More");
    SetNumber(below, "n", 1);
    RegCloseKey(below);
    RegCloseKey(Create("Software\\Tessary\\Switch To Apps Too"));
    HKEY root = Open("Software\\Tessary");
    // The name is given in another case. The key and the key below it are removed, but "Switch To
    // Apps Too", which only starts with the same text, stays.
    EXPECT_EQ(RegDeleteKey(root, "switch to apps"), ERROR_SUCCESS);
    RegCloseKey(root);
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Tessary\\Switch To Apps\\More", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    RegCloseKey(Open("Software\\Tessary\\Switch To Apps Too"));
}

TEST(Registry, FilesAreTheUsersOwn)
{
    ScopedConfigHome home;
    RegCloseKey(Create("Software\\Tessary\\General"));
    struct stat st;
    ASSERT_EQ(stat(HiveFile().c_str(), &st), 0);
    // Masking with 077 checks that neither group nor others have any access to the file or the
    // folder.
    EXPECT_EQ(st.st_mode & 077, 0u);
    ASSERT_EQ(stat(home.SettingsFolder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
    // Nothing lands beside the settings folder.
    std::vector<std::string> found;
    // The hive file must be the only regular file anywhere under the home folder.
    for (auto& entry : std::filesystem::recursive_directory_iterator(home.Home()))
        if (entry.is_regular_file())
            found.push_back(entry.path().string());
    EXPECT_EQ(found, std::vector<std::string>{HiveFile()});
}

TEST(Registry, ABrokenKeyLineByHandLosesNoValue)
{
    ScopedConfigHome home;
    std::string file = HiveWithNumber("Show Toolbars", 1);
    // Appends a section line with no closing bracket and an empty "[]" line, each followed by a
    // value. All three values must still be found in General, so the broken lines do not start a
    // new key.
    file += "[Software\\Tessary\\General\nOther = dword:00000002\n[]\nThird = dword:00000003\n";
    ScratchFolder::Put(HiveFile(), file);
    HKEY key = Open("Software\\Tessary\\General");
    for (const char* name : {"Show Toolbars", "Other", "Third"}) {
        DWORD type;
        std::string bytes;
        EXPECT_EQ(Query(key, name, type, bytes), ERROR_SUCCESS) << name;
    }
    RegCloseKey(key);
}
