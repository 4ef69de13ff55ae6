/*
 * Emulates the desktop message loop on top of Qt's event loop. GetMessage returns messages from a
 * held queue, which AfxHoldWhileWaiting fills while at least one GetMessage call is blocked in
 * Qt's event processing. Once PostQuitMessage has set the shared quit flag, GetMessage returns
 * FALSE with WM_QUIT. AfxWakeWaitingLoop puts an empty message in that queue so a blocked call
 * returns, and AfxReturnHeldMessages reposts whatever is left. AfxQueueMouseInput and
 * AfxQueueKeyInput post synthetic input through Qt's own window-system entries, and the pressed
 * buttons are tracked between queued events.
 */
#include "platform/mfc/message_pump.h"

#include <deque>

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPointer>
#include <QAbstractEventDispatcher>
#include <QThread>
#include <QStyleHints>
#include <QWidget>
#include <QWindow>

#include "platform/mfc/src/message_pump_private.h"
#include "platform/mfc/src/window_widget_private.h"
#include "platform/win32/input.h"

// Qt's own entry for input as the window system delivers it (exported by Qt GUI for its tests).
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type type, int key, Qt::KeyboardModifiers mods,
                                    const QString& text, bool autorep, ushort count);

namespace {

// State shared by every GetMessage call on this pump. Held is read from the front, so messages
// come back in the order they were held.
struct TPumpState {
    std::deque<MSG> held;
    // GetMessage calls waiting for a message now (nested loops each count).
    int waiting = 0;
    // Set by PostQuitMessage and cleared by the GetMessage that reports WM_QUIT, so one quit ends
    // one loop.
    bool quit = false;
    int exitCode = 0;
};

TPumpState& Pump() {
    static TPumpState state;
    return state;
}

// The input state the queued input leaves behind.
Qt::MouseButtons& PumpButtons() {
    static Qt::MouseButtons buttons;
    return buttons;
}

// Queued presses lie further apart than a double click.
int NextInputTime() {
    // Example: with a 400 ms double-click interval the times run 401, 802, 1203, so two queued
    // presses are never taken as a double click.
    static int time = 0;
    time += QGuiApplication::styleHints()->mouseDoubleClickInterval() + 1;
    return time;
}

// Only Shift and Control travel with queued mouse input; other key flags are dropped.
Qt::KeyboardModifiers PumpModifiers(UINT flags) {
    Qt::KeyboardModifiers modifiers;
    if (flags & MK_SHIFT)
        modifiers |= Qt::ShiftModifier;
    if (flags & MK_CONTROL)
        modifiers |= Qt::ControlModifier;
    return modifiers;
}

}  // namespace

bool AfxHoldWhileWaiting(const MSG& message) {
    TPumpState& pump = Pump();
    // With no GetMessage waiting, false tells the caller to handle the message itself.
    if (pump.waiting == 0)
        return false;
    if (message.message == WM_CHAR)
        return true;  // nobody translates keys in such a loop
    // As on the desktop, one tick of a timer waits at a time.
    if (message.message == WM_TIMER)
        for (const MSG& held : pump.held)
            if (held.message == WM_TIMER && held.hwnd == message.hwnd && held.wParam == message.wParam)
                return true;
    // Held messages are stamped with the time they were held. Mouse messages keep the point they
    // carry; any other message gets the current cursor position.
    MSG queued = message;
    queued.time = DWORD(AfxGetProcessMilliseconds());
    if (queued.message < WM_MOUSEMOVE || queued.message > WM_MOUSEWHEEL)
        GetCursorPos(&queued.pt);
    pump.held.push_back(queued);
    return true;
}

void AfxWakeWaitingLoop() {
    // The wake-up has a null window, so DispatchMessage ignores it and AfxReturnHeldMessages drops
    // it.
    if (Pump().waiting > 0)
        Pump().held.push_back(MSG{nullptr, WM_NULL, 0, 0, DWORD(AfxGetProcessMilliseconds()), POINT{0, 0}});
}

BOOL GetMessage(MSG* message, HWND, UINT, UINT) {
    TPumpState& pump = Pump();
    for (;;) {
        // Held messages go out before a pending quit, so a message held just before
        // PostQuitMessage still reaches the loop.
        if (!pump.held.empty()) {
            *message = pump.held.front();
            pump.held.pop_front();
            return TRUE;
        }
        // Without an application instance there is nothing to wait on, so the call reports WM_QUIT
        // with the stored exit code instead of blocking.
        if (pump.quit || QCoreApplication::instance() == nullptr) {
            pump.quit = false;
            *message = MSG{nullptr, WM_QUIT, WPARAM(pump.exitCode), 0, 0, POINT{0, 0}};
            return FALSE;
        }
        // Counting waiters before Qt events run is what makes AfxHoldWhileWaiting hold the
        // messages those events send. A nested GetMessage raises the count again.
        ++pump.waiting;
        QCoreApplication::sendPostedEvents();
        // Posted events may already have held a message or set the quit flag. Blocking then would
        // wait for some unrelated event, so the next turn of the loop takes them first.
        if (pump.held.empty() && !pump.quit)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        --pump.waiting;
    }
}

