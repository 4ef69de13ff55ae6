#pragma once
// The notification message of the common controls and its header record, the owner-draw record,
// and the messages that carry them.

#include "platform/win32/window_types.h"

enum : UINT {
    WM_DRAWITEM = 0x002B,
    WM_NOTIFY = 0x004E,
    WM_CONTEXTMENU = 0x007B,
};

// The first fields of every notification that WM_NOTIFY carries in lParam.
struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    int code;
};
typedef NMHDR* LPNMHDR;

// Notifications shared by the controls.
enum : int { NM_CLICK = -2, NM_DBLCLK = -3, NM_RCLICK = -5 };

// Owner drawing of one item.
enum : UINT { ODT_LISTVIEW = 102, ODT_COMBOBOX = 3 };
enum : UINT { ODA_DRAWENTIRE = 1, ODA_SELECT = 2, ODA_FOCUS = 4 };
enum : UINT { ODS_SELECTED = 0x0001, ODS_FOCUS = 0x0010, ODS_COMBOBOXEDIT = 0x1000 };
struct DRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    uintptr_t itemData;
};
typedef DRAWITEMSTRUCT* LPDRAWITEMSTRUCT;
struct MEASUREITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemWidth;
    UINT itemHeight;
    uintptr_t itemData;
};
typedef MEASUREITEMSTRUCT* LPMEASUREITEMSTRUCT;
