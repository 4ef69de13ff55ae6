#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

#include "editor/foundation/services/alert.h"
#include "site/Kernel/file_replace.h"
#include "site/Kernel/tests/editor_host.h"
#include "site/Kernel/tests/disk_faults.h"
#include "site/Kernel/tree/site_operations.h"
#include "site/Kernel/tree/tests/site_oracles.h"
#include "site/Kernel/tree/tests/site_tree_fixture.h"
#include "testing/thrown_code.h"

namespace {

using SiteOperations = SiteTreeFixture;

// The bytes of before with each pair's first text replaced by its second, once, in order.
std::string Edited(std::string text, std::initializer_list<std::pair<std::string, std::string>> edits) {
    size_t at = 0;
    for (const auto& [from, to] : edits) {
        at = text.find(from, at);
        if (at == std::string::npos)
            return "<" + from + " not found>";
        text.replace(at, from.size(), to);
        at += to.size();
    }
    return text;
}

const std::string kIndex = R"(<html><!-- a "comment" --><a href="docs/guide.html">Guide</a>
<a href = x><img src="docs/pic.gif" alt="p"></a><a href="docs/guide.html#part">Part</a>
<a href="other.html">o</a></html>
)";
const std::string kOther = "<p><a href=\"docs/\">docs</a> <a href='x'>x</a> <a href=\"index.html\">i</a>\r\n";
const std::string kGuide = R"(<a name="part"></a><a href="../index.html">up</a> <a href="pic.gif">p</a>
<a href="#part">self</a> <a href="../other.html#x">o</a>
)";

class SiteWithDocs : public SiteOperations {
protected:
    SiteWithDocs() {
        Put("index.html", kIndex);
        Put("other.html", kOther);
        Put("docs/guide.html", kGuide);
        Put("docs/pic.gif", "GIF89a");
        std::filesystem::create_directory(scratch.Path("archive"));
        root = Load();
    }
    TSiteURL* root;
};

}  // namespace

TEST_F(SiteWithDocs, RenamingAPageRewritesOnlyTheLinksToIt) {
    TSiteURL* guide = URL("docs/guide.html");
    TURLHandle handle(guide);
    EXPECT_EQ(guide->RenameFile("manual.html", nullptr), TURL::kOK);
    EXPECT_FALSE(std::filesystem::exists(scratch.Path("docs/guide.html")));
    EXPECT_EQ(Read("docs/manual.html"), kGuide);
    EXPECT_EQ(Read("index.html"), Edited(kIndex, {{"docs/guide.html", "docs/manual.html"},
                                                  {"docs/guide.html#part", "docs/manual.html#part"}}));
    EXPECT_EQ(Read("other.html"), kOther);

    TSiteURL* manual = URL("docs/manual.html");
    EXPECT_EQ(handle.GetURL(), manual);
    EXPECT_EQ(TSiteURL::GetURL(("file://" + scratch.Path("docs/guide.html")).c_str(), nullptr), nullptr);
    EXPECT_EQ(Texts(URL("index.html")).count("docs/manual.html"), 1u);
    EXPECT_EQ(Texts(URL("index.html")).count("docs/manual.html#part"), 1u);
    EXPECT_EQ(Texts(manual),
              (std::set<std::string>{"index.html", "docs/pic.gif", "docs/manual.html#part", "other.html#x"}));
    EXPECT_EQ(Texts(manual, true), (std::set<std::string>{"index.html"}));
    EXPECT_EQ(Texts(URL("docs/manual.html#part"), true),
              (std::set<std::string>{"index.html", "docs/manual.html"}));
    EXPECT_EQ(Texts(URL("docs/pic.gif"), true), (std::set<std::string>{"index.html", "docs/manual.html"}));
}

TEST_F(SiteWithDocs, MovingAFolderRewritesTheLinksIntoItAndOutOfIt) {
    TSiteURL* docs = URL("docs/");
    EXPECT_EQ(docs->MoveDirectory(URL("archive/"), nullptr), TURL::kOK);
    EXPECT_TRUE(std::filesystem::exists(scratch.Path("archive/docs/guide.html")));
    EXPECT_EQ(Read("index.html"), Edited(kIndex, {{"docs/guide.html", "archive/docs/guide.html"},
                                                  {"docs/pic.gif", "archive/docs/pic.gif"},
                                                  {"docs/guide.html#part", "archive/docs/guide.html#part"}}));
    EXPECT_EQ(Read("other.html"), Edited(kOther, {{"docs/", "archive/docs/"}}));
    EXPECT_EQ(Read("archive/docs/guide.html"), Edited(kGuide, {{"../index.html", "../../index.html"},
                                                               {"../other.html#x", "../../other.html#x"}}));

    TSiteURL* guide = URL("archive/docs/guide.html");
    EXPECT_EQ(Texts(guide), (std::set<std::string>{"index.html", "archive/docs/pic.gif",
                                                   "archive/docs/guide.html#part", "other.html#x"}));
    EXPECT_EQ(Texts(URL("other.html"), true), (std::set<std::string>{"index.html"}));
    EXPECT_EQ(Texts(URL("other.html#x"), true), (std::set<std::string>{"archive/docs/guide.html"}));
    EXPECT_EQ(Texts(URL("archive/docs/"), true), (std::set<std::string>{"other.html"}));
    EXPECT_EQ(TSiteURL::GetURL(("file://" + scratch.Path("docs/")).c_str(), nullptr), nullptr);
    EXPECT_EQ(root->FindMissingFiles()->GetNumberOfLinks(), 0u);
}

