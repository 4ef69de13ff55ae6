#pragma once
// COleDropTarget: a window registered with one takes the desktop's drags. Each drag event over
// the window reaches the target's notifications with a data object over what is dragged (the
// program's own data directly when the drag comes from this process, only the bytes when it
// comes from another), the key state (MK_ bits) and the point in the window's client
// coordinates; the effect answered is what the desktop shows and what the drop takes.

#include "platform/mfc/ole_data.h"
#include "platform/mfc/window.h"

class COleDropTarget {
public:
    COleDropTarget();
    virtual ~COleDropTarget();
    COleDropTarget(const COleDropTarget&) = delete;
    COleDropTarget& operator=(const COleDropTarget&) = delete;

    // FALSE when the window does not exist or already has a target.
    BOOL Register(CWnd* wnd);
    void Revoke();

    virtual DROPEFFECT OnDragEnter(CWnd* wnd, COleDataObject* data, DWORD keyState, POINT point);
    virtual DROPEFFECT OnDragOver(CWnd* wnd, COleDataObject* data, DWORD keyState, POINT point);
    virtual void OnDragLeave(CWnd* wnd);
    virtual BOOL OnDrop(CWnd* wnd, COleDataObject* data, DROPEFFECT effect, POINT point);
    // (DROPEFFECT)-1: the drop goes to OnDrop with the default effect.
    virtual DROPEFFECT OnDropEx(CWnd* wnd, COleDataObject* data, DROPEFFECT defaultEffect, DROPEFFECT effects,
                                POINT point);

private:
    struct TPrivate;
    TPrivate* fPrivate;
};
