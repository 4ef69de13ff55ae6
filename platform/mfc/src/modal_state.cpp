/*
 * Lets calls wait for a modal window of the Qt application to appear or close, and drives the one
 * that is running. An application-wide event filter watches Show and Hide of modal top-level
 * widgets. On each one it schedules a zero-time timer that runs the callbacks queued by
 * AfxCallWhenModalShown or AfxCallWhenModalEnds. The running modal is the active modal widget
 * QApplication reports. Message boxes tagged with the box properties can be read back and answered
 * by button.
 */
#include "platform/mfc/modal_state.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <cstring>
#include <deque>

#include "platform/mfc/message_box.h"
#include "platform/mfc/src/modal_private.h"
#include "platform/win32/device_context.h"
#include "platform/win32/src/code_page.h"

namespace {

bool IsModal(QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    // Only top-level widgets with window or application modality count; a modal child widget does
    // not.
    return widget && widget->isWindow() && widget->windowModality() != Qt::NonModal;
}

// Watches modal windows showing and hiding for the calls waiting on them.
class TModalWatcher : public QObject {
public:
    TModalWatcher() { qApp->installEventFilter(this); }

    void WhenEnds(std::function<void()> done)
    {
        fWaitingForEnd.push_back(std::move(done));
        // The timer fires on a later event-loop turn, so a call queued with no modal running still
        // fires even if no Hide ever comes.
        QTimer::singleShot(0, this, [this] { RunEnded(); });
    }
    void WhenShown(std::function<void()> shown)
    {
        fWaitingForShow.push_back(std::move(shown));
        QTimer::singleShot(0, this, [this] { RunShown(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && IsModal(watched))
            QTimer::singleShot(0, this, [this] { RunEnded(); });
        else if (event->type() == QEvent::Show && IsModal(watched))
            QTimer::singleShot(0, this, [this] { RunShown(); });
        // Only observes; every event continues to its receiver.
        return false;
    }

private:
    // Runs only from timers, so no callback runs inside WhenEnds itself.
    void RunEnded()
    {
        // Each call may open a modal loop of its own; the rest then wait for its end.
        while (!fWaitingForEnd.empty() && !AfxIsModalRunning()) {
            std::function<void()> done = std::move(fWaitingForEnd.front());
            fWaitingForEnd.pop_front();
            done();
        }
    }
    void RunShown()
    {
        // With no modal running, the callbacks stay queued until a Show triggers another pass.
        if (!AfxIsModalRunning())
            return;
        std::deque<std::function<void()>> calls;
        // Swapped out first, so a callback that queues a new one leaves it for the next Show.
        calls.swap(fWaitingForShow);
        for (auto& call : calls)
            call();
    }

    std::deque<std::function<void()>> fWaitingForEnd;
    std::deque<std::function<void()>> fWaitingForShow;
};

TModalWatcher& Watcher()
{
    // The application must exist before the filter can be installed on it.
    EnsureGuiApplication();
    static TModalWatcher* watcher = new TModalWatcher;  // lives as long as the application
    return *watcher;
}

QWidget* RunningModal()
{
    // Null when the application is not a QApplication, so these functions also answer without
    // widgets.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::activeModalWidget() : nullptr;
}

}  // namespace

const char kAfxBoxTypeProperty[] = "afxBoxType";
const char kAfxBoxTextProperty[] = "afxBoxText";

QString AfxDisplayText(const char* text)
{
    QString shown;
    if (!text)
        return shown;
    for (const DecodedChar& c : DecodeText(1252, text, int32_t(std::strlen(text))))
        shown += QString::fromUcs4(&c.code, 1);
    return shown;
}

BOOL AfxIsModalRunning() { return RunningModal() != nullptr; }

void AfxCallWhenModalEnds(std::function<void()> done) { Watcher().WhenEnds(std::move(done)); }

void AfxCallWhenModalShown(std::function<void()> shown) { Watcher().WhenShown(std::move(shown)); }

BOOL AfxGetRunningMessageBox(CString& text, UINT& type)
{
    auto* box = qobject_cast<QMessageBox*>(RunningModal());
    // Only boxes carrying the type property give an answer; other message boxes count as not
    // found.
    if (!box || !box->property(kAfxBoxTypeProperty).isValid())
        return FALSE;
    text = box->property(kAfxBoxTextProperty).toByteArray().constData();
    type = box->property(kAfxBoxTypeProperty).toUInt();
    return TRUE;
}

BOOL AfxPressModalButton(int result)
{
    QWidget* modal = RunningModal();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        QMessageBox::StandardButton which;
        switch (result) {
        case IDOK: which = QMessageBox::Ok; break;
        case IDCANCEL: which = QMessageBox::Cancel; break;
        case IDYES: which = QMessageBox::Yes; break;
        case IDNO: which = QMessageBox::No; break;
        // Other results have no message-box button. The call also fails when the box lacks the
        // mapped button.
        default: return FALSE;
        }
        QAbstractButton* button = box->button(which);
        if (!button)
            return FALSE;
        button->click();
        return TRUE;
    }
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        // For other dialogs, OK and Yes accept, Cancel and No reject, and any other result ends
        // the dialog with that value.
        if (result == IDOK || result == IDYES)
            dialog->accept();
        else if (result == IDCANCEL || result == IDNO)
            dialog->reject();
        else
            dialog->done(result);
        return TRUE;
    }
    return FALSE;
}

BOOL AfxPressModalEscape()
{
    QWidget* modal = RunningModal();
    if (!modal)
        return FALSE;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    // Sent directly, so the dialog handles Escape before this returns.
    QCoreApplication::sendEvent(modal, &press);
    QCoreApplication::sendEvent(modal, &release);
    return TRUE;
}
