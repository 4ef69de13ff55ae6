// The repair and replace actions: what they ask, the notices they send, the pages they
// rewrite, and what they report when a page cannot be changed (write-protected, in a read-only
// folder, on a full disk): every page as it was, and the pages named.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "editor/foundation/services/alert.h"
#include "site/Kernel/actions/repair_actions.h"
#include "site/Kernel/tests/copied_reference.h"
#include "site/Kernel/tests/disk_faults.h"
#include "site/Kernel/tests/editor_host.h"
#include "site/Kernel/tree/tests/site_oracles.h"
#include "site/Kernel/tree/tests/site_tree_fixture.h"

namespace {

struct TShownAlert {
    std::string text;
    int severity;
    int kind;
};
std::vector<TShownAlert> gAlerts;
int gAnswer = TAlert::kOK;

int Answer(const char* text, int severity, int kind, int) {
    gAlerts.push_back({text, severity, kind});
    return kind == TAlert::kOKAlert ? TAlert::kOK : gAnswer;
}

const std::string kIndex = R"(<p><a href="gone.html">g</a> <a href="docs/a.html">a</a> <img src="pic.gif"></p>)";
const std::string kOther = R"(<a href="gone.html">again</a><a href="docs/a.html#x">x</a>)";
const std::string kPage = R"(<a name="x"></a><a href="../gone.html">up</a>)";

class RepairActions : public SiteTreeFixture {
protected:
    RepairActions() {
        gAlerts.clear();
        gAnswer = TAlert::kOK;
        SetAlertPresenter(Answer);
        Put("index.html", kIndex);
        Put("other.html", kOther);
        Put("docs/a.html", kPage);
        Put("docs/b.html", "<p>b</p>");
        Put("pic.gif", "GIF89a");
        Load();
        before = Snapshot();
    }
    ~RepairActions() override { SetAlertPresenter(nullptr); }

    std::map<std::string, std::string> Snapshot() {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch.Path("")))
            if (entry.is_regular_file())
                files[std::filesystem::relative(entry.path(), scratch.Path(""))] =
                    ScratchFolder::Contents(entry.path());
        return files;
    }
    std::string Text(const std::string& name) { return "file://" + scratch.Path(name); }
    // The site as first written, in a model read anew.
    void Reset() {
        Put("index.html", kIndex);
        Put("other.html", kOther);
        Put("docs/a.html", kPage);
        TURLHandle::NukeTable();
        TURL::ResetURLTable();
        Load();
        gAlerts.clear();
        editor.notices.clear();
    }
    std::vector<int> Codes() {
        std::vector<int> codes;
        for (const TNotice& notice : editor.notices)
            codes.push_back(notice.code);
        return codes;
    }

    TTestEditor editor;
    TTestStatusBar bar;
    std::map<std::string, std::string> before;
};

