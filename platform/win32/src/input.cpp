/*
 * Answers Win32 input and system-metric queries from Qt's application state, and returns fixed
 * values when no QGuiApplication exists. Keyboard modifiers, mouse buttons, cursor position,
 * double-click time, work area, screen size and monitor count come from Qt. Frame and caption
 * sizes are constants. Key-state queries return 0x8000 (the high bit) for a pressed key and 0
 * otherwise, never a toggle bit. The millisecond clock counts from a start time fixed during
 * static initialisation.
 */
#include "platform/win32/input.h"

#include <time.h>

#include <algorithm>

#include <QApplication>
#include <QGuiApplication>
#include <QStyleHints>
#include <QCursor>
#include <QScreen>

namespace {

// Windows' factory settings, answered when no desktop is there to ask.
constexpr int kDefaultKeyboardDelay = 1;
constexpr UINT kDefaultDoubleClickTime = 500;
constexpr int kDefaultScreenWidth = 1024;
constexpr int kDefaultScreenHeight = 768;
// What the desktop's window frames measure; Qt does not tell a frame's parts apart.
constexpr int kSizingBorder = 4;
constexpr int kSmallCaptionHeight = 17;
constexpr int kCaptionHeight = 22;

bool HaveGuiApplication()
{
    // qobject_cast yields null both when there is no application object and when it is only a
    // QCoreApplication.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

uint64_t MonotonicMilliseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // CLOCK_MONOTONIC does not jump when the wall clock is set. For example, 2 s and 345678901 ns
    // gives 2345.
    return uint64_t(now.tv_sec) * 1000 + uint64_t(now.tv_nsec) / 1000000;
}

uint64_t ProcessStart()
{
    // The function-local static is set on the first call, and every later call returns that same
    // value.
    static const uint64_t start = MonotonicMilliseconds();
    return start;
}

// Taken while the program's static data is set up, so the count starts with the process.
const uint64_t gProcessStart = ProcessStart();

}  // namespace

int16_t GetKeyState(int virtualKey)
{
    if (!HaveGuiApplication())
        return 0;
    Qt::KeyboardModifier modifier;
    // Only Shift, Control and Alt (VK_MENU) map to Qt modifiers; every other key reads as up.
    switch (virtualKey) {
    case VK_SHIFT: modifier = Qt::ShiftModifier; break;
    case VK_CONTROL: modifier = Qt::ControlModifier; break;
    case VK_MENU: modifier = Qt::AltModifier; break;
    default: return 0;
    }
    // As of the input event being handled, not as the keyboard is now: a key pressed and let go
    // before its event is handled still counts.
    return (QGuiApplication::keyboardModifiers() & modifier) ? int16_t(0x8000) : 0;
}

namespace {

QScreen* PrimaryScreen()
{
    return HaveGuiApplication() ? QGuiApplication::primaryScreen() : nullptr;
}

}  // namespace

BOOL SystemParametersInfo(UINT action, UINT param, void* out, UINT winIni)
{
    if (out == nullptr)
        return FALSE;
    // param and winIni are ignored for both supported actions; any other action returns FALSE
    // without writing to out.
    if (action == SPI_GETKEYBOARDDELAY) {
        *static_cast<int*>(out) = kDefaultKeyboardDelay;
        return TRUE;
    }
    if (action == SPI_GETWORKAREA) {
        RECT area = {0, 0, kDefaultScreenWidth, kDefaultScreenHeight};
        if (QScreen* screen = PrimaryScreen()) {
            const QRect r = screen->availableGeometry();
            // QRect's right edge is inclusive, while RECT's right is one past the edge, so right
            // is left + width. An available area at (0,0) sized 1920 by 1040 gives {0, 0, 1920,
            // 1040}.
            area = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
        }
        *static_cast<RECT*>(out) = area;
        return TRUE;
    }
    return FALSE;
}

UINT GetDoubleClickTime()
{
    if (!HaveGuiApplication())
        return kDefaultDoubleClickTime;
    // Qt's own setting, already in milliseconds.
    return UINT(QGuiApplication::styleHints()->mouseDoubleClickInterval());
}

BOOL MessageBeep(UINT type)
{
    // Beeping needs a QApplication; a plain QGuiApplication gets FALSE.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return FALSE;
    QApplication::beep();  // the desktop has one alert sound for every kind
    return TRUE;
}

uint64_t AfxGetProcessMilliseconds()
{
    // Example: a start of 10000 and a clock reading of 12500 give 2500.
    return MonotonicMilliseconds() - ProcessStart();
}

int16_t GetAsyncKeyState(int virtualKey)
{
    if (!HaveGuiApplication())
        return 0;
    Qt::MouseButton button;
    // Mouse buttons come from Qt's current button state, not from a key map.
    switch (virtualKey) {
    case VK_LBUTTON: button = Qt::LeftButton; break;
    case VK_RBUTTON: button = Qt::RightButton; break;
    case VK_MBUTTON: button = Qt::MiddleButton; break;
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU: {
        const Qt::KeyboardModifier modifier = virtualKey == VK_SHIFT     ? Qt::ShiftModifier
                                              : virtualKey == VK_CONTROL ? Qt::ControlModifier
                                                                         : Qt::AltModifier;
        // queryKeyboardModifiers asks the platform for the state right now, unlike GetKeyState,
        // which reports the state as of the event being handled.
        return (QGuiApplication::queryKeyboardModifiers() & modifier) ? int16_t(0x8000) : 0;
    }
    // Every key that reaches this branch is outside GetKeyState's three modifiers, so it reads as
    // up.
    default: return GetKeyState(virtualKey);
    }
    return (QGuiApplication::mouseButtons() & button) ? int16_t(0x8000) : 0;
}

BOOL GetCursorPos(POINT* point)
{
    if (point == nullptr)
        return FALSE;
    // Without a GUI the cursor is reported at (0,0), and the call still succeeds.
    QPoint at = HaveGuiApplication() ? QCursor::pos() : QPoint(0, 0);
    *point = POINT{at.x(), at.y()};
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    if (!HaveGuiApplication())
        return FALSE;
    QCursor::setPos(x, y);
    return TRUE;
}

int GetSystemMetrics(int index)
{
    QScreen* screen = PrimaryScreen();
    switch (index) {
    case SM_CXSCREEN: return screen ? screen->geometry().width() : kDefaultScreenWidth;
    case SM_CYSCREEN: return screen ? screen->geometry().height() : kDefaultScreenHeight;
    case SM_CXFRAME: return kSizingBorder;
    case SM_CYSMCAPTION: return kSmallCaptionHeight;
    case SM_CYCAPTION: return kCaptionHeight;
    // Reports at least 1 monitor even when Qt lists no screens.
    case SM_CMONITORS: return HaveGuiApplication() ? int(std::max<qsizetype>(QGuiApplication::screens().size(), 1)) : 1;
    default: return 0;
    }
}