TEST_F(SiteWithDocs, RenamingAnAnchorRewritesItsNameAndEveryLinkToIt) {
    TSiteURL* part = URL("docs/guide.html#part");
    EXPECT_EQ(part->RenameAnchor("chapter", nullptr), TURL::kOK);
    EXPECT_EQ(Read("docs/guide.html"), Edited(kGuide, {{"part", "chapter"}, {"#part", "#chapter"}}));
    EXPECT_EQ(Read("index.html"), Edited(kIndex, {{"guide.html#part", "guide.html#chapter"}}));
    EXPECT_EQ(Texts(URL("docs/guide.html#chapter"), true),
              (std::set<std::string>{"index.html", "docs/guide.html"}));
    EXPECT_EQ(TSiteURL::GetURL(("file://" + scratch.Path("docs/guide.html#part")).c_str(), nullptr), nullptr);
}

namespace {

// Every file below the folder with its bytes (a symbolic link as "-> target").
std::map<std::string, std::string> Snapshot(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        std::string name = entry.path().string().substr(folder.size());
        if (entry.is_symlink())
            files[name] = "-> " + std::filesystem::read_symlink(entry.path()).string();
        else if (entry.is_regular_file())
            files[name] = ScratchFolder::Contents(entry.path().string());
        else
            files[name + "/"] = "";
    }
    return files;
}

const char* gFaultFile = nullptr;

int FaultAt(const char* path) { return gFaultFile && std::string(path).find(gFaultFile) != std::string::npos ? EIO : 0; }

}  // namespace

// A move or rename that cannot change one of the files it has to fails as a whole, whether the
// file fails while its new content is written, while the new contents are put in place (after
// the disk move, which is then taken back), or cannot be written at all: every file of the site
// is as it was, the model too, and the answer and the message name the file.
TEST_F(SiteWithDocs, AnOperationThatCannotChangeAFileChangesNothing) {
    enum EFault { kWriting, kPuttingInPlace, kReadOnly };
    struct TCase {
        EFault fault;
        const char* file;
        bool move;
    } cases[] = {
        {kWriting, "index.html", false},         {kWriting, "other.html", true},
        {kPuttingInPlace, "index.html", false},  {kPuttingInPlace, "guide.html", true},
        {kPuttingInPlace, "other.html", true},   {kReadOnly, "index.html", false},
        {kReadOnly, "other.html", true},
    };
    const std::map<std::string, std::string> before = Snapshot(scratch.Path(""));
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.move ? " move" : " rename") + " fault " + std::to_string(c.fault));
        std::string path = scratch.Path(c.file == std::string("guide.html") ? "docs/guide.html" : c.file);
        bool boundReadOnly = false;
        if (c.fault == kWriting)
            collector.failing = path;
        if (c.fault == kPuttingInPlace) {
            gFaultFile = c.file;
            SetReplacementFault(FaultAt);
        }
        if (c.fault == kReadOnly) {
            // Root writes a file of mode 0444 all the same: a read-only bind mount stops it.
            boundReadOnly = geteuid() == 0 && mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) == 0;
            if (boundReadOnly)
                ASSERT_EQ(mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0);
            else
                ASSERT_EQ(chmod(path.c_str(), 0444), 0);
        }
        TURL::EStatus answer = c.move ? URL("docs/")->MoveDirectory(URL("archive/"), nullptr)
                                      : URL("docs/guide.html")->RenameFile("manual.html", nullptr);
        collector.failing.clear();
        SetReplacementFault(nullptr);
        if (boundReadOnly)
            umount2(path.c_str(), MNT_DETACH);
        chmod(path.c_str(), 0644);
        EXPECT_EQ(answer, TURL::kMissing);
        EXPECT_EQ(Snapshot(scratch.Path("")), before);
        ASSERT_EQ(GetUnchangedFiles().size(), 1u);
        EXPECT_EQ(GetUnchangedFiles()[0].find(c.file) != std::string::npos, true) << GetUnchangedFiles()[0];
        EXPECT_NE(GetOperationMessage().find(c.file), std::string::npos) << GetOperationMessage();
        EXPECT_EQ(Texts(URL("index.html")).count("docs/guide.html"), 1u);
        EXPECT_EQ(Texts(URL("docs/guide.html")).count("index.html"), 1u);
        EXPECT_EQ(URL("docs/guide.html")->GetStatus(), TURL::kOK);
    }
    // The same operations go through once nothing stands in their way.
    EXPECT_EQ(URL("docs/guide.html")->RenameFile("manual.html", nullptr), TURL::kOK);
    EXPECT_TRUE(GetUnchangedFiles().empty());
    EXPECT_EQ(Read("index.html"), Edited(kIndex, {{"docs/guide.html", "docs/manual.html"},
                                                  {"docs/guide.html#part", "docs/manual.html#part"}}));
}

