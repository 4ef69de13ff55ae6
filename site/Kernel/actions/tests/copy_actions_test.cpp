/*
 * Tests the copy and gather actions on a scratch site: each test builds the site with PutSites,
 * runs a TSiteCopyAction or TSiteGatherAction through Do, then checks files on disk, rewritten
 * links, the link model via Texts, shown alerts and editor notices. Fault cases mount a small or
 * read-only file system over the target and expect the site to be unchanged and one alert that
 * says why. Tests that loop release every mount, remove the filler and reset the handle and URL
 * tables at the end of each pass, so the next pass loads a fresh model.
 */
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "site/Kernel/actions/copy_actions.h"
#include "site/Kernel/actions/tests/action_fixture.h"

namespace {

namespace fs = std::filesystem;

// A site in site/ and, beside it, a folder outside the site with files its pages use.
class CopyActions : public SiteActions {
protected:
    // outside/ holds logo.gif and note.html, which site pages reach through ../outside/, and
    // unused.gif, which no page links to; the returned root is what LoadSite answers once every
    // file is written.
    TSiteURL* PutSites() {
        Put("outside/logo.gif", "GIF89a-logo");
        Put("outside/note.html", "<a href=\"logo.gif\">l</a>");
        Put("outside/unused.gif", "GIF89a");
        Put("site/index.html", "<img src=\"../outside/logo.gif\"><a href=\"docs/guide.html\">g</a>\n"
                               "<a href=\"../outside/note.html\">n</a>\n");
        Put("site/other.html", "<img src=\"../outside/logo.gif\">\n");
        Put("site/docs/guide.html", kGuidePage);
        Put("site/docs/pic.gif", "GIF89a");
        // archive/ gets no file from Put, so it is made explicitly to exist as an empty target
        // folder.
        fs::create_directories(scratch.Path("site/archive"));
        Put("site/pic.gif", "GIF87a");
        return LoadSite();
    }
    // Names come back in GetCopies order, relative to site/ and escaped, so a space reads as %20;
    // stopped is passed straight through to GetCopies.
    std::vector<std::string> CopiesOf(const TSiteCopyAction& action, int* stopped = nullptr) {
        TZQArray<TSiteURL*> copies;
        action.GetCopies(copies, stopped);
        std::vector<std::string> names;
        for (unsigned long i = 0; i < copies.GetNumberOfValues(); ++i)
            names.push_back(copies[i]->GetRelativeTo(URL("site/")));
        return names;
    }
};

}  // namespace

TEST_F(CopyActions, ACopyOfAPageInItsOwnFolderGetsAFreeNameAndTheSameTargets) {
    PutSites();
    // Two copies into the page's own folder: the first takes "Copy of guide.html", and the second
    // finds that name taken and takes "Copy (2) of guide.html".
    TSiteCopyAction first(List({In("docs/guide.html")}), In("docs/"));
    EXPECT_EQ(first.Do(1), 1);
    TSiteCopyAction second(List({In("docs/guide.html")}), In("docs/"));
    EXPECT_EQ(second.Do(1), 1);
    EXPECT_EQ(CopiesOf(first), std::vector<std::string>{"docs/Copy%20of%20guide.html"});
    EXPECT_EQ(CopiesOf(second), std::vector<std::string>{"docs/Copy%20(2)%20of%20guide.html"});
    EXPECT_EQ(Read("site/docs/Copy of guide.html"), kGuidePage);
    TSiteURL* copy = In("docs/Copy of guide.html");
    // The copy links to the same targets as guide.html, except that its own anchor #part now
    // points into the copy, not the original.
    EXPECT_EQ(Texts(copy), (std::set<std::string>{"site/index.html", "site/docs/pic.gif", "site/other.html",
                                                  "site/docs/Copy%20of%20guide.html#part"}));
}

TEST_F(CopyActions, ACopiedFolderKeepsItsInnerLinksAndRepointsTheOnesThatLeaveIt) {
    PutSites();
    // A folder and a loose file copied in one action each land under archive/ with their own
    // names.
    TSiteCopyAction copy(List({In("docs/"), In("pic.gif")}), In("archive/"));
    EXPECT_EQ(copy.Do(0), 1);
    EXPECT_EQ(CopiesOf(copy), (std::vector<std::string>{"archive/docs/", "archive/pic.gif"}));
    // Links inside docs/ (pic.gif, #part) stay as written, while those to index.html and
    // other.html gain one ../ because the copy sits one folder deeper.
    EXPECT_EQ(Read("site/archive/docs/guide.html"),
              R"(<a name="part"></a><a name="more"></a><a href="../../index.html">up</a>
<a href="pic.gif">p</a> <a href="#part">self</a> <a href="../../other.html">o</a>
)");
    EXPECT_EQ(Texts(In("archive/docs/guide.html")),
              (std::set<std::string>{"site/index.html", "site/other.html", "site/archive/docs/pic.gif",
                                     "site/archive/docs/guide.html#part"}));
    // No temporary folder is left in the target.
    for (const auto& entry : fs::directory_iterator(scratch.Path("site/archive")))
        EXPECT_EQ(entry.path().filename().string().find("vqtemp"), std::string::npos);
    // A page copied into another folder re-points its links to where its source's lead.
    TSiteCopyAction page(List({In("docs/guide.html")}), In("archive/"));
    EXPECT_EQ(page.Do(1), 1);
    EXPECT_EQ(Read("site/archive/guide.html"),
              R"(<a name="part"></a><a name="more"></a><a href="../index.html">up</a>
<a href="../docs/pic.gif">p</a> <a href="#part">self</a> <a href="../other.html">o</a>
)");
}

