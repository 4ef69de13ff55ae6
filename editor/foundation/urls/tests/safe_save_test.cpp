/*
 * Tests SaveThroughTempFile, which runs a writer callback on a TOutputStream and puts what it
 * wrote at a path. Each test checks the target's contents and also the folder's entry count from
 * Entries, so a temporary file left behind shows up as an extra entry. The cases cover keeping the
 * target's mode, keeping a symbolic link in place, a write cut off by a file-size limit, a writer
 * that sets an error state or throws, a missing folder and a read-only target.
 */
#include "editor/foundation/urls/safe_save.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cerrno>
#include <string>

#include "editor/foundation/text/encoder_buffer.h"
#include "editor/foundation/text/stream.h"
#include "editor/foundation/text/tests/script_stand_in.h"
#include "testing/scratch_folder.h"
#include "testing/thrown_code.h"

namespace {

class SafeSaveTest : public testing::Test {
protected:
    std::string Contents() const { return ScratchFolder::Contents(page); }
    // Counts names in the scratch folder that do not begin with a dot, which skips the . and ..
    // entries; the tests compare this count before and after a save to see that nothing was left
    // beside the target.
    int Entries() const {
        int count = 0;
        DIR* dir = opendir(folder.c_str());
        while (struct dirent* entry = readdir(dir))
            count += entry->d_name[0] != '.';
        closedir(dir);
        return count;
    }

    ScratchFolder temp;
    // Declared after temp because members are built in declaration order, and both paths need the
    // scratch folder to exist already.
    const std::string folder = temp.Path();
    const std::string page = temp.Path("page.htm");
};

}  // namespace

TEST_F(SafeSaveTest, ReplacesTheFileAndKeepsItsPermissions) {
    std::ofstream(page) << "old text";
    // An unusual mode lets the test tell a kept mode apart from the default mode of a newly
    // created file.
    chmod(page.c_str(), 0640);
    int error = SaveThroughTempFile(page.c_str(), [](TOutputStream& out) {
        TStandInCharset jis(kJISCharset);
        out.PushBuffer(new TEncoderBuffer(kJISCharset));
        out.PutChar('A');
        out.PutChar(0x889F);
        // The encoder is left on the stream: saving still ends the text in ASCII.
    });
    EXPECT_EQ(error, 0);
    EXPECT_EQ(Contents(), "A\x1B$B\x30\x21\x1B(B");
    struct stat info;
    ASSERT_EQ(stat(page.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    // Only page.htm remains, so no temporary file is left beside it.
    EXPECT_EQ(Entries(), 1);
}

TEST_F(SafeSaveTest, ALinkKeepsPointingAtTheSavedFile) {
    std::string real = folder + "/real.htm";
    std::ofstream(real) << "old";
    ASSERT_EQ(symlink(real.c_str(), page.c_str()), 0);
    EXPECT_EQ(SaveThroughTempFile(page.c_str(), [](TOutputStream& out) { out.PutString("new"); }), 0);
    struct stat entry;
    ASSERT_EQ(lstat(page.c_str(), &entry), 0);
    EXPECT_TRUE(S_ISLNK(entry.st_mode));
    // Contents follows the link, so this checks that real.htm received the new text.
    EXPECT_EQ(Contents(), "new");
    // Two entries: the link itself and real.htm.
    EXPECT_EQ(Entries(), 2);
}

TEST_F(SafeSaveTest, AFailedWriteLeavesTheOldFileAsItWas) {
    std::ofstream(page) << "old text";
    // The system refuses bytes past 4096 in any file this process writes.
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit limited = saved;
    limited.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    int error = SaveThroughTempFile(page.c_str(), [](TOutputStream& out) {
        std::string block(1000, 'x');
        // Ten writes of 1000 bytes come to 10000 bytes, well past the 4096-byte limit.
        for (int i = 0; i < 10; ++i)
            out.Write(block.data(), 1000);
    });
    // The limit is restored right after the save, so the checks below and later tests run without
    // it.
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(Contents(), "old text");
    EXPECT_EQ(Entries(), 1);
}

TEST_F(SafeSaveTest, AWriterThatFailsAndAMissingFolderChangeNothing) {
    std::ofstream(page) << "old text";
    EXPECT_NE(SaveThroughTempFile(page.c_str(), [](TOutputStream& out) {
        out.PutString("partial");
        out.SetState(kStreamError);
    }), 0);
    EXPECT_EQ(Contents(), "old text");
    EXPECT_EQ(Entries(), 1);
    // A target inside a folder that does not exist gives an error and leaves the scratch folder as
    // it was.
    EXPECT_NE(SaveThroughTempFile((folder + "/none/page.htm").c_str(), [](TOutputStream&) {}), 0);
    EXPECT_EQ(Entries(), 1);
}

TEST_F(SafeSaveTest, AWriterThatThrowsChangesNothingAndTheCodeGoesOn) {
    std::ofstream(page) << "old text";
    // The long thrown inside the writer comes out of SaveThroughTempFile unchanged, and ThrownCode
    // reports its value.
    EXPECT_EQ(ThrownCode([&] {
        SaveThroughTempFile(page.c_str(), [](TOutputStream& out) {
            out.PutString("partial");
            throw 2L;
        });
    }), 2);
    EXPECT_EQ(Contents(), "old text");
    EXPECT_EQ(Entries(), 1);
}

TEST_F(SafeSaveTest, AReadOnlyFileIsNotReplaced) {
    std::ofstream(page) << "old text";
    ASSERT_EQ(chmod(page.c_str(), 0444), 0);
    // A target whose mode denies writing is refused with EACCES rather than replaced.
    EXPECT_EQ(SaveThroughTempFile(page.c_str(), [](TOutputStream& out) { out.PutString("new"); }), EACCES);
    EXPECT_EQ(Contents(), "old text");
    EXPECT_EQ(Entries(), 1);
    // Once write permission is restored, the same save succeeds, which shows that the refusal came
    // from the mode alone.
    chmod(page.c_str(), 0644);
    EXPECT_EQ(SaveThroughTempFile(page.c_str(), [](TOutputStream& out) { out.PutString("new"); }), 0);
    EXPECT_EQ(Contents(), "new");
}
