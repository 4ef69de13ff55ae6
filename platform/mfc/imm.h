#pragma once
// The input-method calls on a window: the font a composition shows in and where the
// composition and candidate windows go. The window answers them to the system's input method
// through its input-method queries.

#include "platform/mfc/window.h"
#include "platform/win32/fonts.h"

// A window's input-method context; one per window.
struct HIMC__;
typedef HIMC__* HIMC;

// Composition and candidate form styles.
constexpr DWORD CFS_DEFAULT = 0x0000, CFS_RECT = 0x0001, CFS_POINT = 0x0002, CFS_EXCLUDE = 0x0080;

struct COMPOSITIONFORM {
    DWORD dwStyle;
    POINT ptCurrentPos;  // client coordinates of the composition's top left
    RECT rcArea;         // with CFS_RECT, the area the composition stays within
};

struct CANDIDATEFORM {
    DWORD dwIndex;
    DWORD dwStyle;
    POINT ptCurrentPos;
    RECT rcArea;  // with CFS_EXCLUDE, the area the candidates must not cover
};

// NULL for a handle that names no window.
HIMC ImmGetContext(HWND hWnd);
BOOL ImmReleaseContext(HWND hWnd, HIMC context);
BOOL ImmSetCompositionFontA(HIMC context, const LOGFONT* font);
BOOL ImmSetCompositionWindow(HIMC context, const COMPOSITIONFORM* form);
BOOL ImmSetCandidateWindow(HIMC context, const CANDIDATEFORM* form);
// What was set last; FALSE when nothing was.
BOOL ImmGetCompositionFontA(HIMC context, LOGFONT* font);
BOOL ImmGetCompositionWindow(HIMC context, COMPOSITIONFORM* form);
BOOL ImmGetCandidateWindow(HIMC context, DWORD index, CANDIDATEFORM* form);

// The code page the window takes committed text in (1252 until set): each character of a
// commit reaches the window as WM_CHAR, a double-byte one as its lead byte, then its trail byte.
BOOL ImmSetInputCodePage(HWND hWnd, int codePage);
int ImmGetInputCodePage(HWND hWnd);
