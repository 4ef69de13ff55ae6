/*
 * Tests the watched-file service through its public calls, using a scratch folder that holds one
 * page whose modification time each test sets to the nanosecond. The fixture installs a reload
 * asker that records each question in gAsked and answers gAnswer. Teardown empties the
 * process-wide table and resets every installed hook, so each test starts with nothing watched and
 * no asker, notice services or alert presenter left over from another test. Changes are made by
 * moving the file's time forward, and checks are then run with fresh or repeated stamps.
 */
#include "editor/foundation/services/watched_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "editor/foundation/services/alert.h"
#include "editor/foundation/services/site_notice.h"
#include "editor/foundation/urls/tests/url_fixture.h"
#include "platform/win32/resources.h"
#include "testing/scratch_folder.h"

namespace {

// The reload asker is a plain function pointer, so the lambda installed for it keeps its record
// and its answer here rather than in captures.
std::vector<std::string> gAsked;
int gAnswer = 1;
std::vector<std::string> gAlerts;

// Sets the file's modification time to the second and nanosecond given.
void Touch(const std::string& path, time_t seconds, long nanoseconds) {
    // The first entry sets the access time and the second the modification time; both get the same
    // value, and flags 0 follows a symbolic link.
    timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// A page view that records each URL it is told to replace and answers every other question with 0.
struct RefreshCounter : TOpenPageView {
    std::vector<std::string> replaced;
    int HasBackgroundWithin(const TURLHandle&) override { return 0; }
    int IsBrowseMode() override { return 0; }
    void ReturnToEditMode() override {}
    int ReplaceURL(const TURLHandle& url, int, int) override {
        replaced.push_back(url.GetAsString());
        return 1;
    }
    void ResetBackgroundImage() override {}
};
// Read by the notice services' lambda, which captures nothing.
RefreshCounter* gView = nullptr;

class WatchedFiles : public URLTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(AfxLoadResourceModule());
        SetReloadAsker([](const char* message) {
            gAsked.push_back(message);
            return gAnswer;
        });
        path = folder.Path("page.html");
        ScratchFolder::Put(path, "<p>");
        // 1000000000 s and 100 ns give a modification time of 1000000000000000100 ns, the base
        // every test moves from.
        Touch(path, 1000000000, 100);
    }
    void TearDown() override {
        UnwatchAllFiles();
        SetReloadAsker(nullptr);
        SetSiteNoticeServices(TSiteNoticeServices());
        SetAlertPresenter(nullptr);
        gAsked.clear();
        gAlerts.clear();
        gAnswer = 1;
        URLTest::TearDown();
    }

    ScratchFolder folder;
    std::string path;
};

}  // namespace

// The first check only starts watching the URL, and the second finds nothing new. Moving the time
// by 100 ns within the same second still counts as a change. Repeating that stamp returns 0
// without asking, and a fresh stamp finds the remembered time already up to date.
TEST_F(WatchedFiles, AChangeWithinTheSameSecondIsOfferedOnce) {
    TURLHandle page(path.c_str(), nullptr);
    TFileModWatcher watcher;
    EXPECT_EQ(watcher.Check(page, 1, NewCheckStamp(), 0), 0);
    EXPECT_EQ(watcher.Check(page, 1, NewCheckStamp(), 0), 0);
    Touch(path, 1000000000, 200);
    int64_t stamp = NewCheckStamp();
    EXPECT_EQ(watcher.Check(page, 1, stamp, 0), 1);
    EXPECT_EQ(watcher.Check(page, 1, stamp, 0), 0);
    EXPECT_EQ(watcher.Check(page, 1, NewCheckStamp(), 0), 0);
    ASSERT_EQ(gAsked.size(), 1u);
    EXPECT_EQ(gAsked[0], path + AfxFindString(339));
}

TEST_F(WatchedFiles, AChangeSeenWhileInactiveIsOfferedOnActivation) {
    TURLHandle page(path.c_str(), nullptr);
    TFileModWatcher watcher;
    watcher.Check(page, 1, NewCheckStamp(), 0);
    Touch(path, 1000000005, 0);
    // With ask 0 the new time is not recorded, so the next asking check still sees the change.
    EXPECT_EQ(watcher.Check(page, 0, NewCheckStamp(), 0), 0);
    EXPECT_TRUE(gAsked.empty());
    EXPECT_EQ(watcher.Check(page, 1, NewCheckStamp(), 0), 1);
    EXPECT_EQ(gAsked.size(), 1u);
}