// Where two texts first differ, with some bytes around; empty when they are equal.
std::string FirstDifference(const std::string& a, const std::string& b) {
    if (a == b)
        return "";
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    size_t from = at < 40 ? 0 : at - 40;
    return "at byte " + std::to_string(at) + ": \"" + a.substr(from, 80) + "\" / \"" + b.substr(from, 80) + "\"";
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

TEST_F(RepairActions, ARepairMergesTheBrokenURLIntoTheChosenOne) {
    for (int notice : {0, 1}) {
        SCOPED_TRACE(notice);
        Reset();
        TSiteRepairAction repair(URL("gone.html"), URL("docs/b.html"), notice);
        EXPECT_EQ(repair.Do(0), 1);
        ASSERT_EQ(editor.notices.size(), 1u);
        EXPECT_EQ(editor.notices[0].code, notice ? SVQMessage::kReplaceLink : SVQMessage::kRepairLink);
        EXPECT_EQ(editor.notices[0].first, Text("docs/b.html"));
        EXPECT_EQ(editor.notices[0].second, Text("gone.html"));
        // The question names the broken link and counts the three pages.
        ASSERT_EQ(gAlerts.size(), 1u);
        EXPECT_EQ(gAlerts[0].kind, TAlert::kOKCancelAlert);
        EXPECT_NE(gAlerts[0].text.find("gone.html"), std::string::npos) << gAlerts[0].text;
        EXPECT_NE(gAlerts[0].text.find("3 pages"), std::string::npos) << gAlerts[0].text;
        EXPECT_EQ(Read("index.html"), Replaced(kIndex, "gone.html", "docs/b.html"));
        EXPECT_EQ(Read("other.html"), Replaced(kOther, "gone.html", "docs/b.html"));
        EXPECT_EQ(Read("docs/a.html"), Replaced(kPage, "../gone.html", "b.html"));
        EXPECT_EQ(TSiteURL::GetURL(Text("gone.html").c_str(), nullptr), nullptr);
        EXPECT_EQ(Texts(URL("docs/b.html"), true),
                  (std::set<std::string>{"index.html", "other.html", "docs/a.html"}));
        EXPECT_TRUE(repair.GetUnchangedFiles().empty());
    }
}

TEST_F(RepairActions, QuietRepairsAndDeclinedOnesAskNothingOrChangeNothing) {
    gAnswer = TAlert::kNoAnswer;
    TSiteRepairAction declined(URL("gone.html"), URL("docs/b.html"), 0);
    EXPECT_EQ(declined.Do(0), 0);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_TRUE(editor.notices.empty());
    // A URL is never merged into itself nor into something below it.
    EXPECT_EQ(TSiteRepairAction(URL("docs/"), URL("docs/b.html"), 0).Do(1), 0);
    EXPECT_EQ(TSiteRepairAction(URL("gone.html"), URL("gone.html"), 0).Do(1), 0);
    gAlerts.clear();
    TSiteRepairAction quiet(URL("gone.html"), URL("docs/b.html"), 0);
    EXPECT_EQ(quiet.Do(1), 1);
    EXPECT_TRUE(gAlerts.empty());
    EXPECT_TRUE(bar.title.empty());
    EXPECT_EQ(Read("index.html"), Replaced(kIndex, "gone.html", "docs/b.html"));
}

TEST_F(RepairActions, AReplacementAsksWhatThePartSaysAndRewritesTheReferrers) {
    struct TCase {
        const char* old;
        const char* replacing;
        int answer;
        int quiet;
        int done;
        const char* asked;  // the text of the first alert, empty for none
        bool changes;
    } cases[] = {
        {"docs/a.html", "docs/b.html", TAlert::kOK, 0, 1, "The links to \"a.html\"", true},
        {"docs/a.html", "docs/new.html", TAlert::kOK, 0, 1, "not yet known", true},
        {"docs/a.html", "docs/new.html", TAlert::kNoAnswer, 0, 0, "not yet known", false},
        {"docs/a.html", "docs/new.html", TAlert::kNoAnswer, 1, 1, "", true},
        {"pic.gif", "docs/b.html", TAlert::kNoAnswer, 0, 0, "not an image", false},
        {"docs/a.html", "docs/a.html", TAlert::kOK, 0, 0, "by itself", false},
        {"docs/a.html", "docs/a.html", TAlert::kOK, 1, 1, "", false},
        {"docs/b.html", "docs/a.html", TAlert::kOK, 0, 1, "nothing to replace", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.old) + " by " + c.replacing + " quiet " + std::to_string(c.quiet));
        Reset();
        gAnswer = c.answer;
        std::string text = Text(c.replacing);
        TSiteReplaceAction replace(URL(c.old), text.data());
        EXPECT_EQ(replace.Do(c.quiet), c.done);
        if (*c.asked) {
            ASSERT_FALSE(gAlerts.empty());
            EXPECT_NE(gAlerts[0].text.find(c.asked), std::string::npos) << gAlerts[0].text;
        } else {
            EXPECT_TRUE(gAlerts.empty());
        }
        std::string expected = c.changes ? Replaced(kIndex, c.old, c.replacing) : kIndex;
        EXPECT_EQ(Read("index.html"), expected);
        // A link to an anchor of the page is a link to another URL, which stays.
        EXPECT_EQ(Read("other.html"), kOther);
        EXPECT_EQ(Codes(), c.changes ? std::vector<int>{SVQMessage::kReplaceLink} : std::vector<int>{});
        if (c.changes && !editor.notices.empty()) {
            EXPECT_EQ(editor.notices[0].first, text);
            EXPECT_EQ(Texts(URL(c.replacing), true), (std::set<std::string>{"index.html"}));
        }
    }
}

