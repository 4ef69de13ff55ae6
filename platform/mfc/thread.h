#pragma once
// A thread with a message queue of its own: messages posted to it are handed one at a time, in
// order, to its PreTranslateMessage on that thread, until WM_QUIT ends its loop. Windows of the
// user interface stay on the program's main thread; such a thread only computes and posts.

#include <cstdint>

#include "platform/win32/types.h"
#include "platform/win32/window_types.h"

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    // For the messages of a window's queue: when the message was queued (AfxGetProcessMilliseconds)
    // and where the mouse was then, in screen coordinates.
    DWORD time;
    POINT pt;
};

class CWinThread {
public:
    CWinThread();
    // Ends the thread (WM_QUIT) and waits for it when it still runs. A derived class whose
    // handlers use its own members ends the thread in its own destructor (Quit), before they go.
    virtual ~CWinThread();
    CWinThread(const CWinThread&) = delete;
    CWinThread& operator=(const CWinThread&) = delete;

    // Starts the thread: InitInstance, then the loop, then ExitInstance. FALSE when it runs
    // already or cannot start.
    BOOL CreateThread();
    // Queues the message for the thread; FALSE when it does not run.
    BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Waits until every message posted before the call has been handled (or the thread ended);
    // FALSE when that took longer than timeoutMilliseconds.
    BOOL WaitUntilHandled(DWORD timeoutMilliseconds);
    // Waits for the thread's end after WM_QUIT.
    void Join();
    // Posts WM_QUIT and waits for the end.
    void Quit();
    BOOL IsRunning() const;

protected:
    // FALSE ends the thread before its loop.
    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance() { return 0; }
    // TRUE when the message was handled here; the messages a thread takes are all its own, so
    // an unhandled one is dropped.
    virtual BOOL PreTranslateMessage(MSG* message) { return FALSE; }

private:
    struct TQueue;
    TQueue* fQueue;
};
