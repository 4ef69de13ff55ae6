/*
 * Checks CVersionInfo on files built with a version resource: strings come from the US English
 * block only, and the fixed information carries the version numbers.
 */
#include "editor/foundation/services/version_info.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/win32/version_info.h"
#include "testing/pe_version_file.h"
#include "testing/scratch_folder.h"

TEST(CVersionInfo, USEnglishStringsAndTheFixedInformation) {
    ScratchFolder folder;
    const uint16_t version[4] = {3, 1, 0, 9};
    std::string path = folder.Path("viewer.dll");
    // A file whose version resource has one string table, under the key "040904E4", holding a
    // product name.
    ScratchFolder::Put(path,
                       ProgramWithVersion(VersionBlock(version, "040904E4", {{"ProductName", "Viewer"}})));
    CVersionInfo info(path.c_str());
    ASSERT_TRUE(info.HasInfo());
    CString out("unchanged");
    EXPECT_EQ(info.GetString("ProductName", out), 1);
    EXPECT_EQ(std::string(out), "Viewer");
    out = "unchanged";
    // A missing name gives 0 and leaves the output as it was.
    EXPECT_EQ(info.GetString("FileDescription", out), 0);
    EXPECT_EQ(std::string(out), "unchanged");
    VS_FIXEDFILEINFO* fixed = nullptr;
    ASSERT_EQ(info.GetFixedInfo(&fixed), 1);
    // The four parts pack two to a word: 3 and 1 make 0x00030001, and 0 and 9 make 0x00000009.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00030001u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000009u);
}

TEST(CVersionInfo, StringsOfAnotherLanguageAreNotTheOnesAskedFor) {
    ScratchFolder folder;
    const uint16_t version[4] = {1, 0, 0, 0};
    std::string path = folder.Path("german.dll");
    ScratchFolder::Put(
        path, ProgramWithVersion(VersionBlock(version, "040704B0", {{"ProductName", "Betrachter"}})));
    CVersionInfo info(path.c_str());
    CString out("unchanged");
    // A table under another language key is not read, so the name is not found.
    EXPECT_EQ(info.GetString("ProductName", out), 0);
    EXPECT_EQ(std::string(out), "unchanged");

    // For a missing file there is no information, and each getter returns 0.
    CVersionInfo none(folder.Path("missing.dll").c_str());
    EXPECT_FALSE(none.HasInfo());
    VS_FIXEDFILEINFO* fixed = nullptr;
    EXPECT_EQ(none.GetFixedInfo(&fixed), 0);
    EXPECT_EQ(none.GetString("ProductName", out), 0);
}
