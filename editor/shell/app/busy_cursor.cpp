#include "editor/shell/app/busy_cursor.h"

#include <atomic>
#include <mutex>

#include "platform/mfc/cursor.h"
#include "platform/win32/multimedia_timer.h"

namespace {

constexpr UINT kShowDelay = 500;
constexpr UINT kTimerResolution = 50;

// Read by the timer callback too.
std::atomic<CACThread*> gThread{nullptr};
int gDepth = 0;
// The number of the latest outermost busy period (user-interface thread only). Its show message
// (from the timer, which carries the number) and its end message both carry it, so an end
// without a period, or a forced end, can never put the two out of step.
unsigned gPeriod = 0;
int gUntilIdleEnded = 1;

std::mutex gShowerLock;
std::function<void(BOOL)> gShower;

void ShowCursor(BOOL busy)
{
    std::function<void(BOOL)> shower;
    {
        std::lock_guard<std::mutex> hold(gShowerLock);
        shower = gShower;
    }
    if (shower)
        shower(busy);
    else
        AfxShowBusyCursor(busy);
}

void EnsureThread()
{
    if (gThread)
        return;
    CACThread* thread = new CACThread;
    if (thread->CreateThread())
        gThread = thread;
    else
        delete thread;
}

void PostBusyCursorShow(UINT, UINT, DWORD_PTR period, DWORD_PTR, DWORD_PTR)
{
    if (CACThread* thread = gThread)
        thread->PostThreadMessage(kBusyShowMessage, WPARAM(period), 0);
}

}  // namespace

CACThread::~CACThread() { Quit(); }

BOOL CACThread::InitInstance()
{
    fLastEnd = 0;
    return TRUE;
}

BOOL CACThread::PreTranslateMessage(MSG* message)
{
    if (message->message == kBusyShowMessage) {
        // A show that arrives after its own period ended carries that period's end number.
        if (UINT(message->wParam) > fLastEnd)
            ShowCursor(TRUE);
    } else if (message->message == kBusyEndMessage) {
        ShowCursor(FALSE);
        fLastEnd = UINT(message->wParam);
    }
    return TRUE;
}

void BeginBusyCursor()
{
    EnsureThread();
    if (++gDepth == 1)
        timeSetEvent(kShowDelay, kTimerResolution, &PostBusyCursorShow, DWORD_PTR(++gPeriod), TIME_ONESHOT);
}

void EndBusyCursor(BOOL forced)
{
    if (forced)
        gDepth = 0;
    else if (gDepth > 0)
        --gDepth;
    if (CACThread* thread = gThread; gDepth == 0 && thread)
        thread->PostThreadMessage(kBusyEndMessage, gPeriod, 0);
}

void BeginBusyUntilIdle()
{
    BeginBusyCursor();
    gUntilIdleEnded = 0;
}

void EndBusyAtIdle()
{
    EnsureThread();
    if (!gUntilIdleEnded) {
        EndBusyCursor(TRUE);
        gUntilIdleEnded = 1;
    }
}

void QuitBusyCursorThread()
{
    if (!gThread)
        return;
    // A show that falls due from now on posts nothing.
    delete gThread.exchange(nullptr);
}

CACThread* GetBusyCursorThread() { return gThread; }

void SetBusyCursorShower(std::function<void(BOOL)> shower)
{
    std::lock_guard<std::mutex> hold(gShowerLock);
    gShower = std::move(shower);
}