TEST_F(CopyActions, AReadOnlySourceGivesAWritableCopy) {
    PutSites();
    // The file is made 0444 and its folder 0555, so the copy cannot get write access by copying
    // the source's mode.
    chmod(scratch.Path("site/docs/pic.gif").c_str(), 0444);
    chmod(scratch.Path("site/docs").c_str(), 0555);
    TSiteCopyAction copy(List({In("docs/")}), In("archive/"));
    EXPECT_EQ(copy.Do(1), 1);
    // The folder is made writable again before checking, so the scratch folder can be cleaned up
    // afterwards.
    chmod(scratch.Path("site/docs").c_str(), 0755);
    struct stat info;
    ASSERT_EQ(stat(scratch.Path("site/archive/docs/pic.gif").c_str(), &info), 0);
    EXPECT_TRUE(info.st_mode & S_IWUSR);
    ASSERT_EQ(stat(scratch.Path("site/archive/docs").c_str(), &info), 0);
    EXPECT_TRUE(info.st_mode & S_IWUSR);
}

// A copy into a full or read-only folder leaves nothing behind and says why; across file
// systems a copy works and its source stays.
TEST_F(CopyActions, ACopyIntoAFolderThatCannotTakeItLeavesNothing) {
    // Each pass mounts a 256k file system on archive/: kFull fills it, kReadOnly adds a read-only
    // mount over it, and kOtherFileSystem keeps only the small mount so the copy crosses file
    // systems.
    enum EFault { kFull, kReadOnly, kOtherFileSystem };
    for (EFault fault : {kFull, kReadOnly, kOtherFileSystem}) {
        SCOPED_TRACE(fault);
        PutSites();
        ShownAlerts().clear();
        const std::string archive = scratch.Path("site/archive");
        TTestMount small = TTestMount::Small(archive, "256k");
        ASSERT_TRUE(small.IsMounted());
        if (fault == kFull)
            FillUp(archive);
        TTestMount readOnly = TTestMount::ReadOnly(archive);
        if (fault != kReadOnly)
            readOnly.Release();
        const auto before = Snapshot(scratch.Path("site"));
        TSiteCopyAction copy(List({In("docs/")}), In("archive/"));
        // Do is expected to answer 1 only when the target is on another file system.
        EXPECT_EQ(copy.Do(0), fault == kOtherFileSystem);
        auto after = Snapshot(scratch.Path("site"));
        if (fault == kOtherFileSystem) {
            EXPECT_EQ(after["archive/docs/pic.gif"], "GIF89a");
            EXPECT_NE(after["archive/docs/guide.html"].find("../../index.html"), std::string::npos);
            EXPECT_EQ(after["docs/guide.html"], kGuidePage);
            EXPECT_TRUE(ShownAlerts().empty());
        } else {
            // On failure the whole site matches the snapshot, archive/ included, and exactly one
            // alert names the cause: "Only 0 of 1" when full, "cannot be changed" when read-only.
            EXPECT_EQ(after, before);
            ASSERT_EQ(ShownAlerts().size(), 1u);
            EXPECT_NE(ShownAlerts()[0].text.find(fault == kFull ? "Only 0 of 1" : "cannot be changed"),
                      std::string::npos)
                << ShownAlerts()[0].text;
            if (fault == kFull)
                EXPECT_NE(copy.GetFailure().find(std::strerror(ENOSPC)), std::string::npos) << copy.GetFailure();
            EXPECT_TRUE(CopiesOf(copy).empty());
        }
        // Teardown undoes setup in reverse: read-only mount, filler, small mount, then both
        // tables, so the next pass's PutSites builds a new model.
        readOnly.Release();
        RemoveFiller(archive);
        small.Release();
        TURLHandle::NukeTable();
        TURL::ResetURLTable();
    }
}

