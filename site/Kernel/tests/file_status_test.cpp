/*
 * Checks that the file status of file URLs follows the disk for pages in a scratch folder:
 * existence, size, name case, modification time and the modifiable flag. The fixture builds URLs
 * from scratch-folder names and sets file times with utime. Its destructor turns the shared URL
 * cache off and resets the URL table, so each test starts with new URL objects. With the cache on,
 * a status read once in a run is kept until a fresh read is asked for.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <string>

#include "site/Kernel/site_url.h"
#include "site/Kernel/url_table.h"
#include "testing/scratch_folder.h"

namespace {

class FileStatusTest : public testing::Test {
protected:
    // The cache setting is static on TURL and one test switches it on, so it is turned off before
    // the table is reset.
    ~FileStatusTest() override {
        TURL::SetUseCache(0);
        TURL::ResetURLTable();
    }
    TSiteURL* Make(const std::string& name) { return TSiteURL::CreateURL(("file://" + scratch.Path(name)).c_str(), nullptr); }
    void SetTime(const std::string& name, time_t when) {
        // Access and modification times are both set to when; utime's result is not checked.
        struct utimbuf times = {when, when};
        utime(scratch.Path(name).c_str(), &times);
    }

    ScratchFolder scratch;
};

}  // namespace

// The anchor reports its page's status and size (5 bytes for "12345") while its own stamp stays -1
// and its parent's is set, so the status is read and kept on the parent.
TEST_F(FileStatusTest, AnAnchorAnswersForItsPage) {
    ScratchFolder::Put(scratch.Path("page.html"), "12345");
    TSiteURL* anchor = Make("page.html#top");
    EXPECT_EQ(anchor->GetStatus(), TURL::kOK);
    EXPECT_EQ(anchor->GetFileSizeInBytes(), 5u);
    EXPECT_EQ(anchor->GetStatusBlock().stamp, -1);
    EXPECT_NE(anchor->GetParent()->GetStatusBlock().stamp, -1);
    EXPECT_EQ(Make("none.html#top")->GetStatus(), TURL::kMissing);
}

TEST_F(FileStatusTest, ANameInAnotherCaseIsAnotherFile) {
    ScratchFolder::Put(scratch.Path("Page.html"), "x");
    // Only "Page.html" exists, so the lower-case name is a different, missing file.
    EXPECT_EQ(Make("page.html")->GetStatus(), TURL::kMissing);
    EXPECT_EQ(Make("Page.html")->GetStatus(), TURL::kOK);
    EXPECT_EQ(Make("Page.html")->HasCorrectCase(), 1);
}

TEST_F(FileStatusTest, TheCacheReadsEachFileOncePerRun) {
    ScratchFolder::Put(scratch.Path("page.html"), "x");
    SetTime("page.html", 1000000);
    TSiteURL* page = Make("page.html");
    // UpdateModDate answers 0 when it finds a time that differs from the known one (or none was
    // known) and 1 when the time is unchanged.
    EXPECT_EQ(page->UpdateModDate(), 0);  // first reading: the time was not known
    EXPECT_EQ(page->UpdateModDate(), 1);
    SetTime("page.html", 2000000);
    // CheckModDateCurrent sees that 2000000 differs from the kept 1000000 but stores nothing, so
    // the next UpdateModDate still answers 0.
    EXPECT_EQ(page->CheckModDateCurrent(), 0);
    EXPECT_EQ(page->UpdateModDate(), 0);
    EXPECT_EQ(page->GetModDate(), 2000000);
    EXPECT_EQ(page->CheckModDateCurrent(), 1);

    // With the cache on and a new object, the first read takes 2000000; the change to 3000000 is
    // then not seen by UpdateModDate.
    TURL::SetUseCache(1);
    TURL::ResetURLTable();
    page = Make("page.html");
    EXPECT_EQ(page->GetModDate(), 2000000);
    SetTime("page.html", 3000000);
    EXPECT_EQ(page->UpdateModDate(), 0);
    EXPECT_EQ(page->GetModDate(), 2000000);  // not read again in this run
    // Asking for a fresh modifiable flag reads the disk even with the cache on.
    EXPECT_EQ(page->CanBeModified(1), 1);
    EXPECT_EQ(page->GetModDate(), 3000000);
    // With the cache off again, UpdateModDate reads the disk and picks up 4000000.
    TURL::SetUseCache(0);
    SetTime("page.html", 4000000);
    EXPECT_EQ(page->UpdateModDate(), 0);
    EXPECT_EQ(page->GetModDate(), 4000000);
}

TEST_F(FileStatusTest, AMissingFolderMakesEverythingBelowMissing) {
    std::filesystem::create_directory(scratch.Path("dir"));
    ScratchFolder::Put(scratch.Path("dir/page.html"), "x");
    TSiteURL* page = Make("dir/page.html");
    EXPECT_EQ(page->GetStatus(), TURL::kOK);
    std::filesystem::remove_all(scratch.Path("dir"));
    // CanBeModified(1) rereads the disk; with the folder gone it answers 0 and the page becomes
    // missing.
    EXPECT_EQ(page->CanBeModified(1), 0);
    EXPECT_EQ(page->GetStatus(), TURL::kMissing);
}
