#pragma once
// The application object and the program's entry. AfxWinMain starts the layer (the display and
// the widget application, the resource module is the application's to load), then runs the one
// CWinApp: InitInstance, the message loop until the main window is gone, ExitInstance. A start
// that fails ends with a message and a non-zero status, never silently.

#include "platform/mfc/message_box.h"
#include "platform/mfc/message_map.h"
#include "platform/win32/cstring.h"
#include "platform/win32/input.h"
#include "platform/win32/types.h"

class CWnd;

class CWinApp : public CCmdTarget {
public:
    // Becomes the process's application; there is one at a time.
    explicit CWinApp(const char* appName = nullptr);
    ~CWinApp() override;

    // Answers FALSE to end the program at once (ExitInstance still runs).
    virtual BOOL InitInstance();
    // Answers the exit status.
    virtual int ExitInstance();
    // Idle work after the queue ran dry: count is 0 the first time after a message and grows
    // while it answers TRUE (more to do). The base updates the main frame's bars at count 0.
    virtual BOOL OnIdle(long count);
    // Whether a message starts idle processing again once the queue is empty.
    virtual BOOL IsIdleMessage(UINT message);
    // Runs the message loop while the main window lives; answers ExitInstance's status.
    virtual int Run();

    // Commands are the main frame's to route here.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;

    // Sends WM_CLOSE to the main window (File Exit).
    void OnAppExit();

    // An end of InitInstance's FALSE that is no failure (the work was handed elsewhere): the
    // program then exits with ExitInstance's status, 0 as well.
    void EndWithoutFailure() { fEndsWithoutFailure = true; }
    bool EndsWithoutFailure() const { return fEndsWithoutFailure; }

    CWnd* m_pMainWnd = nullptr;
    int m_nCmdShow = 1;  // SW_SHOWNORMAL
    CString m_pszAppName;
    int m_argc = 0;
    char** m_argv = nullptr;

    DECLARE_MESSAGE_MAP()

private:
    bool fEndsWithoutFailure = false;
};

CWinApp* AfxGetApp();

// The program's entry for the application object made before it: answers the exit status.
int AfxWinMain(int argc, char** argv);

// Tells the user that the program cannot start or go on: a message on standard error always,
// and a message box when there is a display to show one on.
void AfxReportStartupFailure(const char* text);

// Whether the layer shows windows to a user (not off screen, not before its start).
BOOL AfxHasDisplay();

class CStringArray;
// Lets the user pick one of the texts in a modal list titled title (the application's name
// when NULL), with the entry selected first; the chosen index, or -1 when cancelled or when
// nobody can answer (off screen).
int AfxChooseFromList(const char* title, const CStringArray& texts, int selected);
