#pragma once
// Whether a modal dialog or box of the program runs, and calls that wait for one to end or to
// show. Code that must not run inside a modal loop (a request from another process) waits for
// its end; code that answers a box on the user's behalf (tests, scripted runs) waits for it to
// show and then presses its buttons.

#include <functional>

#include "platform/win32/cstring.h"
#include "platform/win32/types.h"

// TRUE while a modal dialog or box of the program is shown.
BOOL AfxIsModalRunning();
// Calls done from the event loop once no modal dialog or box runs any more: at the next turn of
// the loop when none runs now. Calls wait in the order they were made.
void AfxCallWhenModalEnds(std::function<void()> done);
// Calls shown from the modal loop once a modal dialog or box is shown (it may be shown already).
void AfxCallWhenModalShown(std::function<void()> shown);

// The text and the MB_ buttons of the message box that runs now; FALSE when no message box runs.
BOOL AfxGetRunningMessageBox(CString& text, UINT& type);
// Presses the button of the running box or dialog that answers result (IDOK, IDCANCEL, IDYES,
// IDNO); FALSE when it has none.
BOOL AfxPressModalButton(int result);
// Presses Escape in the running box or dialog; FALSE when none runs.
BOOL AfxPressModalEscape();
