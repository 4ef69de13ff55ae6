/*
 * Tests message boxes and the yes/no dialog shown as Qt modal widgets, together with the modal
 * state helpers. A test queues a callback with AfxCallWhenModalShown and then opens the box. Once
 * the box is shown its loop runs the callback, which inspects the box and closes it by pressing a
 * button or Escape, so the blocking call returns. The checks cover the ID each button returns,
 * Escape, the default button, the icon, text conversion, and calls deferred until the modal ends.
 */
#include "platform/mfc/message_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "platform/mfc/modal_state.h"
#include "platform/mfc/tests/qt_app.h"

namespace {

// Shows a box whose answer the callback gives while it is shown.
int AnswerBox(const char* text, UINT type, const std::function<void()>& answer)
{
    // The callback is queued before the box opens, since AfxMessageBox blocks until the box
    // closes.
    AfxCallWhenModalShown(answer);
    return AfxMessageBox(text, type);
}

}  // namespace

TEST(MessageBox, EachButtonAnswersItsId)
{
    TestApplication();
    const struct {
        UINT type;
        int press;
    } cases[] = {{MB_OK, IDOK},          {MB_OKCANCEL, IDOK},    {MB_OKCANCEL, IDCANCEL}, {MB_YESNOCANCEL, IDYES},
                 {MB_YESNOCANCEL, IDNO}, {MB_YESNOCANCEL, IDCANCEL}, {MB_YESNO, IDNO}};
    for (const auto& c : cases) {
        CString text;
        UINT type = 0;
        const int answer = AnswerBox("Go on?", c.type | MB_ICONEXCLAMATION, [&] {
            // The box is open while the callback runs, so its text and style can be read back.
            EXPECT_TRUE(AfxIsModalRunning());
            EXPECT_TRUE(AfxGetRunningMessageBox(text, type));
            EXPECT_TRUE(AfxPressModalButton(c.press));
        });
        EXPECT_EQ(answer, c.press) << c.type;
        EXPECT_STREQ(text, "Go on?");
        EXPECT_EQ(type, c.type | MB_ICONEXCLAMATION);
    }
    // After every box has closed, no modal is left running.
    EXPECT_FALSE(AfxIsModalRunning());
}

TEST(MessageBox, EscapeIsCancelOrTheOnlyButton)
{
    TestApplication();
    const struct {
        UINT type;
        int answer;
    } cases[] = {{MB_OK, IDOK}, {MB_OKCANCEL, IDCANCEL}, {MB_YESNOCANCEL, IDCANCEL}, {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL}};
    for (const auto& c : cases)
        EXPECT_EQ(AnswerBox("x", c.type, [] { AfxPressModalEscape(); }), c.answer) << c.type;
    // A Yes/No box stays open on Escape.
    const int answer = AnswerBox("x", MB_YESNO, [] {
        AfxPressModalEscape();
        EXPECT_TRUE(AfxIsModalRunning());
        // The box still has to be closed by a button, or AfxMessageBox would not return.
        AfxPressModalButton(IDYES);
    });
    EXPECT_EQ(answer, IDYES);
}

TEST(MessageBox, TheSecondButtonCanBeTheDefault)
{
    TestApplication();
    for (UINT type : {UINT(MB_OKCANCEL), UINT(MB_OKCANCEL | MB_DEFBUTTON2)}) {
        QString defaultText;
        AnswerBox("x", type, [&] {
            // The running box is the active modal widget; its Qt default button shows which one
            // MB_DEFBUTTON2 chose.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            defaultText = box->defaultButton() == box->button(QMessageBox::Cancel) ? "Cancel" : "OK";
            AfxPressModalButton(IDOK);
        });
        EXPECT_EQ(defaultText, (type & MB_DEFBUTTON2) ? "Cancel" : "OK");
    }
}

TEST(MessageBox, TheIconFollowsTheStyleAndTheTextItsCodePage)
{
    TestApplication();
    const struct {
        UINT icon;
        QMessageBox::Icon shown;
    } cases[] = {{MB_ICONHAND, QMessageBox::Critical},
                 {MB_ICONEXCLAMATION, QMessageBox::Warning},
                 {MB_ICONASTERISK, QMessageBox::Information}};
    for (const auto& c : cases) {
        QMessageBox::Icon shown = QMessageBox::NoIcon;
        QString text;
        // The narrow bytes \xE9 and \x80 must reach the box as the two characters the check below
        // expects.
        AnswerBox("caf\xE9 \x80", MB_OK | c.icon, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            shown = box->icon();
            text = box->text();
            AfxPressModalButton(IDOK);
        });
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(text, QString::fromUtf8("café €"));
    }
}

TEST(YesNoDialog, OKIsYesAndEveryOtherWayIsNo)
{
    TestApplication();
    for (int press : {IDYES, IDNO}) {
        // The second argument picks the icon: 1 gives the question icon and 0 the stop icon, as
        // the last checks show.
        CYesNoDialog dialog("Replace it?", 1);
        AfxCallWhenModalShown([press] { AfxPressModalButton(press); });
        // Yes ends the dialog with IDOK and No with IDCANCEL.
        EXPECT_EQ(dialog.DoModal(), press == IDYES ? IDOK : IDCANCEL);
    }
    CYesNoDialog dialog("Replace it?", 0);
    QString text;
    AfxCallWhenModalShown([&] {
        // The text label is found by its object name, which is IDC_TEXT in decimal.
        auto* label = QApplication::activeModalWidget()->findChild<QLabel*>(QString::number(CYesNoDialog::IDC_TEXT));
        ASSERT_NE(label, nullptr);
        text = label->text();
        AfxPressModalEscape();
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(text, "Replace it?");
    EXPECT_EQ(dialog.GetIconId(), UINT(CYesNoDialog::kStopIcon));
    EXPECT_EQ(CYesNoDialog("x", 1).GetIconId(), UINT(CYesNoDialog::kQuestionIcon));
}

TEST(ModalState, CallsWaitingForTheEndRunWhenTheBoxCloses)
{
    TestApplication();
    std::vector<std::string> order;
    AnswerBox("x", MB_OK, [&] {
        // Calls queued while the box is open run after it closes and after AfxMessageBox has
        // returned, in the order they were queued.
        AfxCallWhenModalEnds([&] {
            EXPECT_FALSE(AfxIsModalRunning());
            order.push_back("first");
        });
        AfxCallWhenModalEnds([&] { order.push_back("second"); });
        order.push_back("pressed");
        AfxPressModalButton(IDOK);
    });
    order.push_back("returned");
    // They run from the event loop, so the loop is turned until all four entries exist.
    while (order.size() < 4)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(order, (std::vector<std::string>{"pressed", "returned", "first", "second"}));
    // With no box open a call waits only for the next turn of the loop.
    bool ran = false;
    AfxCallWhenModalEnds([&] { ran = true; });
    // Even with no modal open the call is deferred, not run at once.
    EXPECT_FALSE(ran);
    while (!ran)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}
