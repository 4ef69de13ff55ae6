#include "site/Kernel/file_replace.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <random>
#include <string>
#include <vector>

#include "editor/embedding/components/component.h"
#include "platform/win32/resources.h"
#include "site/Kernel/progress.h"
#include "site/Kernel/tests/editor_host.h"
#include "testing/scratch_folder.h"
#include "testing/thrown_code.h"

namespace {

std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (struct dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.')
                names.push_back(entry->d_name);
        closedir(dir);
    }
    return names;
}

void WriteText(TOutputStream& out, const std::string& text) { out.Write(text.data(), static_cast<int>(text.size())); }

// A small file system of the test's own when the test may mount one (as root), else none.
class SmallFileSystem {
public:
    explicit SmallFileSystem(const std::string& folder) : fFolder(folder) {
        fMounted = geteuid() == 0 && mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") == 0;
    }
    ~SmallFileSystem() {
        if (fMounted)
            umount2(fFolder.c_str(), MNT_DETACH);
    }
    bool Mounted() const { return fMounted; }
    bool MakeReadOnly() {
        return mount(nullptr, fFolder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, "size=64k") == 0;
    }

private:
    std::string fFolder;
    bool fMounted;
};

class FileReplaceTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(mkdir(folder.c_str(), 0755), 0); }

    ScratchFolder scratch;
    const std::string folder = scratch.Path("site");
    const std::string page = folder + "/page.html";
};

}  // namespace

TEST_F(FileReplaceTest, ARewriteReplacesInOneStepKeepingPermissions) {
    ScratchFolder::Put(page, "old");
    chmod(page.c_str(), 0640);
    RewriteFile(page.c_str(), [](TOutputStream& out) { WriteText(out, "new text"); });
    EXPECT_EQ(ScratchFolder::Contents(page), "new text");
    struct stat info;
    ASSERT_EQ(stat(page.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"page.html"});
}

TEST_F(FileReplaceTest, TemporaryNamesAreExclusiveAndReplaceFileTakesThem) {
    ScratchFolder::Put(page, "old");
    std::string first = MakeTempName(page.c_str());
    std::string second = MakeTempName(page.c_str());
    EXPECT_NE(first, second);
    EXPECT_EQ(first.rfind(folder + "/vql", 0), 0u);
    EXPECT_TRUE(ExistsOnDisk(first.c_str()) && ExistsOnDisk(second.c_str()));
    ScratchFolder::Put(first, "new");
    ReplaceFile(page.c_str(), first.c_str());
    EXPECT_EQ(ScratchFolder::Contents(page), "new");
    // A replacement that cannot happen (a folder in the way) leaves everything and the name.
    std::string blocker = folder + "/blocker";
    ASSERT_EQ(mkdir(blocker.c_str(), 0755), 0);
    ScratchFolder::Put(blocker + "/inside", "x");
    EXPECT_EQ(ThrownCode([&] { ReplaceFile(blocker.c_str(), second.c_str()); }), EISDIR);
    EXPECT_FALSE(ExistsOnDisk(second.c_str()));
    EXPECT_EQ(ScratchFolder::Contents(blocker + "/inside"), "x");
}

TEST_F(FileReplaceTest, AFailedWriterOrACodeItThrowsLeavesTheOldFile) {
    ScratchFolder::Put(page, "old");
    EXPECT_EQ(ThrownCode([&] {
        RewriteFile(page.c_str(), [](TOutputStream& out) {
            WriteText(out, "part");
            out.SetState(kStreamError);
        });
    }), EIO);
    EXPECT_EQ(ThrownCode([&] {
        RewriteFile(page.c_str(), [](TOutputStream& out) {
            WriteText(out, "part");
            throw 2L;
        });
    }), 2);
    EXPECT_EQ(ScratchFolder::Contents(page), "old");
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"page.html"});
}

TEST_F(FileReplaceTest, AFullFileSystemLeavesTheOldFile) {
    SmallFileSystem small(folder);
    ScratchFolder::Put(page, "old");
    std::string big(256 * 1024, 'x');
    struct rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    if (!small.Mounted()) {
        // Without a file system of its own the test makes this process's file size limit the
        // full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limited = saved;
        limited.rlim_cur = 64 * 1024;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    }
    long code = ThrownCode([&] { RewriteFile(page.c_str(), [&](TOutputStream& out) { WriteText(out, big); }); });
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(code, small.Mounted() ? ENOSPC : EFBIG);
    EXPECT_EQ(ScratchFolder::Contents(page), "old");
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"page.html"});
}

TEST_F(FileReplaceTest, AReadOnlyFolderLeavesTheOldFile) {
    SmallFileSystem small(folder);
    ScratchFolder::Put(page, "old");
    if (small.Mounted())
        ASSERT_TRUE(small.MakeReadOnly());
    else
        ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    long code = ThrownCode([&] { RewriteFile(page.c_str(), [](TOutputStream& out) { WriteText(out, "new"); }); });
    EXPECT_EQ(code, small.Mounted() ? EROFS : EACCES);
    EXPECT_EQ(ScratchFolder::Contents(page), "old");
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"page.html"});
    EXPECT_EQ(MakeTempName(page.c_str()), nullptr);
    chmod(folder.c_str(), 0755);
}

TEST_F(FileReplaceTest, AKillWhileWritingLeavesTheOldFileAndNoTemporaryFile) {
    ScratchFolder::Put(page, "old");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    if (child == 0) {
        RewriteFile(page.c_str(), [&](TOutputStream& out) {
            WriteText(out, std::string(100000, 'n'));
            out.Flush();
            (void)!write(ready[1], "w", 1);
            pause();
        });
        _exit(0);
    }
    char got = 0;
    ASSERT_EQ(read(ready[0], &got, 1), 1);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    EXPECT_EQ(ScratchFolder::Contents(page), "old");
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"page.html"});
}

