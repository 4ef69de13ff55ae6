/*
 * Tests the move and rename actions on a scratch site built by PutSite: TSiteMoveAction moves
 * items into a folder and TSiteRenameAction renames a file or an anchor, each run through Do and
 * checked on disk, in rewritten referrers, in the link model, in alerts and in editor notices.
 * Failure cases use read-only or small mounts, a filled disk, or a replacement fault set with
 * SetReplacementFault, and expect the scratch folder to match a snapshot taken beforehand. Looping
 * tests reset the handle and URL tables and remove what they made at the end of each pass, so
 * PutSite starts the next pass fresh.
 */
#include <cerrno>
#include <filesystem>
#include <string>

#include "site/Kernel/actions/move_actions.h"
#include "site/Kernel/actions/tests/action_fixture.h"
#include "site/Kernel/file_replace.h"

namespace {

namespace fs = std::filesystem;

using MoveActions = SiteActions;

// A replacement fault that answers ENOSPC whatever the path, making the write of a referrer fail
// as on a full disk.
int NoRoom(const char*) { return ENOSPC; }

}  // namespace

TEST_F(MoveActions, AMoveTellsTheEditorOfEachItemThatMovedAndRewritesItsReferrers) {
    PutSite();
    // Taken before Do because the notice must carry the name docs/ had before it moved.
    std::string oldText = URL("docs/")->GetEscapedString(1);
    TSiteMoveAction move(URL("docs/"), URL("archive/"));
    EXPECT_EQ(move.Do(0), 1);
    EXPECT_TRUE(fs::exists(scratch.Path("archive/docs/guide.html")));
    EXPECT_EQ(Texts(URL("index.html")).count("archive/docs/guide.html"), 1u);
    EXPECT_NE(Read("index.html").find("archive/docs/pic.gif"), std::string::npos);
    ASSERT_EQ(editor.notices.size(), 1u);
    EXPECT_EQ(editor.notices[0].code, 'fsMD');
    EXPECT_EQ(editor.notices[0].first, oldText);
    // The notice pairs the old text of docs/ with the text of the destination folder, not the new
    // path of the moved item.
    EXPECT_EQ(editor.notices[0].second, URL("archive/")->GetEscapedString(1));
    TZQArray<TURLHandle> moved;
    move.GetMovedURLs(moved);
    ASSERT_EQ(moved.GetNumberOfValues(), 1u);
    EXPECT_EQ(moved[0].GetURL(), URL("archive/docs/"));
    // The question was asked with the number of pages whose links change.
    ASSERT_FALSE(ShownAlerts().empty());
    // The count in the question is the number of pages whose links the move rewrites.
    EXPECT_NE(ShownAlerts()[0].text.find("3 pages"), std::string::npos) << ShownAlerts()[0].text;
}

// Each item is checked before anything moves.
TEST_F(MoveActions, ARefusedItemMovesNothing) {
    PutSite();
    // archive/other.html takes the name other.html would need; Load rereads the site so the model
    // knows of it.
    Put("archive/other.html", "taken");
    Load();
    const auto before = Snapshot(scratch.Path(""));
    TZQArray<TSiteURL*> items;
    items.Append(URL("docs/"));
    items.Append(URL("other.html"));
    // other.html is refused and the snapshot is unchanged, so docs/, checked first, did not move
    // either.
    EXPECT_EQ(TSiteMoveAction(items, URL("archive/")).Do(0), 0);
    ASSERT_EQ(ShownAlerts().size(), 1u);
    EXPECT_NE(ShownAlerts()[0].text.find("already there"), std::string::npos);
    EXPECT_EQ(Snapshot(scratch.Path("")), before);
    // Into the folder it is in: refused without a word.
    ShownAlerts().clear();
    // A move into the folder the item is already in answers 0 with no alert and no notice.
    EXPECT_EQ(TSiteMoveAction(URL("docs/guide.html"), URL("docs/")).Do(0), 0);
    EXPECT_TRUE(ShownAlerts().empty());
    EXPECT_TRUE(editor.notices.empty());
}