TEST_F(SiteWithDocs, APageThatLinksToItselfLinksToItsNewName) {
    Put("self.html", R"(<a href="self.html">me</a>)");
    TSiteURL* self = URL("self.html");
    int locked = 0;
    self->LoadLinksByDirectory(loadCount, locked, nullptr, 1);
    EXPECT_EQ(self->RenameFile("me.html", nullptr), TURL::kOK);
    TSiteURL* me = URL("me.html");
    EXPECT_EQ(Texts(me), (std::set<std::string>{"me.html"}));
    EXPECT_EQ(Texts(me, true), (std::set<std::string>{"me.html"}));
    EXPECT_EQ(Read("me.html"), R"(<a href="me.html">me</a>)");
}

TEST_F(SiteWithDocs, ARenameNeverReplacesWhatIsThereNorLeavesTheFolder) {
    struct TCase {
        const char* name;
        long code;
    } cases[] = {{"other.html", EEXIST},
                 {"../escape.html", EINVAL},
                 {"a/b.html", EINVAL},
                 {"..", EINVAL},
                 {"", EINVAL}};
    TSiteURL* index = URL("index.html");
    for (const TCase& c : cases) {
        try {
            index->RenameFile(c.name, nullptr);
            ADD_FAILURE() << c.name << " renamed";
        } catch (long code) {
            EXPECT_EQ(code, c.code) << c.name;
        }
    }
    EXPECT_EQ(Read("index.html"), kIndex);
    EXPECT_EQ(Read("other.html"), kOther);
    EXPECT_FALSE(std::filesystem::exists(scratch.Path("../escape.html")));
}

TEST_F(SiteWithDocs, AFailedMoveAnswers2AndChangesNothing) {
    TSiteURL* docs = URL("docs/");
    std::filesystem::create_directory(scratch.Path("docs/sub"));
    EXPECT_EQ(docs->MoveDirectory(URL("docs/sub/"), nullptr), TURL::kMissing);
    Put("archive/docs", "a file in the way");
    EXPECT_EQ(docs->MoveDirectory(URL("archive/"), nullptr), TURL::kMissing);
    EXPECT_EQ(Read("index.html"), kIndex);
    EXPECT_EQ(Texts(URL("index.html")).count("docs/guide.html"), 1u);
}

TEST_F(SiteWithDocs, AStopConfirmedEndsTheWorkWith5AndNoFurtherFileChanges) {
    TTestStatusBar bar;
    bar.cancelAfter = 1;  // the first report asks to stop
    static int answer;
    SetAlertPresenter([](const char*, int, int, int) { return answer; });
    TProgressIndicator progress("moving", 10, TProgressIndicator::kCancelAnswers, nullptr, 60);
    answer = TAlert::kYes;
    EXPECT_EQ(URL("docs/")->MoveDirectory(URL("archive/"), &progress), TURL::kCancelled);
    SetAlertPresenter(nullptr);
    // Nothing was moved nor rewritten, in the files and in the model.
    EXPECT_EQ(Read("index.html"), kIndex);
    EXPECT_EQ(Read("other.html"), kOther);
    EXPECT_EQ(Read("docs/guide.html"), kGuide);
    EXPECT_FALSE(std::filesystem::exists(scratch.Path("archive/docs")));
    EXPECT_EQ(Texts(URL("index.html")).count("docs/guide.html"), 1u);
    EXPECT_EQ(Texts(URL("docs/guide.html")).count("index.html"), 1u);
}

