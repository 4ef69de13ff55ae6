/*
 * Checks GWinUtil's process helpers: memory blocks and duplicated strings, fixed resource figures,
 * and a save and restore of the working directory that restores only once.
 */
#include "editor/foundation/services/process_helpers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "testing/scratch_folder.h"

namespace {

std::string Current() { return std::filesystem::current_path().string(); }
std::string Canonical(const std::string& path) { return std::filesystem::canonical(path).string(); }

}  // namespace

TEST(ProcessHelpers, BlocksAreZeroFilled) {
    GWinUtil::Init();
    EXPECT_GT(GWinUtil::GetMajorVersion(), 0);
    // Alloc gives a zero-filled block; Free releases it, as it does StrDup's copy.
    unsigned char* block = static_cast<unsigned char*>(GWinUtil::Alloc(64));
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(block[i], 0);
    GWinUtil::Free(block);
    char* copy = GWinUtil::StrDup("text");
    EXPECT_STREQ(copy, "text");
    GWinUtil::Free(copy);
}

TEST(ProcessHelpers, ResourcesAreNeverShort) {
    // Both resource figures read 100.
    EXPECT_EQ(GWinUtil::GetFreeUserResources(), 100);
    EXPECT_EQ(GWinUtil::GetFreeGDIResources(), 100);
}

TEST(ProcessHelpers, TheSavedDirectoryComesBackOnce) {
    std::string start = Current();
    ScratchFolder a, b;
    ASSERT_EQ(chdir(a.Path().c_str()), 0);
    GWinUtil::SaveCurrentDirectory();
    ASSERT_EQ(chdir(b.Path().c_str()), 0);
    GWinUtil::RestoreCurrentDirectory();
    // getcwd gives the resolved path, so the scratch path is canonicalised before comparing.
    EXPECT_EQ(Current(), Canonical(a.Path()));
    // A second restore without a new save leaves the directory where chdir put it.
    ASSERT_EQ(chdir(b.Path().c_str()), 0);
    GWinUtil::RestoreCurrentDirectory();
    EXPECT_EQ(Current(), Canonical(b.Path()));
    // The working directory is process-wide, so it is put back for later tests.
    ASSERT_EQ(chdir(start.c_str()), 0);
}
