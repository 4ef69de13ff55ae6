#pragma once
// The program's alert boxes: what a TAlert shows and answers. The shell installs them at start;
// from then on every TAlert shows its box modally and keeps the user's answer.

#include "platform/win32/cstring.h"
#include "platform/win32/types.h"

// Makes ShowAlertBox the presenter of every TAlert.
void InstallAlertBoxes();

// Shows the box of an alert and answers as a TAlert keeps it: 1 OK, 2 Yes, 3 No, 0 anything else
// (Cancel, Escape, closing the box). Kind 668 is the program's Yes/No dialog with the severity's
// icon; every other kind (only its low 16 bits count) a message box with its buttons (667 OK and
// Cancel, 669 Yes, No and Cancel, 670 OK and Cancel with Cancel the default, any other OK) and
// the severity's icon (0 stop, 1 warning, other information). wrap breaks the text first.
int ShowAlertBox(const char* text, int severity, int kind, int wrap);

// The message-box style of an alert of kind 666, 667, 669, 670 or any other but 668.
UINT AlertBoxStyle(int severity, int kind);
// The answer a TAlert keeps for a platform result.
int AlertAnswer(int result);
// The text broken for a box: columns count from 1 at the start and after every line feed; the
// first blank or tab at column 61 or later becomes a line feed, and counting starts again.
CString WrapAlertText(const char* text);
