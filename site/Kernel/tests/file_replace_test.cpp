/*
 * Checks that RewriteFile puts a page's new content in place in one step, and that every failure
 * leaves the old bytes and no stray temporary name. The failures are a writer error, a thrown
 * code, a full or read-only file system, and a kill at any moment. SmallFileSystem mounts a 64k
 * tmpfs when running as root, so the disk faults are real. Otherwise the tests fall back to a file
 * size limit or file modes and expect the matching error code. DiskCopyTest adds a source folder
 * outside the site and checks CopyIntoFolder's free names, its progress reports, and what is left
 * when a copy fails or is stopped.
 */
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
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "editor/embedding/components/component.h"
#include "platform/win32/resources.h"
#include "site/Kernel/progress.h"
#include "site/Kernel/tests/editor_host.h"
#include "testing/scratch_folder.h"
#include "testing/thrown_code.h"

namespace {

// Lists a folder's names without the dot entries or any hidden name, so a test can demand that
// nothing but the pages is left. A folder that cannot be opened gives an empty list.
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

// The writer callbacks' way to put a std::string into the stream. The length is narrowed to int,
// and the texts here fit.
void WriteText(TOutputStream& out, const std::string& text) { out.Write(text.data(), static_cast<int>(text.size())); }

// A small file system of the test's own when the test may mount one (as root), else none.
class SmallFileSystem {
public:
    explicit SmallFileSystem(const std::string& folder) : fFolder(folder) {
        // Only root may mount. As any other user, or when the mount fails, fMounted stays false
        // and the tests take their fallback path. The 64k size is what the full-disk test's 256k
        // write overflows.
        fMounted = geteuid() == 0 && mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") == 0;
    }
    ~SmallFileSystem() {
        if (fMounted)
            umount2(fFolder.c_str(), MNT_DETACH);
    }
    bool Mounted() const { return fMounted; }
    // Remounts the tmpfs read-only in place, so writes into it fail with EROFS. It is only called
    // when Mounted.
    bool MakeReadOnly() {
        return mount(nullptr, fFolder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, "size=64k") == 0;
    }

private:
    std::string fFolder;
    bool fMounted;
};

class FileReplaceTest : public testing::Test {
protected:
    // mkdir fails if the folder already exists, so each test starts from a fresh, empty site
    // folder.
    void SetUp() override { ASSERT_EQ(mkdir(folder.c_str(), 0755), 0); }

