/*
 * Tests TPathName: its parts, its refusal of paths that are too long, temporary names and renames,
 * folder creation, deleting only writable files, TSafeDir, true-case paths, shortening paths for
 * display and extension kinds. Each PathTest gets a fresh scratch folder. The delete test forks a
 * child that stops being root, so that file permissions apply to it.
 */
#include "editor/foundation/urls/path_name.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

#include "editor/foundation/urls/extension_kind.h"
#include "editor/foundation/urls/file_spec.h"
#include "editor/foundation/urls/safe_dir.h"
#include "editor/foundation/text/tests/script_stand_in.h"
#include "platform/win32/cstring.h"
#include "testing/scratch_folder.h"

namespace {

class PathTest : public testing::Test {
protected:
    std::string Path(const std::string& name) const { return temp.Path(name); }

    ScratchFolder temp;
    // Members are initialised in the order they are declared, so temp must be declared before
    // folder, which reads it.
    const std::string folder = temp.Path();
};

}  // namespace

TEST(PathName, PartsOfAPath) {
    TPathName path("/home/web/site.tar.gz");
    EXPECT_STREQ(path.GetDir(), "/home/web/");
    // Only the last dot splits the name: "site.tar.gz" gives the name "site.tar" and the extension
    // ".gz".
    EXPECT_STREQ(path.GetFileName(), "site.tar");
    EXPECT_STREQ(path.GetExtension(), ".gz");
    EXPECT_STREQ(path.GetFileTitle(), "site.tar.gz");
    EXPECT_STREQ(path.GetDrive(), "");
    EXPECT_STREQ(path.GetFullPath(), "/home/web/site.tar.gz");

    TPathName bare("README");
    EXPECT_STREQ(bare.GetDir(), "");
    EXPECT_STREQ(bare.GetExtension(), "");
    // The dot in the folder "a.b" is not an extension of the name "c".
    TPathName dottedFolder("/home/a.b/c");
    EXPECT_STREQ(dottedFolder.GetExtension(), "");
    EXPECT_STREQ(dottedFolder.GetFileName(), "c");
}

TEST(PathName, TooLongPathsAreRefusedNotCut) {
    // The path is one character longer than kMaxLength, so TPathName refuses it. TFileSpec accepts
    // the same path, but refuses the next one, which is MAX_PATH plus one characters long.
    std::string longPath = "/" + std::string(TPathName::kMaxLength, 'a');
    TPathName path(longPath.c_str());
    EXPECT_STREQ(path.GetPath(), "");
    TFileSpec spec(longPath.c_str());
    EXPECT_EQ(TFileSpec::Error(), 0);  // a full path up to the platform's limit is fine
    std::string tooLong = "/" + std::string(MAX_PATH, 'b');
    TFileSpec refused(tooLong.c_str());
    EXPECT_EQ(TFileSpec::Error(), -1);
    EXPECT_STREQ(refused.FullPath(), "");
    EXPECT_FALSE(refused.Exists());
    TFileSpec fine("/tmp");
    EXPECT_EQ(TFileSpec::Error(), 0);
    EXPECT_TRUE(fine.Exists());
}

TEST_F(PathTest, TempFileBesideTheTargetAndRename) {
    std::string target = Path("index.htm");
    std::ofstream(target) << "old";
    TPathName temp(target.c_str());
    ASSERT_TRUE(temp.MakeTempFileName("index", 0));
    std::string made = temp.GetPath();
    // Only three characters of the prefix are kept, so "index" gives names that begin "ind".
    EXPECT_EQ(made.rfind(folder + "/ind", 0), 0u) << made;
    EXPECT_EQ(made.substr(made.size() - 4), ".TMP");
    EXPECT_TRUE(PathExists(made.c_str()));

    TPathName second(target.c_str());
    ASSERT_TRUE(second.MakeTempFileName("index", 0));
    EXPECT_NE(std::string(second.GetPath()), made);

    TPathName sneaky(target.c_str());
    ASSERT_TRUE(sneaky.MakeTempFileName("../x", 0));
    // The first three characters of the prefix, "../", come out as ".._", and the temporary file
    // stays inside the scratch folder.
    EXPECT_EQ(std::string(sneaky.GetPath()).rfind(folder + "/.._", 0), 0u);

    // The rename replaces the existing "index.htm" in one step.
    EXPECT_TRUE(temp.RenamePath(target.c_str()));
    EXPECT_FALSE(PathExists(made.c_str()));
    EXPECT_TRUE(second.DeletePath());
    EXPECT_FALSE(PathExists(second.GetPath()));
}