// An indicator that throws its stop is asked the same question between files: Yes ends the work
// there with 5, No goes on to the end; the stop never leaves the operation halfway.
TEST_F(SiteWithDocs, AStopThrownByTheIndicatorIsTheSameQuestion) {
    TTestStatusBar bar;
    bar.cancelAfter = 1;
    static int answer;
    SetAlertPresenter([](const char*, int, int, int) { return answer; });
    TProgressIndicator progress("moving", 10, TProgressIndicator::kCancelThrows, nullptr, 60);
    answer = TAlert::kNo;
    EXPECT_EQ(URL("other.html")->RenameFile("second.html", &progress), TURL::kOK);
    EXPECT_EQ(Read("index.html"), Edited(kIndex, {{"other.html", "second.html"}}));
    answer = TAlert::kYes;
    EXPECT_EQ(URL("docs/")->MoveDirectory(URL("archive/"), &progress), TURL::kCancelled);
    SetAlertPresenter(nullptr);
    EXPECT_EQ(Read("second.html"), kOther);
    EXPECT_EQ(Read("docs/guide.html"), Edited(kGuide, {{"../other.html#x", "../second.html#x"}}));
    EXPECT_FALSE(std::filesystem::exists(scratch.Path("archive/docs")));
}

TEST_F(SiteWithDocs, ChangeAndUnlinkRewriteEveryReferrer) {
    TSiteURL* other = URL("other.html");
    TSiteURL* fresh = URL("fresh.html");
    EXPECT_EQ(fresh->ChangeURL(URL("nobody.html"), nullptr), TURL::kOK);
    EXPECT_EQ(fresh->ChangeURL(other, nullptr), TURL::kOK);
    EXPECT_EQ(Read("index.html"), Edited(kIndex, {{"other.html", "fresh.html"}}));
    EXPECT_EQ(Texts(fresh, true), (std::set<std::string>{"index.html"}));
    EXPECT_EQ(other->GetNumberOfRefs(0, 1), 0u);

    EXPECT_EQ(URL("docs/pic.gif")->UnlinkURL(nullptr), TURL::kOK);
    EXPECT_EQ(Read("index.html"),
              Edited(kIndex, {{R"( src="docs/pic.gif")", ""}, {"other.html", "fresh.html"}}));
    EXPECT_EQ(Read("docs/guide.html"), Edited(kGuide, {{R"( href="pic.gif")", ""}}));
    EXPECT_EQ(URL("docs/pic.gif")->GetNumberOfRefs(0, 1), 0u);
}

TEST_F(SiteWithDocs, TheFolderGuardStepsOutOfAFolderThatMoves) {
    std::string before = std::filesystem::current_path();
    std::filesystem::current_path(scratch.Path("docs"));
    EXPECT_EQ(URL("docs/")->MoveDirectory(URL("archive/"), nullptr), TURL::kOK);
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(scratch.Path("archive")));
    std::filesystem::current_path(before);
}

TEST_F(SiteWithDocs, ExactCaseIsTheCaseOnDisk) {
    EXPECT_TRUE(ExistsWithExactCase(scratch.Path("index.html").c_str()));
    EXPECT_FALSE(ExistsWithExactCase(scratch.Path("Index.html").c_str()));
    EXPECT_FALSE(ExistsWithExactCase(scratch.Path("none.html").c_str()));
}

TEST_F(SiteWithDocs, ASourceThatVanishedIsReportedToTheSiteWindow) {
    struct TWindow : CVorrelsComponent {
        TWindow() : CVorrelsComponent("Vandrel") {}
        intptr_t Dispatch(const char*, int command, intptr_t a1, intptr_t a2, intptr_t) override {
            if (command == 6 && a1 == 'fpRF')
                removed = reinterpret_cast<CString*>(a2)->GetString();
            return 0;
        }
        std::string removed;
    } window;
    TSiteURL* other = URL("other.html");
    EXPECT_TRUE(CheckSourceExists(other));
    std::filesystem::remove(scratch.Path("other.html"));
    EXPECT_FALSE(CheckSourceExists(other));
    EXPECT_EQ(window.removed, other->GetAsString(1));
}

TEST_F(SiteWithDocs, ANewNameIsAFileNameEvenWithTheURLGrammarsCharacters) {
    for (const char* name : {"a#b.html", "50%.html", "why?.html", "x:y.html"}) {
        TSiteURL* other = URL("other.html");
        EXPECT_EQ(other->RenameFile(name, nullptr), TURL::kOK) << name;
        EXPECT_TRUE(std::filesystem::exists(scratch.Path(name))) << name;
        TSiteURL* renamed = URL("index.html")->GetLink(URL("index.html")->GetNumberOfLinks() - 1);
        EXPECT_STREQ(renamed->GetAsFilename(1), scratch.Path(name).c_str());
        EXPECT_EQ(renamed->GetType(), 'html');
        EXPECT_EQ(renamed->RenameFile("other.html", nullptr), TURL::kOK);
    }
    EXPECT_EQ(Read("index.html"), kIndex);
}

