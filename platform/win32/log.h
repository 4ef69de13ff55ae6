#pragma once
// The program's log: warnings the program goes on after (a component library that did not load,
// a component that failed a request) are written to the standard error as one line each.

// Writes "Tessary: warning: " and the text.
void AfxLogWarning(const char* text);
// A receiver that takes every warning instead of the standard error (tests read them); NULL
// gives them back to the standard error.
typedef void (*AFXLOGSINK)(const char* text);
void AfxSetLogSink(AFXLOGSINK sink);
