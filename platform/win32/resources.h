#pragma once
// The process's resource module (ZQLocal), found beside the program.

#include <cstddef>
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
// 'o' grey, 'r' red, 'g' green, 'y' yellow, 'b' blue, ' ' the transparent colour (pure blue).
struct AFX_BITMAP_RESOURCE {
    uint32_t id;
    int32_t width;
    int32_t height;
    const char* rows[16];
};

// The colour (0x00RRGGBB) of a character of a bitmap's or tool-bar button's rows; clear for a
// space or any character that names no colour.
uint32_t AfxPicturePixel(char code, uint32_t clear);

// The bitmap resource id, or NULL when the module or the id is missing; it belongs to the
// module and stays valid while it is loaded.
const AFX_BITMAP_RESOURCE* AfxFindBitmap(UINT id);

// One row of a menu resource: a popup (command 0 and a text) holds the rows after it that lie
// one level deeper; a row without text is a separator. A tab in the text starts the name of
// the item's accelerator.
struct AFX_MENU_ROW_RESOURCE {
    uint32_t id;
    int32_t depth;
    uint32_t command;
    const char* text;
};

// One key of an accelerator table: flags FVIRTKEY 1, FSHIFT 4, FCONTROL 8, FALT 16.
struct AFX_ACCEL_RESOURCE {
    uint32_t id;
    uint32_t flags;
    uint32_t key;
    uint32_t command;
};

// One button of a tool-bar resource, with its picture (16 rows of 16 pixels, as a bitmap's);
// command 0 is a separator.
struct AFX_TOOLBAR_BUTTON_RESOURCE {
    uint32_t id;
    uint32_t command;
    const char* rows[16];
};

// The rows of menu, accelerator table or tool bar id, in order, and their count through
// *count; NULL (and 0) when the module or the id is missing. They belong to the module.
const AFX_MENU_ROW_RESOURCE* AfxFindMenu(UINT id, size_t* count);
const AFX_ACCEL_RESOURCE* AfxFindAccelerators(UINT id, size_t* count);
const AFX_TOOLBAR_BUTTON_RESOURCE* AfxFindToolBar(UINT id, size_t* count);

// The loaded resource module, for calls that look resources up in it; NULL while none is loaded.
HINSTANCE AfxGetResourceHandle();