TEST_F(WatchedFiles, NoAnswersNoAndTheChangeIsNotOfferedAgain) {
    TURLHandle page(path.c_str(), nullptr);
    TFileModWatcher watcher;
    watcher.Check(page, 1, NewCheckStamp(), 0);
    Touch(path, 1000000005, 0);
    gAnswer = 0;
    // Answering No still records the new time, so the same change is not asked about twice.
    EXPECT_EQ(watcher.Check(page, 1, NewCheckStamp(), 0), 0);
    EXPECT_EQ(watcher.Check(page, 1, NewCheckStamp(), 0), 0);
    EXPECT_EQ(gAsked.size(), 1u);
    Touch(path, 1000000006, 0);
    // reloadWithoutAsking 1 reloads the later change with no question, so gAsked stays at one.
    EXPECT_EQ(watcher.Check(page, 1, NewCheckStamp(), 1), 1);
    EXPECT_EQ(gAsked.size(), 1u);
}

TEST_F(WatchedFiles, AFileCreatedAfterItWasUnreadableIsNotReported) {
    std::string later = folder.Path("later.html");
    TURLHandle page(later.c_str(), nullptr);
    TFileModWatcher watcher;
    watcher.Check(page, 1, NewCheckStamp(), 0);
    // The missing file reads as −1; a file appearing after that is recorded but never counted as a
    // change.
    EXPECT_EQ(watcher.modTime, -1);
    ScratchFolder::Put(later, "x");
    EXPECT_EQ(watcher.Check(page, 1, NewCheckStamp(), 0), 0);
    EXPECT_NE(watcher.modTime, -1);
    EXPECT_TRUE(gAsked.empty());
}

TEST_F(WatchedFiles, EntriesAreCountedPerFile) {
    // Two separate handles to one path share an entry, and the file need not exist for it to be
    // watched.
    TURLHandle image(folder.Path("a.gif").c_str(), nullptr), same(folder.Path("a.gif").c_str(), nullptr);
    WatchFile(image);
    WatchFile(same);
    EXPECT_EQ(GetWatchedFileCount(), 1u);
    EXPECT_EQ(FindWatchedFile(image)->refCount, 2);
    UnwatchFile(image);
    EXPECT_EQ(GetWatchedFileCount(), 1u);
    UnwatchFile(same);
    EXPECT_EQ(GetWatchedFileCount(), 0u);
    // Unwatching a handle that is no longer listed is ignored.
    UnwatchFile(same);
    EXPECT_EQ(GetWatchedFileCount(), 0u);
}

TEST_F(WatchedFiles, AChangedImageRefreshesThePagesShowingIt) {
    RefreshCounter view;
    gView = &view;
    TSiteNoticeServices services;
    services.GetOpenPageViews = [] { return std::vector<TOpenPageView*>{gView}; };
    SetSiteNoticeServices(services);
    std::string other = folder.Path("b.gif");
    ScratchFolder::Put(other, "GIF");
    TURLHandle image(path.c_str(), nullptr), unchanged(other.c_str(), nullptr);
    WatchFile(image);
    WatchFile(unchanged);
    // Watching recorded both times, so the first round finds no change.
    CheckWatchedFiles(1);
    EXPECT_TRUE(view.replaced.empty());
    Touch(path, 1000000000, 101);
    // A change seen without asking refreshes nothing yet.
    CheckWatchedFiles(0);
    EXPECT_TRUE(view.replaced.empty());
    CheckWatchedFiles(1);
    // Only the changed image reaches the view's ReplaceURL, after one question answered Yes.
    EXPECT_EQ(view.replaced, std::vector<std::string>{image.GetAsString()});
    EXPECT_EQ(gAsked.size(), 1u);
}

TEST_F(WatchedFiles, AURLOutsideTheFolderIsRefusedWithAnAlert) {
    SetAlertPresenter([](const char* text, int, int, int) { gAlerts.push_back(text); });
    TURLHandle inside("/site/dir/p.html", nullptr), outside("/elsewhere/q.html", nullptr);
    // Key −1 accepts any URL without looking at the folder.
    EXPECT_EQ(CheckURLIsWithin(-1, "/site/", outside), 1);
    EXPECT_EQ(CheckURLIsWithin(0, "/site/", inside), 1);
    EXPECT_TRUE(gAlerts.empty());
    EXPECT_EQ(CheckURLIsWithin(0, "/site/", outside), 0);
    ASSERT_EQ(gAlerts.size(), 1u);
    EXPECT_NE(gAlerts[0].find("q.html lies outside"), std::string::npos) << gAlerts[0];
    // An empty handle has no URL and is refused.
    EXPECT_EQ(CheckURLIsWithin(0, "/site/", TURLHandle()), 0);
}
