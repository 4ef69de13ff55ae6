/*
 * Tests the version functions on generated program files. A file built with a version block is
 * sized and read through GetFileVersionInfoSize and GetFileVersionInfo. Its strings and fixed
 * information are then asked of VerQueryValue. Files with no usable version resource must report
 * size 0.
 */
#include "platform/win32/version_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/pe_version_file.h"
#include "testing/scratch_folder.h"

namespace {

std::vector<unsigned char> ReadInfo(const std::string& path) {
    // Starts at 7 so the check below shows that the size call writes 0 into the handle rather than
    // leaving it alone.
    DWORD handle = 7;
    DWORD size = GetFileVersionInfoSize(path.c_str(), &handle);
    EXPECT_EQ(handle, 0u);
    std::vector<unsigned char> block(size);
    // With size 0 the block stays empty and no read is tried; the caller's
    // ASSERT_FALSE(block.empty()) then reports it.
    if (size) {
        EXPECT_TRUE(GetFileVersionInfo(path.c_str(), handle, size, block.data()));
    }
    return block;
}

}  // namespace

TEST(VersionInfo, StringsAndTheFixedInformationOfAProgramFile) {
    ScratchFolder folder;
    const uint16_t version[4] = {4, 2, 19, 7};
    std::string path = folder.Path("tool.exe");
    ScratchFolder::Put(
        path, ProgramWithVersion(
                  VersionBlock(version, "040904E4", {{"CompanyName", "Firm"}, {"FileVersion", "4.2.19.7"}})));
    std::vector<unsigned char> block = ReadInfo(path);
    ASSERT_FALSE(block.empty());

    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValue(block.data(), "\\StringFileInfo\\040904E4\\FileVersion", &value, &length));
    EXPECT_STREQ(static_cast<const char*>(value), "4.2.19.7");
    EXPECT_EQ(length, 9u);
    // The language and code page are written in lower case here, yet the table built as "040904E4"
    // must still be found.
    ASSERT_TRUE(VerQueryValue(block.data(), "\\StringFileInfo\\040904e4\\CompanyName", &value, &length));
    EXPECT_STREQ(static_cast<const char*>(value), "Firm");
    // Asked again after another query, the first value must come back unchanged.
    ASSERT_TRUE(VerQueryValue(block.data(), "\\StringFileInfo\\040904E4\\FileVersion", &value, &length));
    EXPECT_STREQ(static_cast<const char*>(value), "4.2.19.7");

    ASSERT_TRUE(VerQueryValue(block.data(), "\\", &value, &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    const VS_FIXEDFILEINFO* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00040002u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00130007u);

    // A name missing from the table, and a language and code page missing from the block, both
    // answer FALSE.
    EXPECT_FALSE(VerQueryValue(block.data(), "\\StringFileInfo\\040904E4\\ProductName", &value, &length));
    EXPECT_FALSE(VerQueryValue(block.data(), "\\StringFileInfo\\040704B0\\FileVersion", &value, &length));
}

TEST(VersionInfo, FilesWithoutAVersionResourceHaveNone) {
    ScratchFolder folder;
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"text.txt", "MZ but not a program at all, only some text of some length here."},
        {"cut.exe", ProgramWithVersion(VersionBlock(std::vector<uint16_t>{1, 0, 0, 0}.data(), "040904E4", {}))
                        .substr(0, 0x240)},
    };
    // The three cases are a zero-length file, a text file that begins with "MZ", and a real
    // version program cut to its first 0x240 bytes. Each must give 0, and a null handle pointer is
    // accepted.
    for (const Case& c : cases) {
        ScratchFolder::Put(folder.Path(c.name), c.bytes);
        EXPECT_EQ(GetFileVersionInfoSize(folder.Path(c.name).c_str(), nullptr), 0u) << c.name;
    }
    // The running test program itself is not in the portable executable format, so it has no
    // version resource.
    EXPECT_EQ(GetFileVersionInfoSize("/proc/self/exe", nullptr), 0u);
    EXPECT_EQ(GetFileVersionInfoSize(folder.Path("missing").c_str(), nullptr), 0u);
}
