#pragma once
// The process's resource module (ZQLocal), found beside the program.

#include <cstdint>

#include "platform/win32/types.h"

// The folder of the running program (of /proc/self/exe), without a trailing slash.
const char* AfxGetProgramFolder();

// Loads ZQLocal.so from the program's folder; FALSE when it cannot be loaded.
BOOL AfxLoadResourceModule();
BOOL AfxHasResourceModule();
void AfxFreeResourceModule();

// The text of string resource id, or NULL when the module or the id is missing. The text
// belongs to the module and stays valid while it is loaded.
const char* AfxFindString(UINT id);

// A cursor of the resource module: 16 rows of 16 pixels, 'X' black, '.' white, ' ' clear.
struct AFX_CURSOR_RESOURCE {
    uint32_t id;
    int32_t hotX;
    int32_t hotY;
    const char* rows[16];
};

// The cursor resource id, or NULL when the module or the id is missing. The cursor belongs to
// the module and stays valid while it is loaded.
const AFX_CURSOR_RESOURCE* AfxFindCursor(UINT id);

// A bitmap of the resource module: up to 16 rows of up to 16 pixels, 'X' black, '.' white,
// 'o' grey, 'r' red, 'g' green, ' ' the transparent colour (pure blue).
struct AFX_BITMAP_RESOURCE {
    uint32_t id;
    int32_t width;
    int32_t height;
    const char* rows[16];
};

// The bitmap resource id, or NULL when the module or the id is missing; it belongs to the
// module and stays valid while it is loaded.
const AFX_BITMAP_RESOURCE* AfxFindBitmap(UINT id);

// The loaded resource module, for calls that look resources up in it; NULL while none is loaded.
HINSTANCE AfxGetResourceHandle();