TEST_F(SiteOperations, LinksWrittenTheLongWayRoundAreWrittenShortAndThePageLeavesTheWarnings) {
    Put("page.html", R"(<a href="./b.html">b</a> <a href="sub/../c.html">c</a> <a href="d.html">d</a>)");
    Load();
    TSiteURL* warning = TSiteURL::FindWarningURLs();
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(TSiteURL::MinimizeLinks(warning, nullptr), TURL::kOK);
    EXPECT_EQ(Read("page.html"), R"(<a href="b.html">b</a> <a href="c.html">c</a> <a href="d.html">d</a>)");
    EXPECT_FALSE(URL("page.html")->HasNonMinimalLinks());
    EXPECT_EQ(TSiteURL::FindWarningURLs(), nullptr);
}

TEST_F(SiteOperations, LinksOfAMovedFolderThatNameItAreRewrittenToo) {
    std::string page = R"(<a href="../docs/b.html">b</a> <a href="b.html">b</a> <a href=")" +
                       scratch.Path("docs/b.html") + R"(">root</a> <a href="../index.html">i</a>)";
    Put("docs/a.html", page);
    Put("docs/b.html", "");
    Put("index.html", "");
    Load();
    EXPECT_EQ(URL("docs/")->RenameDirectory("manual", nullptr), TURL::kOK);
    EXPECT_EQ(
        Read("manual/a.html"),
        R"(<a href="b.html">b</a> <a href="b.html">b</a> <a href="b.html">root</a> <a href="../index.html">i</a>)");
    EXPECT_EQ(Texts(URL("manual/a.html")), (std::set<std::string>{"manual/b.html", "index.html"}));
}