// A referrer that cannot be changed: the replacement and the repair change no page, warn
// (unless quiet) naming it, and keep it for the caller to ask.
TEST_F(RepairActions, APageThatCannotBeChangedIsReportedAndNothingChanges) {
    enum EFault { kWriteProtected, kReadOnlyFolder, kFullDisk };
    for (EFault fault : {kWriteProtected, kReadOnlyFolder, kFullDisk}) {
        for (int repair : {0, 1}) {
            for (int quiet : {0, 1}) {
                SCOPED_TRACE("fault " + std::to_string(fault) + (repair ? " repair" : " replace") +
                             (quiet ? " quiet" : ""));
                gAlerts.clear();
                std::unique_ptr<TReadOnlyPath> locked;
                std::unique_ptr<TFullDisk> full;
                if (fault == kWriteProtected)
                    locked = std::make_unique<TReadOnlyPath>(scratch.Path("docs/a.html"));
                if (fault == kReadOnlyFolder)
                    locked = std::make_unique<TReadOnlyPath>(scratch.Path("docs"));
                if (fault == kFullDisk) {
                    // Only the fault hook: a tmpfs here would hide the loaded site.
                    SetReplacementFault([](const char* path) { return std::strstr(path, "a.html") ? ENOSPC : 0; });
                }
                if (locked)
                    ASSERT_TRUE(locked->Refused());
                std::string text = Text("docs/b.html");
                std::unique_ptr<TSiteRelinkAction> action;
                if (repair)
                    action = std::make_unique<TSiteRepairAction>(URL("gone.html"), URL("docs/b.html"), 0);
                else
                    action = std::make_unique<TSiteReplaceAction>(URL("gone.html"), text.data());
                EXPECT_EQ(action->Do(quiet), 1);
                locked.reset();
                SetReplacementFault(nullptr);
                EXPECT_EQ(Snapshot(), before);
                ASSERT_EQ(action->GetUnchangedFiles().size(), 1u);
                EXPECT_NE(action->GetUnchangedFiles()[0].find("a.html"), std::string::npos);
                EXPECT_NE(action->GetMessage().find("a.html"), std::string::npos) << action->GetMessage();
                if (fault == kFullDisk)
                    EXPECT_NE(action->GetMessage().find(std::strerror(ENOSPC)), std::string::npos);
                if (quiet) {
                    EXPECT_TRUE(gAlerts.empty());
                } else {
                    ASSERT_EQ(gAlerts.size(), 2u);
                    EXPECT_EQ(gAlerts[1].severity, 1);
                    EXPECT_NE(gAlerts[1].text.find("a.html"), std::string::npos) << gAlerts[1].text;
                    EXPECT_NE(gAlerts[1].text.find(repair ? "broken link" : "link here"), std::string::npos)
                        << gAlerts[1].text;
                }
                // The model did not follow: every page still links to the broken URL.
                EXPECT_EQ(Texts(URL("gone.html"), true),
                          (std::set<std::string>{"index.html", "other.html", "docs/a.html"}));
            }
        }
    }
    // With nothing in the way the replacement goes through.
    std::string text = Text("docs/b.html");
    TSiteReplaceAction replace(URL("gone.html"), text.data());
    EXPECT_EQ(replace.Do(1), 1);
    EXPECT_TRUE(replace.GetUnchangedFiles().empty());
    EXPECT_EQ(Read("docs/a.html"), Replaced(kPage, "../gone.html", "b.html"));
}

namespace {

// The copied reference with a broken image link added to its index page.
class RepairOnTheReference : public CopiedReference {
protected:
    RepairOnTheReference() {
        std::string index = ScratchFolder::Contents(site + "/index.en.html");
        index.insert(index.find("</body>"), "<img src=\"missing.png\" alt=\"m\">\n");
        ScratchFolder::Put(site + "/index.en.html", index);
        Load();
        // The pages whose links are written the long way round (a page's links to its own
        // anchors) get their shortest form before any link changes; that is done first here, so
        // that what is compared is what the actions change.
        EXPECT_EQ(TSiteURL::MinimizeLinks(TSiteURL::FindWarningURLs(), nullptr), TURL::kOK);
        EXPECT_EQ(TSiteURL::FindWarningURLs(), nullptr);
        before = Pages();
    }
    std::set<std::string> Broken() {
        std::set<std::string> broken;
        for (const std::string& link : BrokenForHtmlParser(site))
            broken.insert("html.parser: " + link);
        for (const std::string& link : BrokenForLinkchecker(site))
            broken.insert("linkchecker: " + link);
        return broken;
    }
    TTestEditor editor;
};

}  // namespace

// Repairing the broken link and replacing an image every page uses: no link breaks, for
// html.parser and linkchecker, and each page differs from its copy only in those links' values.
TEST_F(RepairOnTheReference, RepairAndReplaceChangeOnlyTheLinksTheyAreFor) {
    std::set<std::string> broken = Broken();
    std::set<std::string> missing;
    for (const std::string& link : broken)
        if (link.find("missing.png") != std::string::npos)
            missing.insert(link);
    ASSERT_EQ(missing.size(), 2u);
    TSiteURL* next = URL("images/next.png");
    ASSERT_GT(next->GetNumberOfRefs(0, 1), 10u);

    TSiteRepairAction repair(URL("missing.png"), URL("images/tip.png"), 0);
    EXPECT_EQ(repair.Do(1), 1);
    std::string home = "file://" + site + "/images/home.png";
    TSiteReplaceAction replace(next, home.data());
    EXPECT_EQ(replace.Do(1), 1);
    EXPECT_TRUE(repair.GetUnchangedFiles().empty());
    EXPECT_TRUE(replace.GetUnchangedFiles().empty());

    for (const auto& [name, bytes] : Pages()) {
        std::string expected = Replaced(before.at(name), "src=\"images/next.png\"", "src=\"images/home.png\"");
        expected = Replaced(expected, "src=\"missing.png\"", "src=\"images/tip.png\"");
        EXPECT_EQ(FirstDifference(bytes, expected), "") << name;
    }
    for (const std::string& link : missing)
        broken.erase(link);
    EXPECT_EQ(Broken(), broken);
    EXPECT_EQ(next->GetNumberOfRefs(0, 1), 0u);
    EXPECT_EQ(TSiteURL::GetURL(("file://" + site + "/missing.png").c_str(), nullptr), nullptr);
}
