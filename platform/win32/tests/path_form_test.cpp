/*
 * Tests GetFullPathName, which turns a name into an absolute path, folds ".", ".." and repeated
 * separators, and refuses a result that does not fit the buffer. It also checks root lengths, that
 * there are no network paths, and that name comparison is case-sensitive.
 */
#include "platform/win32/path_form.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

TEST(PathForm, FullPathsFoldDotsAndSeparators) {
    // A trailing separator is kept, ".." above the root stays at "/", and "/a/b/.." ends without a
    // separator.
    struct Case { const char* name; const char* full; } cases[] = {
        {"/home/a/./b/../c", "/home/a/c"},
        {"/home//a/", "/home/a/"},
        {"/..", "/"},
        {"/", "/"},
        {"/a/b/..", "/a"},
    };
    char out[PATH_MAX];
    for (const Case& c : cases) {
        EXPECT_TRUE(GetFullPathName(c.name, out, sizeof out)) << c.name;
        EXPECT_STREQ(out, c.full) << c.name;
    }
    char current[PATH_MAX];
    ASSERT_TRUE(getcwd(current, sizeof current));
    // A relative name is joined to the working directory.
    ASSERT_TRUE(GetFullPathName("x.htm", out, sizeof out));
    EXPECT_EQ(std::string(out), std::string(current) + "/x.htm");
}

TEST(PathForm, ATextThatDoesNotFitIsRefusedNotCut) {
    char out[8];
    // "/home/abc" needs 10 bytes with its terminator but only 8 are given, so the call fails and
    // leaves an empty text, not a cut one. "/home/a" needs exactly 8 and fits.
    EXPECT_FALSE(GetFullPathName("/home/abc", out, sizeof out));
    EXPECT_STREQ(out, "");
    EXPECT_TRUE(GetFullPathName("/home/a", out, sizeof out));
    EXPECT_FALSE(GetFullPathName("", out, sizeof out));
}

TEST(PathForm, RootsAndNames) {
    EXPECT_EQ(PathRootLength("/home"), 1);
    EXPECT_EQ(PathRootLength("home"), 0);
    EXPECT_EQ(GetNetworkServerName("//server/share/x"), "");
    EXPECT_FALSE(IsNetworkPath("//server/share"));
    EXPECT_NE(ComparePathNames("/home/A", "/home/a"), 0);
    EXPECT_EQ(ComparePathNames("/home/a", "/home/a"), 0);
}