// Every link of every moved page is read from the page's place before the move and written for
// its place after it: links that climb out of the moved folder and come back into it as well.
TEST_F(SiteOperations, LinksThatLeaveAMovedFolderAndComeBackFollowIt) {
    struct TCase {
        const char* folder;
        const char* into;  // the folder moved into; null: renamed to "english"
        const char* page;  // where the page is then
        const char* expected;
        std::set<std::string> links;
    } cases[] = {
        {"en/", nullptr, "english/howto/page.html",
         R"(<a href="../mod/x.html">a</a> <a href="../mod/x.html">b</a> <a href="../../index.html">c</a>)",
         {"english/mod/x.html", "index.html"}},
        // Moved whole, en/ still holds both pages: the climb still comes back into it.
        {"en/", "archive/", "archive/en/howto/page.html",
         R"(<a href="../../en/mod/x.html">a</a> <a href="../mod/x.html">b</a> <a href="../../../index.html">c</a>)",
         {"archive/en/mod/x.html", "index.html"}},
        {"en/howto/", "", "howto/page.html",
         R"(<a href="../en/mod/x.html">a</a> <a href="../en/mod/x.html">b</a> <a href="../index.html">c</a>)",
         {"en/mod/x.html", "index.html"}},
        {"en/howto/", "archive/", "archive/howto/page.html",
         R"(<a href="../../en/mod/x.html">a</a> <a href="../../en/mod/x.html">b</a> <a href="../../index.html">c</a>)",
         {"en/mod/x.html", "index.html"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.page);
        std::filesystem::remove_all(scratch.Path(""));
        std::filesystem::create_directories(scratch.Path("archive"));
        Put("en/howto/page.html",
            R"(<a href="../../en/mod/x.html">a</a> <a href="../mod/x.html">b</a> <a href="../../index.html">c</a>)");
        Put("en/mod/x.html", R"(<a href="../../en/howto/page.html">back</a>)");
        Put("index.html", R"(<a href="en/mod/x.html">x</a>)");
        TURLHandle::NukeTable();
        TURL::ResetURLTable();
        Load();
        ASSERT_EQ(SiteFaults(scratch.Path("")), std::vector<std::string>{});
        TURL::EStatus answer = c.into ? URL(c.folder)->MoveDirectory(URL(c.into), nullptr)
                                      : URL(c.folder)->RenameDirectory("english", nullptr);
        EXPECT_EQ(answer, TURL::kOK);
        EXPECT_EQ(Read(c.page), c.expected);
        EXPECT_EQ(SiteFaults(scratch.Path("")), std::vector<std::string>{});
        EXPECT_EQ(Texts(URL(c.page)), c.links);
    }
}

// Symbolic links: one that leads out of the site is not followed and nothing behind it is ever
// written; a page reached by two names is written once, under its real name; a move or rename
// that would leave a link of the site leading elsewhere gives it the text that keeps its file.
TEST_F(SiteOperations, SymbolicLinksNeverLeadAnOperationOutOfTheSiteNorDangle) {
    const std::string outside = scratch.Path("../outside-" + std::to_string(getpid()));
    std::filesystem::create_directories(outside);
    ScratchFolder::Put(outside + "/secret.html", "<a href=\"../site/index.html\">s</a>");
    ScratchFolder::Put(outside + "/other.html", "<a href=\"secret.html\">o</a>");
    Put("index.html", R"(<a href="shared/page.html">s</a> <a href="en/page.html">e</a> <a href="out.html">o</a>)");
    Put("shared/page.html", R"(<a href="../index.html">i</a>)");
    std::filesystem::create_directories(scratch.Path("en"));
    std::filesystem::create_directories(scratch.Path("archive"));
    std::filesystem::create_symlink("../shared/page.html", scratch.Path("en/page.html"));
    std::filesystem::create_directory_symlink(outside, scratch.Path("ext"));
    std::filesystem::create_symlink(outside + "/other.html", scratch.Path("out.html"));
    const auto outsideBefore = Snapshot(outside);
    Load();
    ASSERT_EQ(SiteFaults(scratch.Path("")), std::vector<std::string>{}) << "the site as built";
    std::set<std::string> warned;
    for (const TLoadWarning& warning : GetLoadWarnings())
        if (warning.kind == kLoadWarningOutsideSite)
            warned.insert(warning.path.substr(scratch.Path("").size()));
    EXPECT_EQ(warned, (std::set<std::string>{"ext", "out.html"}));
    EXPECT_EQ(TSiteURL::GetURL(("file://" + scratch.Path("ext/secret.html")).c_str(), nullptr), nullptr);
    EXPECT_EQ(URL("out.html")->GetNumberOfLinks(), 0u);

    // The page behind en/page.html is written once, for its real place; the link stays a link.
    EXPECT_EQ(URL("index.html")->RenameFile("home.html", nullptr), TURL::kOK);
    EXPECT_EQ(Read("shared/page.html"), R"(<a href="../home.html">i</a>)");
    EXPECT_TRUE(std::filesystem::is_symlink(scratch.Path("en/page.html")));
    EXPECT_EQ(Snapshot(outside), outsideBefore);
    EXPECT_EQ(SiteFaults(scratch.Path("")), std::vector<std::string>{}) << "index.html renamed";

    // Renaming the folder the link leads into, or moving the link's folder one level down,
    // gives the link the text that leads to the same page from there, relative as it was.
    EXPECT_EQ(URL("shared/")->RenameDirectory("common", nullptr), TURL::kOK);
    EXPECT_EQ(std::filesystem::read_symlink(scratch.Path("en/page.html")).string(), "../common/page.html");
    EXPECT_EQ(SiteFaults(scratch.Path("")), std::vector<std::string>{}) << "shared/ renamed";
    EXPECT_EQ(URL("en/")->MoveDirectory(URL("archive/"), nullptr), TURL::kOK);
    EXPECT_EQ(std::filesystem::read_symlink(scratch.Path("archive/en/page.html")).string(),
              "../../common/page.html");
    // From archive/en/, one level deeper than its real place, the page's "../home.html" names a
    // file that is not there: the page is written for its real place, and judged there.
    EXPECT_EQ(SiteFaults(scratch.Path("")), std::vector<std::string>{}) << "en/ moved";
    EXPECT_EQ(Read("archive/en/page.html"), R"(<a href="../home.html">i</a>)");
    EXPECT_EQ(Snapshot(outside), outsideBefore);
    for (const auto& [name, bytes] : Snapshot(scratch.Path("")))
        EXPECT_FALSE(name.find("vql") != std::string::npos) << name;
    std::filesystem::remove_all(outside);
}

// A folder rename or move either succeeds or fails with a message and nothing changed: a name
// that names no entry of the folder, a folder moved into itself, and a rename the file system
// refuses (here: a folder that is a mount point, or in a folder that cannot be written).
TEST_F(SiteWithDocs, AFolderRenameTheDiskRefusesSaysWhyAndChangesNothing) {
    const auto before = Snapshot(scratch.Path(""));
    EXPECT_EQ(ThrownCode([&] { URL("docs/")->RenameDirectory("a/b", nullptr); }), EINVAL);
    EXPECT_NE(GetOperationMessage().find("a/b"), std::string::npos) << GetOperationMessage();
    EXPECT_EQ(URL("docs/")->MoveDirectory(URL("docs/sub/"), nullptr), TURL::kMissing);
    EXPECT_NE(GetOperationMessage().find("itself"), std::string::npos) << GetOperationMessage();
    EXPECT_EQ(Snapshot(scratch.Path("")), before);

    const std::string docs = scratch.Path("docs");
    bool mounted = geteuid() == 0 && mount(docs.c_str(), docs.c_str(), nullptr, MS_BIND, nullptr) == 0;
    if (!mounted)
        ASSERT_EQ(chmod(scratch.Path("").c_str(), 0555), 0);
    long code = ThrownCode([&] { URL("docs/")->RenameDirectory("manual", nullptr); });
    if (mounted)
        umount2(docs.c_str(), MNT_DETACH);
    else
        chmod(scratch.Path("").c_str(), 0755);
    EXPECT_EQ(code, mounted ? EBUSY : EACCES);
    EXPECT_NE(GetOperationMessage().find(std::strerror(static_cast<int>(code))), std::string::npos)
        << GetOperationMessage();
    EXPECT_EQ(Snapshot(scratch.Path("")), before);
    EXPECT_EQ(Texts(URL("index.html")).count("docs/guide.html"), 1u);
    EXPECT_EQ(URL("docs/guide.html")->GetStatus(), TURL::kOK);
    EXPECT_EQ(URL("docs/")->RenameDirectory("manual", nullptr), TURL::kOK);
    EXPECT_EQ(Read("index.html"), Edited(kIndex, {{"docs/guide.html", "manual/guide.html"},
                                                  {"docs/pic.gif", "manual/pic.gif"},
                                                  {"docs/guide.html#part", "manual/guide.html#part"}}));
}

// A move onto another file system copies the folder, makes the copy durable and removes the
// original, its pages rewritten as by any move.
TEST_F(SiteWithDocs, AMoveToAnotherFileSystemCopiesAndRemoves) {
    const std::string archive = scratch.Path("archive");
    bool mounted = geteuid() == 0 && mount("tmpfs", archive.c_str(), "tmpfs", 0, "size=1m") == 0;
    struct stat site, into;
    ASSERT_EQ(stat(scratch.Path("").c_str(), &site), 0);
    ASSERT_EQ(stat(archive.c_str(), &into), 0);
    EXPECT_EQ(site.st_dev != into.st_dev, mounted);
    EXPECT_EQ(URL("docs/")->MoveDirectory(URL("archive/"), nullptr), TURL::kOK);
    EXPECT_FALSE(std::filesystem::exists(scratch.Path("docs")));
    EXPECT_EQ(Read("archive/docs/pic.gif"), "GIF89a");
    EXPECT_EQ(Read("archive/docs/guide.html"),
              Edited(kGuide, {{"../index.html", "../../index.html"}, {"../other.html#x", "../../other.html#x"}}));
    EXPECT_EQ(Read("index.html"), Edited(kIndex, {{"docs/guide.html", "archive/docs/guide.html"},
                                                  {"docs/pic.gif", "archive/docs/pic.gif"},
                                                  {"docs/guide.html#part", "archive/docs/guide.html#part"}}));
    EXPECT_EQ(Snapshot(archive).size(), 3u);  // the folder and its two files, no temporary file
    if (mounted)
        umount2(archive.c_str(), MNT_DETACH);
}

// Changing and unlinking are all or nothing too: one referrer that cannot be rewritten leaves
// every referrer as it was, and is named.
TEST_F(SiteWithDocs, UnlinkingWithAReferrerThatCannotChangeChangesNothing) {
    const auto before = Snapshot(scratch.Path(""));
    gFaultFile = "index.html";
    SetReplacementFault(FaultAt);
    EXPECT_EQ(URL("docs/pic.gif")->UnlinkURL(nullptr), TURL::kSomeReferrersUnchanged);
    EXPECT_EQ(URL("fresh.html")->ChangeURL(URL("docs/pic.gif"), nullptr), TURL::kSomeReferrersUnchanged);
    SetReplacementFault(nullptr);
    EXPECT_EQ(Snapshot(scratch.Path("")), before);
    ASSERT_EQ(GetUnchangedFiles().size(), 1u);
    EXPECT_NE(GetUnchangedFiles()[0].find("index.html"), std::string::npos);
    EXPECT_EQ(URL("docs/pic.gif")->GetNumberOfRefs(0, 1), 2u);
    EXPECT_EQ(URL("docs/pic.gif")->UnlinkURL(nullptr), TURL::kOK);
    EXPECT_EQ(Read("docs/guide.html"), Edited(kGuide, {{R"( href="pic.gif")", ""}}));
}

// On a small file system that fills up while the referring pages are written, a rename and a
// move leave every file as it was; with room again, both go through.
TEST_F(SiteOperations, AFileSystemThatFillsUpLeavesTheSiteAsItWas) {
    const std::string site = scratch.Path("");
    TFullDisk disk(site, "256k");
    std::string links;
    for (int i = 0; i < 1500; ++i)
        links += "<a href=\"docs/page.html\">" + std::to_string(i) + "</a>\n";
    Put("index.html", links);
    Put("docs/page.html", "<a href=\"../index.html\">i</a>");
    std::filesystem::create_directories(scratch.Path("archive"));
    Load();
    // What is left is less than one new index page.
    disk.FillUp();
    const auto before = Snapshot(site);
    EXPECT_EQ(URL("docs/page.html")->RenameFile("guide.html", nullptr), TURL::kMissing);
    EXPECT_EQ(Snapshot(site), before);
    EXPECT_EQ(URL("docs/")->MoveDirectory(URL("archive/"), nullptr), TURL::kMissing);
    EXPECT_EQ(Snapshot(site), before);
    EXPECT_NE(GetOperationMessage().find(std::strerror(ENOSPC)), std::string::npos) << GetOperationMessage();
    disk.Room();
    EXPECT_EQ(URL("docs/")->MoveDirectory(URL("archive/"), nullptr), TURL::kOK);
    EXPECT_EQ(Read("archive/docs/page.html"), "<a href=\"../../index.html\">i</a>");
    EXPECT_EQ(Texts(URL("index.html")), (std::set<std::string>{"archive/docs/page.html"}));
}

// A translated manual made of symbolic links: each language folder's pages are links to the
// pages of one folder. Moving that folder and renaming one of its pages breaks no link and
// leaves no link dangling. The language folders lie as deep as the pages' folder, before the move
// and after it, so that the pages' links work from every name; the link to the renamed page is
// written for the page's real place (the symbolic links keep their old names), where it is judged.
TEST_F(SiteOperations, AManualOfSymbolicLinksSurvivesAMoveAndARename) {
    Put("index.html", R"(<a href="manual/de/intro.html">de</a> <a href="manual/fr/intro.html">fr</a> )"
                      R"(<a href="manual/pages/intro.html">en</a>)");
    Put("manual/pages/intro.html", R"(<a href="usage.html">usage</a> <a href="../../index.html">home</a>)");
    Put("manual/pages/usage.html", R"(<a href="intro.html">intro</a>)");
    std::filesystem::create_directories(scratch.Path("archive"));
    for (const char* language : {"de", "fr"}) {
        std::filesystem::create_directories(scratch.Path(std::string("manual/") + language));
        for (const char* page : {"intro.html", "usage.html"})
            std::filesystem::create_symlink(std::string("../pages/") + page,
                                            scratch.Path(std::string("manual/") + language + "/" + page));
    }
    Load();
    ASSERT_EQ(SiteFaults(scratch.Path("")), std::vector<std::string>{}) << "the site as built";
    ASSERT_EQ(BrokenForHtmlParser(scratch.Path(""), true), std::vector<std::string>{}) << "from every name";
    EXPECT_EQ(URL("manual/pages/")->MoveDirectory(URL("archive/"), nullptr), TURL::kOK);
    EXPECT_EQ(SiteFaults(scratch.Path("")), std::vector<std::string>{}) << "manual/pages/ moved";
    EXPECT_EQ(BrokenForHtmlParser(scratch.Path(""), true), std::vector<std::string>{}) << "from every name";
    EXPECT_EQ(URL("archive/pages/usage.html")->RenameFile("use.html", nullptr), TURL::kOK);
    EXPECT_EQ(SiteFaults(scratch.Path("")), std::vector<std::string>{}) << "usage.html renamed";
    for (const char* language : {"de", "fr"}) {
        const std::string folder = std::string("manual/") + language + "/";
        EXPECT_EQ(std::filesystem::read_symlink(scratch.Path(folder + "intro.html")).string(),
                  "../../archive/pages/intro.html");
        EXPECT_EQ(std::filesystem::read_symlink(scratch.Path(folder + "usage.html")).string(),
                  "../../archive/pages/use.html");
    }
    EXPECT_EQ(Read("archive/pages/intro.html"), R"(<a href="use.html">usage</a> <a href="../../index.html">home</a>)");
    EXPECT_EQ(Read("index.html"), R"(<a href="manual/de/intro.html">de</a> <a href="manual/fr/intro.html">fr</a> )"
                                  R"(<a href="archive/pages/intro.html">en</a>)");
}
