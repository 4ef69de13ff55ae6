#pragma once
// The handful of Windows type names the system's code is written in, mapped to fixed widths.

#include <climits>
#include <cstdint>

typedef int32_t BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t UINT;
typedef void* HANDLE;
typedef void* HINSTANCE;
typedef DWORD COLORREF;  // red in the low byte, then green, then blue
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;

struct POINT {
    LONG x;
    LONG y;
};

struct SIZE {
    LONG cx;
    LONG cy;
};

// right and bottom lie just outside the rectangle.
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// The platform's path limit stands wherever the system says MAX_PATH.
#ifndef MAX_PATH
#define MAX_PATH PATH_MAX
#endif

// Answers of modal dialogs.
#ifndef IDOK
#define IDOK 1
#define IDCANCEL 2
#endif