    ScratchFolder scratch;
    // Built after scratch, because members are built in declaration order; swapping them would
    // call Path on an unbuilt object.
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
    // The mode set before the rewrite must survive it, and the folder listing shows that no
    // temporary name stayed behind.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"page.html"});
}

TEST_F(FileReplaceTest, TemporaryNamesAreExclusiveAndReplaceFileTakesThem) {
    ScratchFolder::Put(page, "old");
    std::string first = MakeTempName(page.c_str());
    std::string second = MakeTempName(page.c_str());
    EXPECT_NE(first, second);
    // Temporary names sit in the page's own folder with the "vql" prefix. Both exist on disk at
    // once, so making a name creates the file.
    EXPECT_EQ(first.rfind(folder + "/vql", 0), 0u);
    EXPECT_TRUE(ExistsOnDisk(first.c_str()) && ExistsOnDisk(second.c_str()));
    ScratchFolder::Put(first, "new");
    ReplaceFile(page.c_str(), first.c_str());
    EXPECT_EQ(ScratchFolder::Contents(page), "new");
    // A replacement that cannot happen (a folder in the way) leaves everything and the name.
    std::string blocker = folder + "/blocker";
    ASSERT_EQ(mkdir(blocker.c_str(), 0755), 0);
    ScratchFolder::Put(blocker + "/inside", "x");
    // ReplaceFile onto a non-empty folder throws EISDIR. It still removes the temporary name it
    // was given, and the folder's content stays.
    EXPECT_EQ(ThrownCode([&] { ReplaceFile(blocker.c_str(), second.c_str()); }), EISDIR);
    EXPECT_FALSE(ExistsOnDisk(second.c_str()));
    EXPECT_EQ(ScratchFolder::Contents(blocker + "/inside"), "x");
}

TEST_F(FileReplaceTest, AFailedWriterOrACodeItThrowsLeavesTheOldFile) {
    ScratchFolder::Put(page, "old");
    EXPECT_EQ(ThrownCode([&] {
        RewriteFile(page.c_str(), [](TOutputStream& out) {
            WriteText(out, "part");
            // Putting the stream in its error state makes the rewrite throw EIO instead of
            // replacing. The next case shows that a long thrown by the writer (2) passes out
            // unchanged.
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
    // 256k is four times the tmpfs size, so the write must run out of room partway.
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
    // Restored before the checks, so a failed expectation cannot leave the limit on.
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
    // The error tells which path ran: EROFS from the read-only mount, EACCES from the mode 0555
    // folder. In both cases no temporary name can be made, so MakeTempName answers empty.
    EXPECT_EQ(code, small.Mounted() ? EROFS : EACCES);
    EXPECT_EQ(ScratchFolder::Contents(page), "old");
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"page.html"});
    EXPECT_EQ(MakeTempName(page.c_str()), "");
    // Gives write permission back so the scratch folder can be removed.
    chmod(folder.c_str(), 0755);
}

TEST_F(FileReplaceTest, AKillWhileWritingLeavesTheOldFileAndNoTemporaryFile) {
    ScratchFolder::Put(page, "old");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    // The child's writer flushes 100000 bytes so part of the content is on disk. It then signals
    // through the pipe and waits inside the rewrite until it is killed there.
    if (child == 0) {
        RewriteFile(page.c_str(), [&](TOutputStream& out) {
            WriteText(out, std::string(100000, 'n'));
            out.Flush();
            (void)!write(ready[1], "w", 1);
            pause();
        });
        // _exit keeps the child from running the test framework's exit path should the rewrite
        // return.
        _exit(0);
    }
    char got = 0;
    // Blocks until the child is inside the writer, so the kill always lands in the middle of a
    // rewrite.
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
    // A fixed seed keeps the kill times the same from run to run.
    std::mt19937 random(1234);
    for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < kFiles; ++i)
            ScratchFolder::Put(folder + "/p" + std::to_string(i) + ".html", oldText);
        pid_t child = fork();
        if (child == 0) {
            // The child rewrites all eight files in an endless loop, flipping between the two
            // texts on each pass, until it is killed.
            for (int pass = 0;; ++pass)
                for (int i = 0; i < kFiles; ++i)
                    RewriteFile((folder + "/p" + std::to_string(i) + ".html").c_str(),
                                [&](TOutputStream& out) { WriteText(out, pass % 2 ? oldText : newText); });
        }
        // Waits between 200 microseconds and about 20 milliseconds, so different rounds hit
        // different moments of a rewrite.
        usleep(200 + random() % 20000);
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        for (int i = 0; i < kFiles; ++i) {
            std::string text = ScratchFolder::Contents(folder + "/p" + std::to_string(i) + ".html");
            EXPECT_TRUE(text == oldText || text == newText) << "round " << round << " file " << i << ": "
                                                           << text.size() << " bytes";
        }
        // A kill between linking the content in and renaming it over the file may leave the
        // whole content under a name of the dead writer's; the next replacement leaves it be, as
        // it cannot tell it from a name of another machine's writer on a shared folder.
        RewriteFile((folder + "/p0.html").c_str(), [&](TOutputStream& out) { WriteText(out, oldText); });
        // Any leftover must begin "vql<pid>." with the killed child's process id and hold a whole
        // old or new text. It is then removed so the next round starts clean.
        const std::string childPrefix = "vql" + std::to_string(child) + ".";
        for (const std::string& name : Entries(folder)) {
            // p0.html to p7.html are the only seven-character names starting with 'p' here, so
            // only the pages are skipped.
            if (name.size() == 7 && name[0] == 'p')
                continue;
            EXPECT_EQ(name.rfind(childPrefix, 0), 0u) << "round " << round << ": " << name;
            std::string text = ScratchFolder::Contents(folder + "/" + name);
            EXPECT_TRUE(text == oldText || text == newText) << name;
            std::remove((folder + "/" + name).c_str());
        }
    }
}

TEST_F(FileReplaceTest, TemporaryNamesOfOthersAreNeverRemoved) {
    // A child that exits at once and is reaped leaves a process id that names no live process.
    pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    waitpid(gone, nullptr, 0);
    // A writer that died here, a writer of another machine on a shared folder (a number that is
    // no process here), a live writer, and a user's own file of that form.
    const std::vector<std::string> others = {"vql" + std::to_string(gone) + ".3", "vql999999999.1",
                                             "vql" + std::to_string(getppid()) + ".1", "vql1.2"};
    for (const std::string& name : others)
        ScratchFolder::Put(folder + "/" + name, "keep " + name);
    ScratchFolder::Put(page, "old");
    RewriteFile(page.c_str(), [](TOutputStream& out) { WriteText(out, "new"); });
    EXPECT_EQ(ScratchFolder::Contents(page), "new");
    for (const std::string& name : others)
        EXPECT_EQ(ScratchFolder::Contents(folder + "/" + name), "keep " + name);
    // Nothing was removed or added besides the page.
    EXPECT_EQ(Entries(folder).size(), others.size() + 1);
}

// A page that is a symbolic link is replaced behind the link: the link stays, and the file it
// names gets the content, whether it is named relative or absolute.
TEST_F(FileReplaceTest, ASymbolicLinkIsWrittenThroughToTheFileBehindIt) {
    const std::string shared = scratch.Path("shared");
    ASSERT_EQ(mkdir(shared.c_str(), 0755), 0);
    // One link has a target relative to the link's folder, the other an absolute path.
    struct TCase {
        const char* name;
        std::string target;
    } cases[] = {{"relative.html", "../shared/relative.html"}, {"absolute.html", shared + "/absolute.html"}};
    for (const TCase& c : cases) {
        const std::string link = folder + "/" + c.name;
        const std::string real = shared + "/" + c.name;
        ScratchFolder::Put(real, "old");
        ASSERT_EQ(symlink(c.target.c_str(), link.c_str()), 0);
        RewriteFile(link.c_str(), [](TOutputStream& out) { WriteText(out, "rewritten"); });
        EXPECT_EQ(ScratchFolder::Contents(real), "rewritten") << c.name;
        char buffer[4096];
        ssize_t n = readlink(link.c_str(), buffer, sizeof buffer);
        ASSERT_GT(n, 0) << c.name << " is no longer a link";
        EXPECT_EQ(std::string(buffer, n), c.target);

        std::string temp = MakeTempName(link.c_str());
        // The temporary name is made beside the real file, not beside the link.
        EXPECT_EQ(temp.rfind(shared + "/vql", 0), 0u) << temp;
        ScratchFolder::Put(temp, "replaced");
        ReplaceFile(link.c_str(), temp.c_str());
        EXPECT_EQ(ScratchFolder::Contents(real), "replaced") << c.name;
        // The link reads back with the same length as before, so it was not replaced by a file.
        EXPECT_EQ(readlink(link.c_str(), buffer, sizeof buffer), n);
    }
    // Each folder holds just its two names: the real files in shared, the links in site.
    EXPECT_EQ(Entries(shared).size(), 2u);
    EXPECT_EQ(Entries(folder).size(), 2u);

    // A link that leads nowhere is refused: nothing is made where it points.
    const std::string dangling = folder + "/dangling.html";
    ASSERT_EQ(symlink("../shared/none.html", dangling.c_str()), 0);
    // The link's target does not exist, so the rewrite throws ENOENT and none.html is not created.
    EXPECT_EQ(ThrownCode([&] { RewriteFile(dangling.c_str(), [](TOutputStream& out) { WriteText(out, "x"); }); }),
              ENOENT);
    EXPECT_FALSE(ExistsOnDisk((shared + "/none.html").c_str()));
    EXPECT_EQ(Entries(shared).size(), 2u);
}

// Names are made by value, so that callers on several threads each keep their own.
TEST_F(FileReplaceTest, TemporaryNamesAreMadeByValueOnAnyThread) {
    // Checked at compile time: a std::string return value, so threads share no buffer for the
    // name.
    static_assert(std::is_same_v<decltype(MakeTempName(nullptr)), std::string>);
    ScratchFolder::Put(page, "old");
    std::vector<std::vector<std::string>> names(4);
    std::vector<std::thread> threads;
    for (auto& mine : names)
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i)
                mine.push_back(MakeTempName(page.c_str()));
        });
    for (std::thread& thread : threads)
        thread.join();
    std::set<std::string> distinct;
    for (const auto& mine : names)
        for (const std::string& name : mine) {
            EXPECT_TRUE(ExistsOnDisk(name.c_str())) << name;
            distinct.insert(name);
        }
    // Four threads make 50 names each; 200 distinct names means no two calls got the same one.
    EXPECT_EQ(distinct.size(), 200u);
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
        // Each call copies the same file. The first copy keeps its name; later ones get "Copy of",
        // then "Copy (2) of" and "Copy (3) of".
        ASSERT_EQ(CopyIntoFolder((source + "/page.html").c_str(), folder.c_str(), made, nullptr), 1);
        names.push_back(made.GetString());
    }
    EXPECT_EQ(names, (std::vector<std::string>{folder + "/page.html", folder + "/Copy of page.html",
                                               folder + "/Copy (2) of page.html", folder + "/Copy (3) of page.html"}));
    for (const std::string& name : names)
        EXPECT_EQ(ScratchFolder::Contents(name), "page");
    // A source ending in "/" copies the whole folder under its own name, and made then ends with
    // "/".
    ASSERT_EQ(CopyIntoFolder((source + "/").c_str(), folder.c_str(), made, nullptr), 1);
    EXPECT_EQ(std::string(made.GetString()), folder + "/outside/");
    EXPECT_EQ(ScratchFolder::Contents(folder + "/outside/images/a.gif"), "GIF89a");
    // Four page copies plus the copied folder.
    EXPECT_EQ(Entries(folder).size(), 5u);
}