// A rename that fails tells the editor nothing, so that no open page and no URL object of
// the editor takes a name the file does not have; the site model keeps the old name too.
TEST_F(MoveActions, AFailedRenameTellsTheEditorNothing) {
    // Read-only docs/ fails with EROFS; a referrer write stopped by NoRoom and a full disk both
    // fail with ENOSPC.
    enum EFault { kReadOnlyFolder, kReferrerNotWritten, kFull };
    for (EFault fault : {kReadOnlyFolder, kReferrerNotWritten, kFull}) {
        SCOPED_TRACE(fault);
        // The small mount is kept only for kFull; PutSite runs after mounting so the site lies on
        // that file system.
        TTestMount small = TTestMount::Small(scratch.Path(""), "256k");
        if (fault == kFull)
            ASSERT_TRUE(small.IsMounted());
        else
            small.Release();
        PutSite();
        if (fault == kFull)
            FillUp(scratch.Path(""));
        ShownAlerts().clear();
        editor.notices.clear();
        const auto before = Snapshot(scratch.Path(""));
        // The read-only mount goes on after the snapshot, which is taken of the unchanged site.
        TTestMount mount = TTestMount::ReadOnly(scratch.Path("docs"));
        if (fault == kReadOnlyFolder)
            ASSERT_TRUE(mount.IsMounted());
        else
            mount.Release();
        if (fault == kReferrerNotWritten)
            SetReplacementFault(NoRoom);
        char name[] = "manual.html";
        // Each fault is tried both quiet and not: the error alert always comes, preceded by the
        // question when not quiet.
        for (int quiet : {0, 1}) {
            ShownAlerts().clear();
            EXPECT_EQ(TSiteRenameAction(URL("docs/guide.html"), name).Do(quiet), 0);
            EXPECT_TRUE(editor.notices.empty());
            // The error is shown even to a quiet caller, with why (after the question when not quiet).
            ASSERT_EQ(ShownAlerts().size(), quiet ? 1u : 2u);
            EXPECT_NE(ShownAlerts().back().text.find("could not be changed"), std::string::npos);
            EXPECT_NE(ShownAlerts().back().text.find(std::strerror(fault == kReadOnlyFolder ? EROFS : ENOSPC)),
                      std::string::npos)
                << ShownAlerts().back().text;
        }
        // The fault is cleared and the mount released before comparing, so the later writes of
        // this pass behave normally.
        SetReplacementFault(nullptr);
        mount.Release();
        EXPECT_EQ(Snapshot(scratch.Path("")), before);
        RemoveFiller(scratch.Path(""));
        // The model keeps the old name: manual.html is unknown, guide.html is still kOK and
        // index.html still links to it.
        EXPECT_FALSE(Known("docs/manual.html"));
        EXPECT_EQ(URL("docs/guide.html")->GetStatus(), TURL::kOK);
        EXPECT_EQ(Texts(URL("index.html")).count("docs/guide.html"), 1u);
        EXPECT_EQ(Texts(URL("docs/guide.html"), true), (std::set<std::string>{"index.html"}));
        TURLHandle::NukeTable();
        TURL::ResetURLTable();
        small.Release();
    }
    // With nothing in its way the rename goes through, and only then the editor hears of it.
    PutSite();
    std::string oldText = URL("docs/guide.html")->GetEscapedString(1);
    char name[] = "manual.html";
    // Quiet and unobstructed, the rename answers 1 and sends one 'fsRF' notice with the old text
    // and the bare new name.
    EXPECT_EQ(TSiteRenameAction(URL("docs/guide.html"), name).Do(1), 1);
    ASSERT_EQ(editor.notices.size(), 1u);
    EXPECT_EQ(editor.notices[0].code, 'fsRF');
    EXPECT_EQ(editor.notices[0].first, oldText);
    EXPECT_EQ(editor.notices[0].text, "manual.html");
    EXPECT_EQ(Texts(URL("index.html")).count("docs/manual.html"), 1u);
}

