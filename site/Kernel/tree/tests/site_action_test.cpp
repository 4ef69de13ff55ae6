/*
 * Tests of TSiteAction and its link-change confirmation, with every alert caught by the Answer
 * presenter instead of being shown. The presenter records each alert's text and kind in gAlerts
 * and replies with gAnswer. The fixture installs the presenter and clears gAlerts before each
 * test, and removes the presenter afterwards. TTestAction runs a fixed two-page change from
 * "a.html" to "b.html" through RunLinkChange, and counts what its callbacks saw so that the tests
 * can check questions, progress, notices, results and the wait cursor.
 */
#include <vector>

#include "editor/foundation/services/alert.h"
#include "platform/mfc/cursor.h"
#include "site/Kernel/tree/site_action.h"
#include "site/Kernel/tree/site_operations.h"
#include "site/Kernel/tree/tests/site_tree_fixture.h"

namespace {

struct TShownAlert {
    std::string text;
    int kind;
};
// gAlerts is shared by every test in this file and is cleared only by the fixture or by the test
// itself; gAnswer is never reset, so each test that expects a question sets it first.
std::vector<TShownAlert> gAlerts;
int gAnswer = 0;

// Ignores the second and fourth arguments, records the alert, then replies with gAnswer.
int Answer(const char* text, int, int kind, int) {
    gAlerts.push_back({text, kind});
    return gAnswer;
}

// An action of the tests' own on the shared course: its operation answers what it is told.
class TTestAction : public TSiteAction {
public:
    TTestAction(TSiteURL* subject, TURL::EStatus result) : TSiteAction(subject), fResult(result) {}
    // The operation only records whether it got a progress indicator and the wait cursor depth at
    // that moment, counts its run and returns the status fixed at construction, so each test
    // chooses the outcome that RunLinkChange handles.
    int Do(int quiet) override {
        TLinkChange change;
        change.count = 2;
        change.firstName = "a.html";
        change.secondName = "b.html";
        change.askOnlyWhenSet = true;
        change.notify = [this] { ++notices; };
        change.operation = [this](TProgressIndicator* progress) {
            ranWithProgress = progress != nullptr;
            waitCursorDepth = GetWaitCursorDepth();
            ++runs;
            return fResult;
        };
        return RunLinkChange(quiet, change);
    }
    // waitCursorDepth stays -1 until the operation runs.
    int notices = 0, runs = 0, waitCursorDepth = -1;
    bool ranWithProgress = false;

private:
    TURL::EStatus fResult;
};

class SiteAction : public SiteTreeFixture {
protected:
    SiteAction() {
        gAlerts.clear();
        SetAlertPresenter(Answer);
    }
    ~SiteAction() override { SetAlertPresenter(nullptr); }
    TTestEditor editor;
    TTestStatusBar bar;
};

}  // namespace

TEST_F(SiteAction, AQuietActionAsksNothingAndShowsNoProgress) {
    TTestAction action(URL("a.html"), TURL::kSomeReferrersUnchanged);
    // Even with some referrers left unchanged, a quiet action returns 1, asks nothing, warns of
    // nothing and leaves the bar untitled.
    EXPECT_EQ(action.Do(1), 1);
    EXPECT_EQ(action.runs, 1);
    EXPECT_EQ(action.notices, 1);
    EXPECT_FALSE(action.ranWithProgress);
    EXPECT_TRUE(gAlerts.empty());
    EXPECT_TRUE(bar.title.empty());
}

TEST_F(SiteAction, TheUserConfirmsTheChangeAndIsWarnedOfFilesLeftUnchanged) {
    gAnswer = TAlert::kOK;
    TTestAction action(URL("a.html"), TURL::kSomeReferrersUnchanged);
    EXPECT_EQ(action.Do(0), 1);
    // The first alert is the OK/Cancel question naming both files and the count; the second is the
    // OK warning caused by kSomeReferrersUnchanged.
    ASSERT_EQ(gAlerts.size(), 2u);
    EXPECT_EQ(gAlerts[0].kind, TAlert::kOKCancelAlert);
    EXPECT_NE(gAlerts[0].text.find("\"a.html\""), std::string::npos) << gAlerts[0].text;
    EXPECT_NE(gAlerts[0].text.find("\"b.html\""), std::string::npos) << gAlerts[0].text;
    EXPECT_NE(gAlerts[0].text.find("2 pages"), std::string::npos) << gAlerts[0].text;
    EXPECT_EQ(gAlerts[1].kind, TAlert::kOKAlert);
    EXPECT_TRUE(action.ranWithProgress);
    EXPECT_EQ(bar.title, "Changing links");
    EXPECT_EQ(bar.maximum, 2);
    EXPECT_FALSE(bar.shown);
}

