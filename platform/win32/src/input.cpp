#include "platform/win32/input.h"

#include <time.h>

#include <QApplication>
#include <QGuiApplication>
#include <QStyleHints>
#include <QCursor>

namespace {

// Windows' factory settings, answered when no desktop is there to ask.
constexpr int kDefaultKeyboardDelay = 1;
constexpr UINT kDefaultDoubleClickTime = 500;

bool HaveGuiApplication()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

uint64_t MonotonicMilliseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000 + uint64_t(now.tv_nsec) / 1000000;
}

uint64_t ProcessStart()
{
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
    switch (virtualKey) {
    case VK_SHIFT: modifier = Qt::ShiftModifier; break;
    case VK_CONTROL: modifier = Qt::ControlModifier; break;
    case VK_MENU: modifier = Qt::AltModifier; break;
    default: return 0;
    }
    return (QGuiApplication::queryKeyboardModifiers() & modifier) ? int16_t(0x8000) : 0;
}

BOOL SystemParametersInfo(UINT action, UINT param, void* out, UINT winIni)
{
    if (action != SPI_GETKEYBOARDDELAY || out == nullptr)
        return FALSE;
    *static_cast<int*>(out) = kDefaultKeyboardDelay;
    return TRUE;
}

UINT GetDoubleClickTime()
{
    if (!HaveGuiApplication())
        return kDefaultDoubleClickTime;
    return UINT(QGuiApplication::styleHints()->mouseDoubleClickInterval());
}

BOOL MessageBeep(UINT type)
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return FALSE;
    QApplication::beep();  // the desktop has one alert sound for every kind
    return TRUE;
}

uint64_t AfxGetProcessMilliseconds()
{
    return MonotonicMilliseconds() - ProcessStart();
}

int16_t GetAsyncKeyState(int virtualKey)
{
    if (!HaveGuiApplication())
        return 0;
    Qt::MouseButton button;
    switch (virtualKey) {
    case VK_LBUTTON: button = Qt::LeftButton; break;
    case VK_RBUTTON: button = Qt::RightButton; break;
    case VK_MBUTTON: button = Qt::MiddleButton; break;
    default: return GetKeyState(virtualKey);
    }
    return (QGuiApplication::mouseButtons() & button) ? int16_t(0x8000) : 0;
}

BOOL GetCursorPos(POINT* point)
{
    if (point == nullptr)
        return FALSE;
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
    return 0;
}