// A name that would build a path outside the folder is refused whether or not the action is
// quiet; the characters that only Windows refuses are checked only for a caller that asks.
TEST_F(MoveActions, ANewNameNamesAnEntryOfTheSameFolder) {
    struct TCase {
        const char* name;
        int quiet;
        int answer;
        // A case passes when Do answers answer and, when shown is set, the single alert contains
        // it.
        const char* shown;  // what the alert says; null when none is shown
    } cases[] = {
        {"../escaped.html", 1, 0, nullptr}, {"../escaped.html", 0, 0, "character /"}, {"..", 1, 0, nullptr},
        {"..", 0, 0, "\"..\" cannot be"},  {".", 1, 0, nullptr},                      {"", 1, 0, nullptr},
        {"sub/x.html", 1, 0, nullptr},
        {"a:b.html", 0, 0, "character :"},  {"a|b.html", 0, 0, "character |"},          {"a:b.html", 1, 1, nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " quiet " + std::to_string(c.quiet));
        PutSite();
        ShownAlerts().clear();
        editor.notices.clear();
        const auto before = Snapshot(scratch.Path(""));
        std::string name = c.name;
        // The name is copied into a std::string because the action takes a writable char*, which
        // data() provides.
        EXPECT_EQ(TSiteRenameAction(URL("docs/guide.html"), name.data()).Do(c.quiet), c.answer);
        if (c.shown) {
            ASSERT_EQ(ShownAlerts().size(), 1u);
            EXPECT_NE(ShownAlerts()[0].text.find(c.shown), std::string::npos)
                << ShownAlerts()[0].text;
        } else {
            EXPECT_TRUE(ShownAlerts().empty());
        }
        if (c.answer) {
            EXPECT_TRUE(fs::exists(scratch.Path(std::string("docs/") + c.name)));
            EXPECT_EQ(editor.notices.size(), 1u);
        } else {
            EXPECT_EQ(Snapshot(scratch.Path("")), before);
            // "../escaped.html" from docs/ would name this file in the scratch root, so it must
            // not exist.
            EXPECT_FALSE(fs::exists(scratch.Path("escaped.html")));
            EXPECT_TRUE(editor.notices.empty());
        }
        TURLHandle::NukeTable();
        TURL::ResetURLTable();
        // docs/ is removed so the next case's PutSite rebuilds it with guide.html.
        fs::remove_all(scratch.Path("docs"));
    }
}

