/*
 * Checks the alert boxes through real TAlert objects. The fixture installs the presenter, and
 * Answer arms a callback that records the next modal box (whether it is a message box, its text
 * and its style) and then presses a button or Escape in it. Each case calls Answer before making
 * its TAlert, so the callback is armed before the box opens, and reads fShown afterwards.
 */
#include "editor/shell/alerts/alert_box.h"

#include <gtest/gtest.h>

#include <string>

#include "editor/foundation/services/alert.h"
#include "platform/mfc/message_box.h"
#include "platform/mfc/modal_state.h"

namespace {

// What the box of an alert showed, and the button pressed in it.
struct TShown {
    bool messageBox = false;
    std::string text;
    UINT style = 0;
};

class AlertBox : public ::testing::Test {
protected:
    void SetUp() override { InstallAlertBoxes(); }
    // Puts the presenter back to null so the installation does not outlive the fixture.
    void TearDown() override { SetAlertPresenter(nullptr); }

    // Presses the button (or Escape, for 0) once the box shows and notes what it showed.
    TShown Answer(int press)
    {
        // Cleared so that a box that never shows leaves no values from the previous case.
        fShown = TShown();
        AfxCallWhenModalShown([this, press] {
            CString text;
            // Stays false for the program's Yes/No dialog, which is how the test tells the two
            // apart.
            fShown.messageBox = AfxGetRunningMessageBox(text, fShown.style);
            fShown.text = text.GetString();
            if (press)
                EXPECT_TRUE(AfxPressModalButton(press));
            else
                EXPECT_TRUE(AfxPressModalEscape());
        });
        // The copy returned here is taken before any box shows, so the cases read fShown after the
        // alert instead.
        return fShown;
    }

    TShown fShown;
};

}  // namespace

TEST_F(AlertBox, EachKindHasItsButtonsAndEachButtonItsAnswer)
{
    const struct {
        int kind;
        int press;  // 0: Escape
        UINT buttons;
        int answer;
    } cases[] = {
        {TAlert::kOKAlert, IDOK, MB_OK, TAlert::kOK},
        {TAlert::kOKAlert, 0, MB_OK, TAlert::kOK},
        {12345, IDOK, MB_OK, TAlert::kOK},
        {TAlert::kOKCancelAlert, IDOK, MB_OKCANCEL, TAlert::kOK},
        {TAlert::kOKCancelAlert, IDCANCEL, MB_OKCANCEL, TAlert::kNoAnswer},
        {TAlert::kYesNoCancelAlert, IDYES, MB_YESNOCANCEL, TAlert::kYes},
        {TAlert::kYesNoCancelAlert, IDNO, MB_YESNOCANCEL, TAlert::kNo},
        {TAlert::kYesNoCancelAlert, IDCANCEL, MB_YESNOCANCEL, TAlert::kNoAnswer},
        {TAlert::kYesNoCancelAlert, 0, MB_YESNOCANCEL, TAlert::kNoAnswer},  // Escape is Cancel
        {TAlert::kOKCancelSecondDefaultAlert, IDOK, MB_OKCANCEL | MB_DEFBUTTON2, TAlert::kOK},
        {TAlert::kOKCancelSecondDefaultAlert, 0, MB_OKCANCEL | MB_DEFBUTTON2, TAlert::kNoAnswer},
        // Only the low 16 bits of the kind count.
        {0x10000 | TAlert::kYesNoCancelAlert, IDNO, MB_YESNOCANCEL, TAlert::kNo},
    };
    for (const auto& c : cases) {
        Answer(c.press);
        const TAlert alert("Save the changes?", 2, c.kind, 0);
        EXPECT_EQ(alert.GetAnswer(), c.answer) << c.kind << " " << c.press;
        EXPECT_TRUE(fShown.messageBox);
        // Masks off the icon bits, so the severity 2 icon does not disturb the button check.
        EXPECT_EQ(fShown.style & (MB_TYPEMASK | MB_DEFBUTTON2), c.buttons) << c.kind;
        EXPECT_EQ(fShown.text, "Save the changes?");
    }
}