LRESULT DispatchMessage(const MSG* message) {
    // Returns 0 without sending for the wake-up message and for any other message without a
    // window.
    if (message == nullptr || message->hwnd == nullptr)
        return 0;
    return SendMessage(message->hwnd, message->message, message->wParam, message->lParam);
}

void PostQuitMessage(int exitCode) {
    Pump().quit = true;
    Pump().exitCode = exitCode;
    // Wakes a GetMessage blocked in processEvents so it sees the flag.
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->thread()->eventDispatcher()->wakeUp();
}

void AfxReturnHeldMessages() {
    std::deque<MSG> held;
    // The queue is emptied before reposting, so anything held during PostMessage goes to a fresh
    // queue rather than the one being walked.
    held.swap(Pump().held);
    for (const MSG& message : held)
        if (message.hwnd != nullptr && message.message != WM_NULL)
            PostMessage(message.hwnd, message.message, message.wParam, message.lParam);
}

BOOL AfxQueueMouseInput(HWND hWnd, UINT message, UINT flags, POINT point) {
    CWndWidget* widget = AfxWidgetOf(hWnd);
    QWindow* window = widget ? widget->window()->windowHandle() : nullptr;
    // FALSE when the window has no widget or its top-level widget has no native window.
    if (window == nullptr)
        return FALSE;
    Qt::MouseButton button = Qt::NoButton;
    QEvent::Type type = QEvent::MouseMove;
    switch (message) {
    case WM_MOUSEMOVE: break;
    case WM_LBUTTONDOWN: button = Qt::LeftButton; type = QEvent::MouseButtonPress; break;
    case WM_LBUTTONUP: button = Qt::LeftButton; type = QEvent::MouseButtonRelease; break;
    case WM_RBUTTONDOWN: button = Qt::RightButton; type = QEvent::MouseButtonPress; break;
    case WM_RBUTTONUP: button = Qt::RightButton; type = QEvent::MouseButtonRelease; break;
    // Other messages, such as wheel or middle-button input, are not queued and give FALSE.
    default: return FALSE;
    }
    // The point is in widget coordinates. Local is relative to the top-level widget that owns the
    // QWindow; global is on screen.
    const QPoint local = widget->mapTo(widget->window(), QPoint(point.x, point.y));
    const QPoint global = widget->mapToGlobal(QPoint(point.x, point.y));
    const Qt::KeyboardModifiers modifiers = PumpModifiers(flags);
    // The guard lets the queued call skip a window destroyed before the call runs.
    QPointer<QWindow> target(window);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [target, local, global, button, type, modifiers] {
            if (target.isNull())
                return;
            // Buttons change when the event runs, not when it is queued, so the button state
            // follows the order Qt delivers the events.
            Qt::MouseButtons& buttons = PumpButtons();
            if (type == QEvent::MouseButtonPress)
                buttons |= button;
            else if (type == QEvent::MouseButtonRelease)
                buttons &= ~Qt::MouseButtons(button);
            // The pointer is where the input puts it, as GetCursorPos then answers.
            if (QCursor::pos() != global)
                QCursor::setPos(global);
            qt_handleMouseEvent(target, local, global, buttons, button, type, modifiers, NextInputTime());
        },
        Qt::QueuedConnection);
    return TRUE;
}

BOOL AfxQueueKeyInput(HWND hWnd, UINT virtualKey, BOOL down) {
    CWndWidget* widget = AfxWidgetOf(hWnd);
    QWindow* window = widget ? widget->window()->windowHandle() : nullptr;
    if (window == nullptr)
        return FALSE;
    int key = 0;
    QString text;
    // Digit and letter codes equal Qt's key codes, and the text is the lowercase character: 'A'
    // gives key 0x41 and text "a". Escape, Return, Shift and Control carry no text, and any other
    // key gives FALSE.
    if ((virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z')) {
        key = int(virtualKey);
        text = QString(QChar(virtualKey)).toLower();
    } else if (virtualKey == VK_ESCAPE) {
        key = Qt::Key_Escape;
    } else if (virtualKey == VK_RETURN) {
        key = Qt::Key_Return;
    } else if (virtualKey == VK_SHIFT) {
        key = Qt::Key_Shift;
    } else if (virtualKey == VK_CONTROL) {
        key = Qt::Key_Control;
    } else {
        return FALSE;
    }
    QPointer<QWindow> target(window);
    const QEvent::Type type = down ? QEvent::KeyPress : QEvent::KeyRelease;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [target, type, key, text] {
            // Keys are delivered without modifiers, even if Shift or Control presses were queued
            // before them.
            if (!target.isNull())
                qt_handleKeyEvent(target, type, key, Qt::NoModifier, text, false, 1);
        },
        Qt::QueuedConnection);
    return TRUE;
}
