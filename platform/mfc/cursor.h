#pragma once
// Mouse cursors: the platform's standard shapes and the cursor resources of the resource
// module, and the shape shown over the windows.

#include <cstdint>

#include "platform/win32/types.h"

struct HCURSOR__;
typedef HCURSOR__* HCURSOR;

// A resource id where a resource name is asked.
#define MAKEINTRESOURCE(id) (reinterpret_cast<const char*>(static_cast<uintptr_t>(static_cast<WORD>(id))))

// The standard cursors, loaded with a NULL instance.
#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_UPARROW MAKEINTRESOURCE(32516)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)
#define IDC_SIZEALL MAKEINTRESOURCE(32646)
#define IDC_NO MAKEINTRESOURCE(32648)
#define IDC_HAND MAKEINTRESOURCE(32649)
#define IDC_APPSTARTING MAKEINTRESOURCE(32650)

// A standard cursor (instance NULL, name one of the IDC_ ids), or a cursor resource of the
// resource module (any other instance, the module's handle); NULL when there is none.
// Cursors live as long as the program and are never freed.
HCURSOR LoadCursor(HINSTANCE instance, const char* name);

// Shows the cursor over the window the mouse's messages go to (the capture window while there
// is one, else the one the mouse was last over) and answers the one shown before. NULL hides it.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();

// The application's wait cursor over all its windows, from BeginWaitCursor to EndWaitCursor
// (the calls nest: the cursor goes with the last end). Any module of the program may call them:
// the cursor is the application's, not one copy's of this layer.
void BeginWaitCursor();
void EndWaitCursor();
// How many begins are not yet ended (in this module).
int GetWaitCursorDepth();

// The wait cursor for a scope, also when it is left by a throw.
class CWaitCursor {
public:
    CWaitCursor() { BeginWaitCursor(); }
    ~CWaitCursor() { EndWaitCursor(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

// The wait cursor of a busy period, shown over all the program's windows or taken away again;
// any thread may call it. The shape changes on the user-interface thread, at its next turn of
// the event loop (a busy thread of the program turns it while it reports progress).
void AfxShowBusyCursor(BOOL show);
// What the last AfxShowBusyCursor asked for.
BOOL AfxIsBusyCursorShown();