// Also from another file system: the copy is made, and the files outside stay.
TEST_F(CopyActions, GatheringCopiesEachOutsideFileOnceAndRepointsEveryPage) {
    // The gather runs twice: once with outside/ on the site's file system, once with it on its own
    // small mount.
    for (bool otherFileSystem : {false, true}) {
        SCOPED_TRACE(otherFileSystem);
        fs::create_directories(scratch.Path("outside"));
        TTestMount outside = TTestMount::Small(scratch.Path("outside"), "256k");
        if (otherFileSystem)
            ASSERT_TRUE(outside.IsMounted());
        else
            outside.Release();
        editor.notices.clear();
        TSiteURL* root = PutSites();
        // unused.gif, which no page links to, and the outside folder itself are not gatherable;
        // logo.gif and note.html make the count of 2.
        EXPECT_FALSE(TSiteGatherAction::IsGatherable(root, URL("outside/unused.gif")));
        EXPECT_FALSE(TSiteGatherAction::IsGatherable(root, URL("outside/")));
        EXPECT_EQ(TSiteGatherAction::CountGatherableLocalExternals(root), 2);
        TSiteGatherAction gather(root, In("archive/"));
        // After the gather, index.html and other.html point into archive/, while note.html keeps
        // "logo.gif" because the logo was gathered beside it.
        EXPECT_EQ(gather.Do(1), 1);
        EXPECT_EQ(Read("site/archive/logo.gif"), "GIF89a-logo");
        EXPECT_EQ(Read("site/index.html"), "<img src=\"archive/logo.gif\"><a href=\"docs/guide.html\">g</a>\n"
                                           "<a href=\"archive/note.html\">n</a>\n");
        EXPECT_EQ(Read("site/other.html"), "<img src=\"archive/logo.gif\">\n");
        // The gathered page reaches the gathered logo, as its original reached the logo outside.
        EXPECT_EQ(Read("site/archive/note.html"), "<a href=\"logo.gif\">l</a>");
        // Two 'fsRL' notices are expected, as many as the pages rewritten here (index.html and
        // other.html).
        EXPECT_EQ(NoticeCodes(), (std::vector<int>{'fsRL', 'fsRL'}));
        TZQArray<TSiteURL*> left;
        gather.GetNewExternals(left);
        EXPECT_EQ(left.GetNumberOfValues(), 0u);
        // Gathering copies: the file outside is still there with its content.
        EXPECT_EQ(Read("outside/logo.gif"), "GIF89a-logo");
        TURLHandle::NukeTable();
        TURL::ResetURLTable();
        outside.Release();
        // site/ is removed so the next pass's PutSites writes every page again.
        fs::remove_all(scratch.Path("site"));
    }
}

// A gather that could not copy, or whose pages could not change, answers failure: the pages
// keep using the files outside.
TEST_F(CopyActions, AGatherThatFailsSaysSo) {
    // Two faults: archive/ is full, or other.html sits under a read-only mount so its links cannot
    // be rewritten.
    enum EFault { kFull, kReadOnlyPage };
    for (EFault fault : {kFull, kReadOnlyPage}) {
        SCOPED_TRACE(fault);
        TSiteURL* root = PutSites();
        ShownAlerts().clear();
        const std::string archive = scratch.Path("site/archive");
        TTestMount small = TTestMount::Small(archive, "256k");
        ASSERT_TRUE(small.IsMounted());
        TTestMount readOnly = TTestMount::ReadOnly(scratch.Path("site/other.html"));
        // The comma joins both steps under one if: the read-only mount is released and archive/ is
        // filled.
        if (fault == kFull)
            readOnly.Release(), FillUp(archive);
        else
            ASSERT_TRUE(readOnly.IsMounted());
        TSiteGatherAction gather(root, In("archive/"));
        EXPECT_EQ(gather.Do(0), 0);
        // On either fault other.html keeps its link outside; index.html is also checked when the
        // copy itself could not be made.
        EXPECT_EQ(Read("site/other.html"), "<img src=\"../outside/logo.gif\">\n");
        if (fault == kFull)
            EXPECT_NE(Read("site/index.html").find("../outside/logo.gif"), std::string::npos);
        EXPECT_EQ(Read("outside/logo.gif"), "GIF89a-logo");
        ASSERT_FALSE(ShownAlerts().empty());
        EXPECT_NE(ShownAlerts().back().text.find("could not be gathered"), std::string::npos)
            << ShownAlerts().back().text;
        // The failure text carries the system message for ENOSPC when full, or EACCES when the
        // page could not be written.
        EXPECT_NE(gather.GetFailure().find(std::strerror(fault == kFull ? ENOSPC : EACCES)), std::string::npos)
            << gather.GetFailure();
        readOnly.Release();
        RemoveFiller(archive);
        small.Release();
        TURLHandle::NukeTable();
        TURL::ResetURLTable();
    }
}

// Stopped by the user, a gather answers 0: the copies made stay, and the pages keep using the
// files outside.
TEST_F(CopyActions, AStoppedGatherAnswersFailure) {
    TSiteURL* root = PutSites();
    // cancelAfter of 1 stops the gather partway, and the yes answer goes to the yes/no question
    // expected as the last alert.
    bar.cancelAfter = 1;
    AlertAnswer() = TAlert::kYes;
    TSiteGatherAction gather(root, In("archive/"));
    EXPECT_EQ(gather.Do(0), 0);
    ASSERT_FALSE(ShownAlerts().empty());
    EXPECT_EQ(ShownAlerts().back().kind, TAlert::kYesNoAlert);
    EXPECT_EQ(Read("site/other.html"), "<img src=\"../outside/logo.gif\">\n");
    // No notice is sent and other.html is unchanged, so no page was repointed even though copies
    // were made.
    EXPECT_TRUE(editor.notices.empty());
    TZQArray<TSiteURL*> left;
    gather.GetNewExternals(left);
    EXPECT_EQ(left.GetNumberOfValues(), 0u);
}