TEST_F(MoveActions, AChangedExtensionIsAskedAbout) {
    struct TCase {
        const char* file;
        const char* name;
        const char* question;  // null: none asked
    } cases[] = {
        {"docs/page.htm", "page.html", nullptr},
        {"docs/pic.gif", "pic.jpg", "changes from .gif to .jpg"},
        {"docs/pic.gif", "pic", "loses its extension .gif"},
        {"docs/pic.gif", "PIC.GIF", nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        PutSite();
        Put("docs/page.htm", "<p>");
        Load();
        ShownAlerts().clear();
        // kNoAnswer declines any question, so an asked rename leaves the file in place; the answer
        // is set back to kOK at the end of each case.
        AlertAnswer() = TAlert::kNoAnswer;
        std::string name = c.name;
        int answer = TSiteRenameAction(URL(c.file), name.data()).Do(0);
        if (c.question) {
            EXPECT_EQ(answer, 0);
            ASSERT_GE(ShownAlerts().size(), 1u);
            EXPECT_NE(ShownAlerts()[0].text.find(c.question), std::string::npos) << ShownAlerts()[0].text;
            EXPECT_TRUE(fs::exists(scratch.Path(c.file)));
        } else {
            // Only the question about the links, declined.
            for (const TShownAlert& alert : ShownAlerts())
                EXPECT_EQ(alert.text.find("extension"), std::string::npos) << alert.text;
        }
        AlertAnswer() = TAlert::kOK;
        TURLHandle::NukeTable();
        TURL::ResetURLTable();
        fs::remove_all(scratch.Path("docs"));
    }
}

TEST_F(MoveActions, AnAnchorIsNotRenamedOntoAnotherOfItsPage) {
    PutSite();
    char taken[] = "more";
    // guide.html already has an anchor named "more", so renaming #part onto it is refused with
    // "already there".
    EXPECT_EQ(TSiteRenameAction(URL("docs/guide.html#part"), taken).Do(0), 0);
    ASSERT_EQ(ShownAlerts().size(), 1u);
    EXPECT_NE(ShownAlerts()[0].text.find("already there"), std::string::npos);
    char free[] = "section";
    // A free name goes through: index.html's link becomes #section and one 'fsRA' notice carries
    // the new name.
    EXPECT_EQ(TSiteRenameAction(URL("docs/guide.html#part"), free).Do(1), 1);
    EXPECT_NE(Read("index.html").find("docs/guide.html#section"), std::string::npos);
    ASSERT_EQ(editor.notices.size(), 1u);
    EXPECT_EQ(editor.notices[0].code, 'fsRA');
    EXPECT_EQ(editor.notices[0].text, "section");
}

// A move into another file system copies, makes the copy durable and only then removes the
// source; into a full or read-only folder it moves nothing, loses nothing and says why.
TEST_F(MoveActions, AMoveIntoAFolderOfAnotherFileSystemOrOneThatCannotTakeIt) {
    // A 256k mount on archive/ makes it another file system; kFull fills it and kReadOnly adds a
    // read-only mount over it.
    enum EFault { kOtherFileSystem, kFull, kReadOnly };
    for (EFault fault : {kOtherFileSystem, kFull, kReadOnly}) {
        SCOPED_TRACE(fault);
        PutSite();
        ShownAlerts().clear();
        editor.notices.clear();
        TTestMount small = TTestMount::Small(scratch.Path("archive"), "256k");
        ASSERT_TRUE(small.IsMounted());
        if (fault == kFull)
            FillUp(scratch.Path("archive"));
        TTestMount readOnly = TTestMount::ReadOnly(scratch.Path("archive"));
        if (fault != kReadOnly)
            readOnly.Release();
        const auto before = Snapshot(scratch.Path(""));
        {  // the handles go before the table
            TSiteMoveAction move(URL("docs/"), URL("archive/"));
            // Do is expected to answer 0 only for the read-only case; the full case is told apart
            // by its empty list of moved URLs and its alert.
            EXPECT_EQ(move.Do(0), fault == kReadOnly ? 0 : 1);
            TZQArray<TURLHandle> moved;
            move.GetMovedURLs(moved);
            if (fault == kOtherFileSystem) {
                EXPECT_EQ(moved.GetNumberOfValues(), 1u);
                EXPECT_FALSE(fs::exists(scratch.Path("docs")));
                // Across file systems the source folder is gone and the moved page's links gain
                // one ../ for the deeper folder.
                EXPECT_EQ(Read("archive/docs/guide.html").find("../../index.html") != std::string::npos, true);
                EXPECT_NE(Read("index.html").find("archive/docs/pic.gif"), std::string::npos);
                EXPECT_EQ(NoticeCodes(), std::vector<int>{'fsMD'});
            } else {
                EXPECT_EQ(moved.GetNumberOfValues(), 0u);
                // On failure nothing moved, no notice went out, and index.html still links to
                // docs/guide.html in the model.
                EXPECT_EQ(Snapshot(scratch.Path("")), before);
                EXPECT_TRUE(editor.notices.empty());
                ASSERT_FALSE(ShownAlerts().empty());
                const std::string& shown = ShownAlerts().back().text;
                if (fault == kFull)
                    EXPECT_NE(shown.find("could not be moved"), std::string::npos) << shown;
                if (fault == kFull)
                    EXPECT_NE(shown.find(std::strerror(ENOSPC)), std::string::npos) << shown;
                else
                    EXPECT_NE(shown.find("cannot be changed"), std::string::npos) << shown;
                EXPECT_EQ(Texts(URL("index.html")).count("docs/guide.html"), 1u);
            }
        }
        readOnly.Release();
        RemoveFiller(scratch.Path("archive"));
        small.Release();
        TURLHandle::NukeTable();
        TURL::ResetURLTable();
        // The whole scratch folder is emptied and made again, so the next pass mounts on a new
        // archive/.
        fs::remove_all(scratch.Path(""));
        fs::create_directories(scratch.Path(""));
    }
}
