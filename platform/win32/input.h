#pragma once
// The keyboard, mouse, clock and sound services of the user interface, as the Win32 user
// functions answer them. Where the desktop cannot answer (no display, a setting Linux does
// not have), the answer is the platform's default.

#include <cstdint>

#include "platform/win32/types.h"
#include "platform/win32/window_types.h"

#ifndef VK_SHIFT
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#endif

#ifndef SPI_GETKEYBOARDDELAY
#define SPI_GETKEYBOARDDELAY 0x0016
#endif
#ifndef SPI_GETWORKAREA
#define SPI_GETWORKAREA 0x0030
#endif

#ifndef MB_OK
#define MB_OK 0x00000000u
#define MB_ICONHAND 0x00000010u
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONASTERISK 0x00000040u
#endif

// The state of a virtual key now: the high bit is set while it is down. Only the modifier keys
// can be asked here; every other key answers "up".
int16_t GetKeyState(int virtualKey);

// SPI_GETKEYBOARDDELAY writes the keyboard-delay setting (0 to 3) into *out, an int;
// SPI_GETWORKAREA the primary screen's rectangle less the desktop's panels into *out, a RECT
// (1024 by 768 at the origin without a display). FALSE for any other action.
BOOL SystemParametersInfo(UINT action, UINT param, void* out, UINT winIni);

// Longest time in milliseconds between the two clicks of a double click.
UINT GetDoubleClickTime();

// Sounds the alert of the given MB_ kind; FALSE when there is no desktop to sound it.
BOOL MessageBeep(UINT type);

// Milliseconds of a monotonic clock since the process started.
uint64_t AfxGetProcessMilliseconds();

#ifndef SM_SWAPBUTTON
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_SWAPBUTTON 23
#define SM_CXFRAME 32
#define SM_CYSMCAPTION 51
#endif
#ifndef SM_CYCAPTION
#define SM_CYCAPTION 4
#define SM_CMONITORS 80
#endif

// The state of a key or mouse button now, whatever the messages delivered so far: the high bit
// is set while it is down. The mouse buttons (VK_LBUTTON, VK_RBUTTON, VK_MBUTTON) and the
// modifiers can be asked; every other key answers "up".
int16_t GetAsyncKeyState(int virtualKey);

// The mouse position in screen coordinates.
BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);

// SM_SWAPBUTTON: 0, the desktop hands the buttons over already swapped. SM_CXSCREEN and
// SM_CYSCREEN: the primary screen's size (1024 by 768 without a display). SM_CXFRAME and
// SM_CYSMCAPTION: the sizing border and the small caption height of the desktop's frames;
// SM_CYCAPTION the caption height of a main window. SM_CMONITORS: the screens of the display
// (1 without one). 0 for any other index.
int GetSystemMetrics(int index);