TEST_F(DiskCopyTest, AFailedCopyLeavesNothingAndAFailedCleanupIsToldApart) {
    CString made;
    // A missing source answers 0 and leaves the target folder empty.
    EXPECT_EQ(CopyIntoFolder((source + "/none.html").c_str(), folder.c_str(), made, nullptr), 0);
    EXPECT_TRUE(Entries(folder).empty());

    // Someone puts a file into the temporary folder while the copy goes on: the copy is in
    // place, and the folder that cannot be removed is reported apart.
    TComponentHost host;
    TTestStatusBar bar;
    TCompoundProgressIndicator progress("copy", 1, TProgressIndicator::kCancelAnswers, nullptr, 50);
    // On each progress report, puts a file into any folder whose name starts with "vqtemp". This
    // leaves the copy's temporary folder non-empty when the copy comes to remove it.
    bar.onReport = [&] {
        for (const std::string& name : Entries(folder))
            if (name.rfind("vqtemp", 0) == 0)
                ScratchFolder::Put(folder + "/" + name + "/stranger", "x");
    };
    int cleanup = -1;
    // The copy still answers 1 and reports ENOTEMPTY through cleanup. cleanup starts at -1 so the
    // test can see that it was written.
    EXPECT_EQ(CopyIntoFolder((source + "/page.html").c_str(), folder.c_str(), made, &progress, &cleanup), 1);
    EXPECT_EQ(std::string(made.GetString()), folder + "/page.html");
    EXPECT_EQ(ScratchFolder::Contents(folder + "/page.html"), "page");
    EXPECT_EQ(cleanup, ENOTEMPTY);
    // A single-file copy reports six times.
    EXPECT_EQ(bar.positions.size(), 6u);
}