TEST_F(FileReplaceTest, KillsAtRandomTimesLeaveEveryFileOldOrNewAndNoTemporaryFile) {
    const int kFiles = 8;
    const std::string oldText(50000, 'o'), newText(70000, 'n');
    std::mt19937 random(1234);
    for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < kFiles; ++i)
            ScratchFolder::Put(folder + "/p" + std::to_string(i) + ".html", oldText);
        pid_t child = fork();
        if (child == 0) {
            for (int pass = 0;; ++pass)
                for (int i = 0; i < kFiles; ++i)
                    RewriteFile((folder + "/p" + std::to_string(i) + ".html").c_str(),
                                [&](TOutputStream& out) { WriteText(out, pass % 2 ? oldText : newText); });
        }
        usleep(200 + random() % 20000);
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        for (int i = 0; i < kFiles; ++i) {
            std::string text = ScratchFolder::Contents(folder + "/p" + std::to_string(i) + ".html");
            EXPECT_TRUE(text == oldText || text == newText) << "round " << round << " file " << i << ": "
                                                           << text.size() << " bytes";
        }
        // A kill between linking the content in and renaming it over the file leaves a name of
        // the dead writer's, which the next replacement in the folder removes.
        RewriteFile((folder + "/p0.html").c_str(), [&](TOutputStream& out) { WriteText(out, oldText); });
        EXPECT_EQ(Entries(folder).size(), static_cast<size_t>(kFiles)) << "round " << round;
    }
}

TEST_F(FileReplaceTest, ANameLeftByADeadWriterGoesAndALiveWritersStays) {
    pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    waitpid(gone, nullptr, 0);
    const std::string dead = folder + "/vql" + std::to_string(gone) + ".3";
    const std::string live = folder + "/vql" + std::to_string(getppid()) + ".1";
    ScratchFolder::Put(dead, "new");
    ScratchFolder::Put(live, "new");
    ScratchFolder::Put(page, "old");
    RewriteFile(page.c_str(), [](TOutputStream& out) { WriteText(out, "new"); });
    EXPECT_FALSE(ExistsOnDisk(dead.c_str()));
    EXPECT_TRUE(ExistsOnDisk(live.c_str()));
}

namespace {

class DiskCopyTest : public FileReplaceTest {
protected:
    void SetUp() override {
        FileReplaceTest::SetUp();
        ASSERT_TRUE(AfxLoadResourceModule());
        ASSERT_EQ(mkdir(source.c_str(), 0755), 0);
        ScratchFolder::Put(source + "/page.html", "page");
        ASSERT_EQ(mkdir((source + "/images").c_str(), 0755), 0);
        ScratchFolder::Put(source + "/images/a.gif", "GIF89a");
    }

    const std::string source = scratch.Path("outside");
};

}  // namespace

TEST_F(DiskCopyTest, CopiesGetFreeNames) {
    CString made;
    std::vector<std::string> names;
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(CopyIntoFolder((source + "/page.html").c_str(), folder.c_str(), made, nullptr), 1);
        names.push_back(made.GetString());
    }
    EXPECT_EQ(names, (std::vector<std::string>{folder + "/page.html", folder + "/Copy of page.html",
                                               folder + "/Copy (2) of page.html", folder + "/Copy (3) of page.html"}));
    for (const std::string& name : names)
        EXPECT_EQ(ScratchFolder::Contents(name), "page");
    ASSERT_EQ(CopyIntoFolder((source + "/").c_str(), folder.c_str(), made, nullptr), 1);
    EXPECT_EQ(std::string(made.GetString()), folder + "/outside/");
    EXPECT_EQ(ScratchFolder::Contents(folder + "/outside/images/a.gif"), "GIF89a");
    EXPECT_EQ(Entries(folder).size(), 5u);
}

TEST_F(DiskCopyTest, AFailedCopyLeavesNothingAndAFailedCleanupIsToldApart) {
    CString made;
    EXPECT_EQ(CopyIntoFolder((source + "/none.html").c_str(), folder.c_str(), made, nullptr), 0);
    EXPECT_TRUE(Entries(folder).empty());

    // Someone puts a file into the temporary folder while the copy goes on: the copy is in
    // place, and the folder that cannot be removed is reported apart.
    TComponentHost host;
    TTestStatusBar bar;
    TCompoundProgressIndicator progress("copy", 1, TProgressIndicator::kCancelAnswers, nullptr, 50);
    bar.onReport = [&] {
        for (const std::string& name : Entries(folder))
            if (name.rfind("vqtemp", 0) == 0)
                ScratchFolder::Put(folder + "/" + name + "/stranger", "x");
    };
    int cleanup = -1;
    EXPECT_EQ(CopyIntoFolder((source + "/page.html").c_str(), folder.c_str(), made, &progress, &cleanup), 1);
    EXPECT_EQ(std::string(made.GetString()), folder + "/page.html");
    EXPECT_EQ(ScratchFolder::Contents(folder + "/page.html"), "page");
    EXPECT_EQ(cleanup, ENOTEMPTY);
    EXPECT_EQ(bar.positions.size(), 6u);
}

TEST(PathPartsTest, SplitAndStrip) {
    CString stripped, last, rest;
    EXPECT_EQ(StripTrailingBackslash("/s/a/", stripped), 1);
    EXPECT_STREQ(stripped, "/s/a");
    EXPECT_EQ(StripTrailingBackslash("/s/a.html", stripped), 0);
    SplitLastComponent("/s/a/", last, rest);
    EXPECT_STREQ(last, "a");
    EXPECT_STREQ(rest, "/s/");
}
