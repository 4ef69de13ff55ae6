#pragma once
// A message loop of the program's own, for modal loops that take their messages one at a time
// (a mouse drag, for one): while a GetMessage waits, the messages the desktop would queue
// (mouse and key input, timers, posted messages) are held for it instead of reaching their
// windows at once; it hands them over in order, and DispatchMessage sends one on. Keys are not
// translated: a loop of GetMessage and DispatchMessage produces no WM_CHAR.
//
// And the user's input as the desktop delivers it, for whatever drives the program from
// outside its windows: the press, move or release arrives from the event loop after everything
// queued before it, and the button state that GetAsyncKeyState answers follows it.

#include "platform/mfc/thread.h"
#include "platform/win32/types.h"
#include "platform/win32/window_types.h"

// Waits for the next message of any window (hWnd and the filter are not used); FALSE on
// WM_QUIT, which is taken from the queue.
BOOL GetMessage(MSG* message, HWND hWnd, UINT filterMin, UINT filterMax);
// Sends the message to its window; 0 when the window no longer exists.
LRESULT DispatchMessage(const MSG* message);
// Ends the innermost GetMessage loop: its next GetMessage answers FALSE.
void PostQuitMessage(int exitCode);
// A loop of its own that stops taking messages gives back what it left: those messages reach
// their windows from the event loop, in the order they came.
void AfxReturnHeldMessages();

// message: WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN or WM_RBUTTONUP; flags
// the MK_SHIFT and MK_CONTROL bits held; point in the window's client coordinates. FALSE when
// the window is gone or has no desktop window.
BOOL AfxQueueMouseInput(HWND hWnd, UINT message, UINT flags, POINT point);
// A press (down) or release of the virtual key in the window that has the keyboard focus
// (hWnd when none has).
BOOL AfxQueueKeyInput(HWND hWnd, UINT virtualKey, BOOL down);
