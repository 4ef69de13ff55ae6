#pragma once
// The wait cursor of long operations on the user-interface thread. A busy period (a scoped
// CAnimatedCursor, or BeginBusyCursor and EndBusyCursor) shows the wait cursor once the
// outermost period has lasted 500 ms, never before; nested periods show one wait cursor and
// restore the arrow once, when the outermost ends. The cursor is set by the busy-cursor thread
// CACThread, the program's only other thread, from messages that a one-shot timer and the ends of
// periods post to it.

#include <functional>

#include "platform/mfc/thread.h"
#include "platform/win32/types.h"

enum : UINT {
    kBusyShowMessage = 1024,  // WM_USER: wParam the show number
    kBusyEndMessage = 1025,   // WM_USER + 1: wParam the end number
};

// The busy-cursor thread: shows the wait cursor for a show message whose period is later than the
// last one ended, and the arrow for an end message, whose period becomes the last one ended.
class CACThread : public CWinThread {
public:
    ~CACThread() override;

protected:
    BOOL InitInstance() override;
    BOOL PreTranslateMessage(MSG* message) override;

private:
    UINT fLastEnd = 0;
};

// Starts the thread on first use; raises the nesting depth; the first level begins a new period
// and arms the 500 ms one-shot timer that posts the period's number to show.
void BeginBusyCursor();
// Lowers the depth by one (forced: to 0; never below 0); at 0, with the thread there, posts the
// end of the latest period.
void EndBusyCursor(BOOL forced);
// A busy period left open until the main frame's next 33 ms tick.
void BeginBusyUntilIdle();
// Called on every 33 ms tick: starts the thread when it is not there yet, and ends an open
// busy-until-idle period (forced, so unbalanced begins end with it).
void EndBusyAtIdle();
// At exit: ends the thread when it is there.
void QuitBusyCursorThread();

// The thread, NULL before the first use (and after QuitBusyCursorThread).
CACThread* GetBusyCursorThread();
// What the thread does with the cursor: the platform's wait cursor unless replaced (a test
// records the changes instead). NULL puts the platform's back.
void SetBusyCursorShower(std::function<void(BOOL)> shower);

class CAnimatedCursor {
public:
    CAnimatedCursor() { BeginBusyCursor(); }
    ~CAnimatedCursor() { EndBusyCursor(FALSE); }
    CAnimatedCursor(const CAnimatedCursor&) = delete;
    CAnimatedCursor& operator=(const CAnimatedCursor&) = delete;
};