// A stop thrown by the indicator at any of the copy's six reports leaves the folder with
// either no copy or the whole copy in place, and never the temporary folder.
TEST_F(DiskCopyTest, AStopThrownAtAnyStageLeavesNoTemporaryFolder) {
    TComponentHost host;
    // Stops at each of the six reports in turn: cancelAfter makes report number stopAt answer 0,
    // and with kCancelThrows that surfaces as TProgressCancel.
    for (long stopAt = 1; stopAt <= 6; ++stopAt) {
        TTestStatusBar bar;
        bar.cancelAfter = stopAt;
        TCompoundProgressIndicator progress("copy", 1, TProgressIndicator::kCancelThrows, nullptr, 50);
        CString made;
        bool stopped = false;
        try {
            CopyIntoFolder((source + "/").c_str(), folder.c_str(), made, &progress);
        } catch (const TProgressCancel&) {
            stopped = true;
        }
        EXPECT_TRUE(stopped) << "stop at " << stopAt;
        std::vector<std::string> entries = Entries(folder);
        // A stop at reports 1 to 5 leaves nothing behind. Only at the sixth is the copy already in
        // place, and it is removed so the next pass starts empty.
        if (stopAt < 6) {
            EXPECT_TRUE(entries.empty()) << "stop at " << stopAt << ": " << entries.size();
        } else {
            EXPECT_EQ(entries, std::vector<std::string>{"outside"});
            EXPECT_EQ(std::string(made.GetString()), folder + "/outside/");
            EXPECT_EQ(ScratchFolder::Contents(folder + "/outside/images/a.gif"), "GIF89a");
            std::filesystem::remove_all(folder + "/outside");
        }
    }
}

TEST(PathPartsTest, SplitAndStrip) {
    CString stripped, last, rest;
    // Answers 1 when a trailing "/" was removed, and 0 when there was none.
    EXPECT_EQ(StripTrailingBackslash("/s/a/", stripped), 1);
    EXPECT_STREQ(stripped, "/s/a");
    EXPECT_EQ(StripTrailingBackslash("/s/a.html", stripped), 0);
    // The trailing separator is ignored: last is "a", and rest keeps its own trailing "/".
    SplitLastComponent("/s/a/", last, rest);
    EXPECT_STREQ(last, "a");
    EXPECT_STREQ(rest, "/s/");
}