TEST_F(AlertBox, TheIconFollowsTheSeverity)
{
    const struct {
        int severity;
        UINT icon;
    } cases[] = {{0, MB_ICONHAND}, {1, MB_ICONEXCLAMATION}, {2, MB_ICONASTERISK}, {-1, MB_ICONASTERISK}};
    for (const auto& c : cases) {
        Answer(IDOK);
        TAlert("x", c.severity, TAlert::kOKAlert, 0);
        EXPECT_EQ(fShown.style & MB_ICONMASK, c.icon) << c.severity;
    }
}

TEST_F(AlertBox, TheYesNoKindIsTheProgramsDialog)
{
    // Escape is not IDOK, so it turns into IDNO and answers kNo.
    for (const auto& [press, answer] : {std::pair<int, int>{IDYES, TAlert::kYes}, {IDNO, TAlert::kNo}, {0, TAlert::kNo}}) {
        Answer(press);
        const TAlert alert("Replace the file?", 0, TAlert::kYesNoAlert, 1);
        EXPECT_EQ(alert.GetAnswer(), answer) << press;
        EXPECT_FALSE(fShown.messageBox);
    }
}

TEST_F(AlertBox, WrappedTextsBreakAtTheFirstBlankFromColumn61)
{
    // Sixty characters fill columns 1 to 60, so the next character is at column 61.
    const std::string sixty(60, 'a');
    const struct {
        std::string text;
        std::string wrapped;
    } cases[] = {
        {std::string(100, 'x'), std::string(100, 'x')},
        {sixty + " tail", sixty + "\ntail"},
        {std::string(59, 'a') + " " + std::string(10, 'b') + " c", std::string(59, 'a') + " " + std::string(10, 'b') + "\nc"},
        {sixty + "\t" + sixty + " x", sixty + "\n" + sixty + "\nx"},
        // Counting starts again after a line feed of the text.
        {"short\n" + std::string(55, 'a') + " b " + std::string(10, 'c'), "short\n" + std::string(55, 'a') + " b " + std::string(10, 'c')},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::string(WrapAlertText(c.text.c_str()).GetString()), c.wrapped) << c.text;
        Answer(IDOK);
        // With wrap 1 the box shows the wrapped text; with wrap 0 below it shows the text
        // unchanged.
        TAlert(c.text.c_str(), 1, TAlert::kOKAlert, 1);
        EXPECT_EQ(fShown.text, c.wrapped);
        Answer(IDOK);
        TAlert(c.text.c_str(), 1, TAlert::kOKAlert, 0);
        EXPECT_EQ(fShown.text, c.text);
    }
}

TEST_F(AlertBox, TheFourTextFormJoinsItsTexts)
{
    Answer(IDOK);
    // A null part adds nothing to the joined text.
    TAlert("The file ", nullptr, "page.htm", " is locked.", 1, TAlert::kOKAlert, 0);
    EXPECT_EQ(fShown.text, "The file page.htm is locked.");
    Answer(IDOK);
    const TAlert empty(static_cast<const char*>(nullptr), nullptr, nullptr, nullptr, 1, TAlert::kOKAlert, 0);
    EXPECT_EQ(empty.GetAnswer(), TAlert::kOK);
    EXPECT_EQ(fShown.text, "");
    Answer(IDOK);
    const std::string long1(200, 'l'), long2(100, 'm');
    TAlert(long1.c_str(), long2.c_str(), "end", nullptr, 1, TAlert::kOKAlert, 0);
    // The joined text keeps its first 255 characters: all 200 l's and 55 m's, and "end" is lost.
    EXPECT_EQ(fShown.text, long1 + std::string(55, 'm'));
}

TEST_F(AlertBox, StringResourcesAreTheirTexts)
{
    Answer(IDOK);
    // A numeric id makes the alert show the string resource's text.
    TAlert(618u, 1, TAlert::kOKAlert, 0);
    EXPECT_EQ(fShown.text, "The file could not be opened.");
}
