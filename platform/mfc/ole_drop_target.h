#pragma once
// Drop targets: an object registered for a window hears the drags that pass over it (enter,
// over, scroll, leave) and the drop, each with a data object over the dragged data, and answers
// the effect a drop would have. The key state is the MK_ bits of the mouse messages.

#include "platform/mfc/ole_data.h"
#include "platform/mfc/window.h"

// MK_ALT beside the mouse messages' key bits.
enum : DWORD { MK_ALT = 0x0020 };

class COleDropTarget {
public:
    COleDropTarget() = default;
    // Revokes the registration.
    virtual ~COleDropTarget();
    COleDropTarget(const COleDropTarget&) = delete;
    COleDropTarget& operator=(const COleDropTarget&) = delete;

    // Drags over the window come to this target from now on; FALSE when the window is gone or
    // already has a target.
    BOOL Register(CWnd* wnd);
    void Revoke();
    CWnd* GetWindow() const { return CWnd::FromHandle(fWnd); }
    // The target registered for the window, NULL when none.
    static COleDropTarget* FromWindow(CWnd* wnd);

    virtual DROPEFFECT OnDragEnter(CWnd* wnd, COleDataObject* data, DWORD keyState, POINT point);
    virtual DROPEFFECT OnDragOver(CWnd* wnd, COleDataObject* data, DWORD keyState, POINT point);
    virtual void OnDragLeave(CWnd* wnd);
    virtual BOOL OnDrop(CWnd* wnd, COleDataObject* data, DROPEFFECT effect, POINT point);
    // Runs before every drag-over; DROPEFFECT_SCROLL in the answer says the target scrolled.
    // The platform's own: nothing, DROPEFFECT_NONE.
    virtual DROPEFFECT OnDragScroll(CWnd* wnd, DWORD keyState, POINT point);

private:
    HWND fWnd = nullptr;
    void* fFilter = nullptr;  // the layer's event filter on the window's widget
};

// The paths of a CF_HDROP block: with index 0xFFFFFFFF their count; else the length of path
// index (without its NUL), copied (NUL-ended, cut to size - 1) into buffer when it is given.
// 0 for a block that holds no such path.
UINT DragQueryFile(HGLOBAL drop, UINT index, char* buffer, UINT size);
