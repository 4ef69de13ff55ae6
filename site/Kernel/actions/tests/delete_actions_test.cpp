#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "site/Kernel/actions/delete_actions.h"
#include "site/Kernel/actions/tests/action_fixture.h"
#include "site/Kernel/actions/trash.h"
#include "site/Kernel/file_replace.h"
#include "testing/command_output.h"

namespace {

namespace fs = std::filesystem;

// The site's own home trash: XDG_DATA_HOME in the scratch folder, on the site's file system.
class DeleteActions : public SiteActions {
protected:
    DeleteActions() {
        const char* old = getenv("XDG_DATA_HOME");
        hadData = old != nullptr;
        oldData = old ? old : "";
        dataHome = scratch.Path("data");
        fs::create_directories(dataHome);
        setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
        site = scratch.Path("site");
        fs::create_directories(site);
    }
    ~DeleteActions() override {
        if (hadData)
            setenv("XDG_DATA_HOME", oldData.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }
    // The site lies in site/ so that the trash stays out of it.
    TSiteURL* PutSiteIn() {
        Put("site/index.html", kIndexPage);
        Put("site/other.html", kOtherPage);
        Put("site/docs/guide.html", kGuidePage);
        Put("site/docs/pic.gif", "GIF89a");
        return LoadSite();
    }
    std::string Trash() { return dataHome + "/Trash"; }

    bool hadData;
    std::string oldData, dataHome, site;
};

// "Path=" and "DeletionDate=" of a .trashinfo file.
std::pair<std::string, std::string> InfoOf(const std::string& file) {
    std::string text = ScratchFolder::Contents(file), path, date;
    EXPECT_EQ(text.rfind("[Trash Info]\n", 0), 0u) << text;
    size_t at = text.find("\nPath=");
    if (at != std::string::npos)
        path = text.substr(at + 6, text.find('\n', at + 1) - at - 6);
    at = text.find("\nDeletionDate=");
    if (at != std::string::npos)
        date = text.substr(at + 14, text.find('\n', at + 1) - at - 14);
    return {path, date};
}

}  // namespace

TEST_F(DeleteActions, DeletedFilesGoToTheTrashWithTheirPlaces) {
    PutSiteIn();
    Put("site/with space.html", "<p>");
    Put("site/pic.gif", "GIF87a");
    TSiteURL* spaced = TSiteURL::CreateURL(
        (std::string("file://") + TURL::EscapeSeparatedFilename((site + "/with space.html").c_str(), '/')).c_str(),
        nullptr);
    spaced->UpdateModDate();
    AlertAnswer() = TAlert::kYes;
    // The folder with a file of it goes once; the second pic.gif takes another name in the trash.
    TSiteDeleteAction action(List({In("docs/"), In("docs/guide.html"), In("pic.gif"), spaced}));
    EXPECT_EQ(action.Do(0), 1);
    ASSERT_EQ(ShownAlerts().size(), 1u);
    EXPECT_EQ(ShownAlerts()[0].kind, TAlert::kYesNoAlert);
    EXPECT_NE(ShownAlerts()[0].text.find("the selection"), std::string::npos);
    EXPECT_FALSE(fs::exists(site + "/docs"));
    EXPECT_EQ(ScratchFolder::Contents(Trash() + "/files/docs/pic.gif"), "GIF89a");
    EXPECT_EQ(ScratchFolder::Contents(Trash() + "/files/pic.gif"), "GIF87a");
    struct TEntry {
        const char* name;
        std::string path;
    } entries[] = {{"docs", site + "/docs"}, {"pic.gif", site + "/pic.gif"}, {"with space.html", site + "/with%20space.html"}};
    for (const TEntry& entry : entries) {
        auto [path, date] = InfoOf(Trash() + "/info/" + entry.name + ".trashinfo");
        EXPECT_EQ(path, entry.path);
        EXPECT_EQ(date.size(), 19u) << date;
        EXPECT_EQ(date[10], 'T') << date;
    }
    // The editor heard of each deletion; the model lost the deleted files' links, while the
    // pages that linked to them still do.
    EXPECT_EQ(NoticeCodes(), (std::vector<int>{'refh', 'refh', 'refh'}));
    EXPECT_EQ(In("docs/guide.html")->GetNumberOfLinks(), 0u);
    EXPECT_EQ(Texts(In("index.html")).count("site/docs/guide.html"), 1u);

    // gio, the desktop's own reader of the trash, lists every entry with its place.
    int status = -1;
    std::string listed = Capture("XDG_DATA_HOME=" + Quote(dataHome) +
                                     " timeout 60 dbus-run-session -- gio trash --list 2>/dev/null",
                                 &status);
    EXPECT_EQ(status, 0) << listed;
    for (const TEntry& entry : entries) {
        std::string shown = entry.name == std::string("with space.html") ? site + "/with space.html" : entry.path;
        EXPECT_NE(listed.find("\t" + shown + "\n"), std::string::npos) << listed;
    }
}

// A file on another file system goes to the trash at the top of that file system.
TEST_F(DeleteActions, AFileOnAnotherFileSystemGoesToItsOwnTrash) {
    fs::create_directories(site + "/mounted");
    TTestMount mount = TTestMount::Small(site + "/mounted", "256k");
    ASSERT_TRUE(mount.IsMounted());
    PutSiteIn();
    Put("site/mounted/page.html", "<a href=\"../index.html\">i</a>");
    In("mounted/page.html")->UpdateModDate();
    AlertAnswer() = TAlert::kYes;
    EXPECT_EQ(TSiteDeleteAction(List({In("mounted/page.html")})).Do(0), 1);
    std::string trash = site + "/mounted/.Trash-" + std::to_string(getuid());
    EXPECT_EQ(ScratchFolder::Contents(trash + "/files/page.html"), "<a href=\"../index.html\">i</a>");
    EXPECT_EQ(InfoOf(trash + "/info/page.html.trashinfo").first, "page.html");
    EXPECT_FALSE(fs::exists(site + "/mounted/page.html"));
    EXPECT_FALSE(fs::exists(Trash() + "/files/page.html"));
}

// Where no trash can take a file (a read-only folder, a full disk) it is not deleted for good:
// it stays on disk and in the model, the editor is not told, and the user learns why.
TEST_F(DeleteActions, AFileNoTrashCanTakeStaysInTheSite) {
    enum EFault { kReadOnly, kFull };
    for (EFault fault : {kReadOnly, kFull}) {
        SCOPED_TRACE(fault);
        fs::remove_all(site);
        fs::create_directories(site + "/docs");
        TTestMount small = TTestMount::Small(site + "/docs", "64k");
        ASSERT_TRUE(small.IsMounted());
        PutSiteIn();
        ShownAlerts().clear();
        editor.notices.clear();
        TTestMount readOnly = TTestMount::ReadOnly(site + "/docs");
        if (fault == kReadOnly)
            ASSERT_TRUE(readOnly.IsMounted());
        else
            readOnly.Release(), FillUp(site + "/docs");
        const auto before = Snapshot(site);
        AlertAnswer() = TAlert::kYes;
        TSiteDeleteAction action(List({In("docs/guide.html"), In("other.html")}));
        EXPECT_EQ(action.Do(0), 0);
        // other.html, on the site's own file system, went; guide.html stays.
        EXPECT_FALSE(fs::exists(site + "/other.html"));
        EXPECT_EQ(ScratchFolder::Contents(site + "/docs/guide.html"), kGuidePage);
        ASSERT_EQ(action.GetFailures().size(), 1u);
        const std::string& why = action.GetFailures()[0];
        EXPECT_NE(why.find("guide.html"), std::string::npos) << why;
        EXPECT_NE(why.find(std::strerror(fault == kReadOnly ? EROFS : ENOSPC)), std::string::npos) << why;
        ASSERT_EQ(ShownAlerts().size(), 2u);
        EXPECT_NE(ShownAlerts()[1].text.find(why), std::string::npos);
        EXPECT_EQ(NoticeCodes(), std::vector<int>{'refh'});
        EXPECT_EQ(editor.notices[0].first, In("other.html")->GetEscapedString(1));
        EXPECT_EQ(Texts(In("docs/guide.html")).count("site/index.html"), 1u);
        // Nothing else changed; an empty trash folder may stay on the small file system.
        auto after = Snapshot(site), expected = before;
        EXPECT_EQ(expected.erase("other.html"), 1u);
        std::erase_if(after, [](const auto& entry) { return entry.first.find(".Trash-") != std::string::npos; });
        EXPECT_EQ(after, expected);
        readOnly.Release();
        RemoveFiller(site + "/docs");
        small.Release();
        TURLHandle::NukeTable();
        TURL::ResetURLTable();
    }
}

TEST_F(DeleteActions, DecliningOrAnAnchorAloneDeletesNothing) {
    PutSiteIn();
    AlertAnswer() = TAlert::kNo;
    EXPECT_EQ(TSiteDeleteAction(List({In("docs/pic.gif")})).Do(0), 0);
    AlertAnswer() = TAlert::kYes;
    EXPECT_EQ(TSiteDeleteAction(List({In("docs/guide.html#part")})).Do(0), 1);
    EXPECT_TRUE(fs::exists(site + "/docs/pic.gif"));
    EXPECT_TRUE(editor.notices.empty());
    EXPECT_EQ(ShownAlerts().size(), 2u);
}

TEST_F(DeleteActions, UnlinkingTakesTheLinksOutOfEveryPage) {
    PutSiteIn();
    TSiteUnlinkAction action(List({In("docs/guide.html"), In("docs/guide.html#part")}));
    EXPECT_EQ(action.Do(0), 1);
    EXPECT_EQ(Read("site/index.html").find("guide.html"), std::string::npos) << Read("site/index.html");
    EXPECT_NE(Read("site/index.html").find("docs/pic.gif"), std::string::npos);
    EXPECT_EQ(In("docs/guide.html")->GetNumberOfRefs(0, 1), 0u);
    EXPECT_EQ(NoticeCodes(), std::vector<int>{'fsUL'});
    // The page's links to its own anchor went with it.
    EXPECT_EQ(In("docs/guide.html#part")->GetNumberOfRefs(0, 1), 0u);
    ASSERT_GE(ShownAlerts().size(), 1u);
    EXPECT_NE(ShownAlerts()[0].text.find("2 pages"), std::string::npos) << ShownAlerts()[0].text;
    // Nobody links to it now: nothing is asked.
    ShownAlerts().clear();
    EXPECT_EQ(TSiteUnlinkAction(List({In("docs/guide.html")})).Do(0), 1);
    EXPECT_TRUE(ShownAlerts().empty());
}

// Pages that cannot be changed (a full disk, a read-only folder) keep all their links and are
// named; the action does not answer success.
TEST_F(DeleteActions, PagesThatCouldNotBeUnlinkedAreReported) {
    enum EFault { kFull, kReadOnly };
    for (EFault fault : {kFull, kReadOnly}) {
        SCOPED_TRACE(fault);
        fs::remove_all(site);
        fs::create_directories(site);
        TTestMount small = TTestMount::Small(site, "128k");
        ASSERT_TRUE(small.IsMounted());
        PutSiteIn();
        if (fault == kFull)
            FillUp(site);
        ShownAlerts().clear();
        editor.notices.clear();
        const auto before = Snapshot(site);
        TTestMount readOnly = TTestMount::ReadOnly(site + "/docs");
        if (fault == kReadOnly)
            ASSERT_TRUE(readOnly.IsMounted());
        else
            readOnly.Release();
        TSiteUnlinkAction action(List({In("docs/pic.gif")}));
        EXPECT_EQ(action.Do(0), 0);
        readOnly.Release();
        EXPECT_EQ(Snapshot(site), before);
        ASSERT_FALSE(action.GetFailures().empty());
        bool named = false;
        for (const std::string& failure : action.GetFailures())
            named |= failure.find(fault == kFull ? ".html" : "guide.html") != std::string::npos;
        EXPECT_TRUE(named) << action.GetFailures()[0];
        ASSERT_EQ(ShownAlerts().size(), 2u);
        EXPECT_NE(ShownAlerts()[1].text.find("still have their links"), std::string::npos);
        EXPECT_NE(ShownAlerts()[1].text.find(std::strerror(fault == kFull ? ENOSPC : EACCES)), std::string::npos)
            << ShownAlerts()[1].text;
        EXPECT_TRUE(editor.notices.empty());
        EXPECT_EQ(In("docs/pic.gif")->GetNumberOfRefs(0, 1), 2u);
        RemoveFiller(site);
        small.Release();
        TURLHandle::NukeTable();
        TURL::ResetURLTable();
    }
}
