#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "editor/foundation/services/alert.h"
#include "site/Kernel/tests/editor_host.h"
#include "site/Kernel/tree/site_operations.h"
#include "site/Kernel/tree/tests/site_tree_fixture.h"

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

TEST_F(SiteWithDocs, AReferrerThatCannotBeRewrittenKeepsItsLinkInTheFileAndInTheTree) {
    collector.failing = scratch.Path("index.html");
    TSiteURL* guide = URL("docs/guide.html");
    EXPECT_EQ(guide->RenameFile("manual.html", nullptr), TURL::kSomeReferrersUnchanged);
    EXPECT_EQ(Read("index.html"), kIndex);
    EXPECT_EQ(Texts(URL("index.html")).count("docs/guide.html"), 1u);
    // The old page stays as a missing URL that the index still links to; its anchor is
    // missing with it and not listed.
    TSiteURL* old = TSiteURL::GetURL(("file://" + scratch.Path("docs/guide.html")).c_str(), nullptr);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->GetStatus(), TURL::kMissing);
    TSiteURL* missing = root->FindMissingFiles();
    ASSERT_EQ(missing->GetNumberOfLinks(), 1u);
    EXPECT_EQ(missing->GetLink(0), old);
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
    EXPECT_EQ(Read("index.html"), kIndex);
    EXPECT_EQ(Read("other.html"), kOther);
    // The model reads the files as they now are.
    EXPECT_EQ(Texts(URL("index.html")).count("docs/guide.html"), 1u);
    EXPECT_EQ(Texts(URL("archive/docs/guide.html")).count("archive/index.html"), 1u);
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
    EXPECT_EQ(Texts(URL("archive/docs/guide.html")).count("archive/index.html"), 1u);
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