TEST_F(PathTest, RenameAFolderGivenWithItsTrailingSeparator) {
    ASSERT_EQ(mkdir(Path("old").c_str(), 0700), 0);
    std::ofstream(Path("old/inside.htm")) << "x";
    // Both the old path and the new one end in a separator, and the folder is still renamed with
    // its content.
    TPathName old((Path("old") + "/").c_str());
    EXPECT_TRUE(old.RenamePath((Path("new") + "/").c_str()));
    EXPECT_FALSE(PathExists(Path("old").c_str()));
    EXPECT_TRUE(PathExists(Path("new/inside.htm").c_str()));
}

TEST_F(PathTest, DoubleBytePrefixBecomesTMP) {
    // The script setting is shared by the whole process, so the test sets Roman back at its end.
    // Under the Japanese script this prefix is expected to be replaced by "TMP".
    ScriptStandIn().SetLanguageScript(kJapaneseScript);
    TPathName temp(Path("x.htm").c_str());
    ASSERT_TRUE(temp.MakeTempFileName("\x93\xfa\x96\x7b", 0));
    EXPECT_EQ(std::string(temp.GetFileTitle()).substr(0, 3), "TMP");
    ScriptStandIn().SetLanguageScript(kRomanScript);
}

TEST_F(PathTest, FoldersAreCreatedFromTheRootDown) {
    std::string deep = Path("a/b/c");
    EXPECT_EQ(CreateDirectoryPath(deep.c_str()), 1);
    struct stat info;
    EXPECT_EQ(stat(deep.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // An empty path answers 1. A regular file in the middle of the path answers 0, because no
    // folder can be made there.
    EXPECT_EQ(CreateDirectoryPath(""), 1);
    std::ofstream(Path("file")) << "x";
    EXPECT_EQ(CreateDirectoryPath(Path("file/sub").c_str()), 0);

    // "a" holds "b", so it is not empty. The deepest folder, just made, is empty.
    EXPECT_FALSE(IsFolderEmpty(CString(Path("a").c_str())));
    EXPECT_TRUE(IsFolderEmpty(CString(deep.c_str())));
}

// Root may write any file, so the rule is checked by an ordinary user: a child process, which as
// root (the user of CI) first becomes nobody, the owner of the scratch folder and its files. The
// folder lets that user remove either file; only the rule keeps the read-only one.
TEST_F(PathTest, DeleteOnlyWritableFiles) {
    // Each failure sets its own bit, and together they sum to at most 15. 64 and 65 can therefore
    // never be confused with a combination of results.
    enum { kLockedDeleted = 1, kLockedAnswered = 2, kOpenKept = 4, kOpenAnswered = 8, kNoUser = 64, kNoPath = 65 };
    constexpr uid_t kNobody = 65534;
    const std::string locked = Path("locked"), open = Path("open");
    std::ofstream(locked) << "x";
    std::ofstream(open) << "x";
    ASSERT_EQ(chmod(locked.c_str(), 0400), 0);
    const bool root = geteuid() == 0;
    if (root) {
        // The scratch folder and both files are given to the user the child becomes. That user
        // then owns them, and only the permission rule can keep the read-only file.
        for (const std::string& path : {folder, locked, open})
            ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0) << path;
    }
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Groups and the group id are dropped before the user id, because after setuid the process
        // may no longer change them.
        if (root && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
            _exit(kNoUser);
        // The folder must be reachable and writable by the child, or the results below would say
        // nothing about the rule.
        if (access(folder.c_str(), W_OK | X_OK) != 0)
            _exit(kNoPath);
        int result = 0;
        if (DeleteFileIfWritable(locked.c_str()) != 0)
            result |= kLockedAnswered;
        if (!PathExists(locked.c_str()))
            result |= kLockedDeleted;
        if (DeleteFileIfWritable(open.c_str()) != 1)
            result |= kOpenAnswered;
        if (PathExists(open.c_str()))
            result |= kOpenKept;
        // _exit skips destructors and exit handlers, so the child does not remove the scratch
        // folder that the parent still uses.
        _exit(result);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    const int result = WEXITSTATUS(status);
    ASSERT_NE(result, kNoUser) << "could not become uid " << kNobody;
    ASSERT_NE(result, kNoPath) << "uid " << kNobody << " cannot reach " << folder
                               << ": every folder above it must be searchable by all";
    EXPECT_FALSE(result & kLockedAnswered) << "deleting the read-only file answered success";
    EXPECT_FALSE(result & kLockedDeleted) << "the read-only file was deleted";
    EXPECT_FALSE(result & kOpenAnswered) << "deleting the writable file answered failure";
    EXPECT_FALSE(result & kOpenKept) << "the writable file was kept";
    // An empty path and a path that does not exist both answer 0.
    EXPECT_EQ(DeleteFileIfWritable(""), 0);
    EXPECT_EQ(DeleteFileIfWritable(Path("none").c_str()), 0);
}

TEST_F(PathTest, SafeDirBringsTheFolderBack) {
    char before[MAX_PATH];
    ASSERT_TRUE(getcwd(before, sizeof before));
    {
        TSafeDir inside(folder.c_str());
        char now[MAX_PATH];
        ASSERT_TRUE(getcwd(now, sizeof now));
        char real[MAX_PATH];
        // realpath is used because getcwd reports the resolved folder, while the scratch folder's
        // path may pass through a link.
        ASSERT_TRUE(realpath(folder.c_str(), real));
        EXPECT_STREQ(now, real);
    }
    char after[MAX_PATH];
    ASSERT_TRUE(getcwd(after, sizeof after));
    EXPECT_STREQ(after, before);
}

TEST(PathName, TrueCaseKeepsTheNamesGiven) {
    char* path = GetTrueCasePath("/tmp/../tmp/NoSuchName");
    ASSERT_NE(path, nullptr);
    // ".." is resolved, and a name that does not exist is kept in the case given.
    EXPECT_STREQ(path, "/tmp/NoSuchName");
    delete[] path;
    EXPECT_EQ(GetTrueCasePath(""), nullptr);
}

TEST(PathName, EllipsizeDropsFoldersThenCutsTheName) {
    // One unit per character.
    auto measure = [](const char* text) { return static_cast<int>(std::strlen(text)); };
    // One unit per character: "/.../site/pages/index.htm" is 5+5+6+9 = 25, "/.../index.htm" is 14
    // and "/.../i...htm" is 12. At width 3 nothing fits, so the path is left as it is.
    struct Case { const char* path; int width; const char* shown; } cases[] = {
        {"/home/user/site/pages/index.htm", 40, "/home/user/site/pages/index.htm"},
        {"/home/user/site/pages/index.htm", 25, "/.../site/pages/index.htm"},
        {"/home/user/site/pages/index.htm", 14, "/.../index.htm"},
        {"/home/user/site/pages/index.htm", 12, "/.../i...htm"},
        {"/a/b/c.htm", 3, "/a/b/c.htm"},  // nothing shorter fits in the caller's text
    };
    for (const auto& c : cases) {
        // The buffer is larger than every case, since EllipsizePath works in place.
        char path[64];
        std::strcpy(path, c.path);
        EllipsizePath(path, measure, c.width);
        EXPECT_STREQ(path, c.shown) << c.width;
    }
}

TEST(ExtensionKind, RegisteredKindsIgnoreCase) {
    // The kinds are registered before the lookups. Upper and lower case are matched alike, both
    // for a bare extension and through TPathName.
    InitExtensionKinds();
    EXPECT_EQ(GetExtensionKind(".gif"), kExtensionImage);
    EXPECT_EQ(GetExtensionKind(".Html"), kExtensionPage);
    EXPECT_EQ(GetExtensionKind(".TXT"), kExtensionText);
    EXPECT_EQ(GetExtensionKind(".doc"), -1);
    TPathName page("/home/x/INDEX.HTM");
    EXPECT_EQ(page.GetExtensionKind(), kExtensionPage);
}