TEST_F(SiteAction, DecliningChangesNothing) {
    // kNoAnswer declines: Do returns 0 and neither the operation nor the notice runs.
    gAnswer = TAlert::kNoAnswer;
    TTestAction action(URL("a.html"), TURL::kOK);
    EXPECT_EQ(action.Do(0), 0);
    EXPECT_EQ(action.runs, 0);
    EXPECT_EQ(action.notices, 0);
    // Without the setting to confirm moves and renames, they are not asked about.
    editor.settings[1] = 0;
    EXPECT_EQ(action.Do(0), 1);
    EXPECT_EQ(action.runs, 1);
}

TEST_F(SiteAction, AStoppedOperationAnswers0) {
    gAnswer = TAlert::kOK;
    TTestAction action(URL("a.html"), TURL::kCancelled);
    // A kCancelled operation makes Do return 0 even though the user confirmed.
    EXPECT_EQ(action.Do(0), 0);
}

TEST(SiteActionStop, TheStopQuestionLetsTheBarGoOnWhenAnsweredNo) {
    // The bar registers under "ProgressStatusBar" and counts command 8 dispatches: answering No
    // sends one, answering Yes sends none.
    struct TBar : CVorrelsComponent {
        TBar() : CVorrelsComponent("ProgressStatusBar") {}
        intptr_t Dispatch(const char*, int command, intptr_t, intptr_t, intptr_t) override {
            goOn += command == 8;
            return 1;
        }
        int goOn = 0;
    };
    TComponentHost host;
    TBar bar;
    gAlerts.clear();
    SetAlertPresenter(Answer);
    gAnswer = TAlert::kYes;
    EXPECT_EQ(TSiteAction::ConfirmStop(), 1);
    EXPECT_EQ(bar.goOn, 0);
    gAnswer = TAlert::kNo;
    EXPECT_EQ(TSiteAction::ConfirmStop(), 0);
    EXPECT_EQ(bar.goOn, 1);
    SetAlertPresenter(nullptr);
    ASSERT_EQ(gAlerts.size(), 2u);
    EXPECT_EQ(gAlerts[0].kind, TAlert::kYesNoAlert);
}

TEST_F(SiteAction, ACopiedActionSharesItsSubject) {
    TTestAction action(URL("a.html"), TURL::kOK);
    TTestAction copy(action);
    EXPECT_EQ(copy.GetSubject(), URL("a.html"));
}

TEST_F(SiteAction, TheLinkChangeQuestionSaysWhatChanges) {
    gAnswer = TAlert::kOK;
    struct TCase {
        unsigned long count;
        const char* first;
        const char* second;
        int pages;
        const char* expected;
    } cases[] = {
        {3, "a.html", "docs/", 1,
         "Moving \"a.html\" into the folder \"docs\" changes the links of 3 pages.\n\nDo you want to go on?"},
        {1, "a.html", "b.html", 1, "Renaming \"a.html\" to \"b.html\" changes the links of one page."},
        {2, nullptr, nullptr, 1, "Changing \"the selection\" changes the links of 2 pages."},
        {2, "a.html", nullptr, 0, "The links to \"a.html\" change in 2 pages."},
    };
    for (const TCase& c : cases) {
        gAlerts.clear();
        EXPECT_EQ(ConfirmLinkChange(c.count, c.first, c.second, c.pages), 1);
        ASSERT_EQ(gAlerts.size(), 1u);
        // rfind with position 0 matches only at the start, so the check tests a prefix. With a
        // count of 1 it reads "one page", null names read "the selection", and 0 pages gives the
        // "The links to" wording.
        EXPECT_EQ(gAlerts[0].text.rfind(c.expected, 0), 0u) << gAlerts[0].text;
        EXPECT_EQ(gAlerts[0].kind, TAlert::kOKCancelAlert);
    }
    gAnswer = TAlert::kNoAnswer;
    EXPECT_EQ(ConfirmLinkChange(1, "a.html", nullptr, 1), 0);
}

// The wait cursor shows while the operation runs, quiet or not, and goes when the action ends.
TEST_F(SiteAction, TheWaitCursorShowsWhileTheOperationRuns) {
    // Both the quiet and the asking path must hold exactly one wait cursor while the operation
    // runs, and none after Do returns.
    for (int quiet : {0, 1}) {
        TTestAction action(Root(), TURL::kOK);
        gAnswer = TAlert::kOK;
        EXPECT_EQ(GetWaitCursorDepth(), 0);
        EXPECT_EQ(action.Do(quiet), 1);
        EXPECT_EQ(action.waitCursorDepth, 1) << "quiet " << quiet;
        EXPECT_EQ(GetWaitCursorDepth(), 0);
    }
}
