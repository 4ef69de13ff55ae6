#pragma once
// Document windows inside the main frame's MDI client: a frame whose client area is its view,
// shown as a sub-window of the MDI area (a top-level window when there is no MDI frame).

#include "platform/mfc/frame.h"

class CMDIChildWnd : public CFrameWnd {
public:
    // Makes the frame in parent's MDI client at rect (client coordinates of the MDI client); a
    // NULL parent makes a top-level window at rect. FALSE when the window cannot be made.
    virtual BOOL CreateChild(const char* title, DWORD style, const RECT& rect, CMDIFrameWnd* parent);
    // The view that fills the frame; it stays the caller's.
    void SetView(CWnd* view);
    CWnd* GetView() const { return fClient; }
    CMDIFrameWnd* GetMDIFrame() const { return fMDIFrame; }
    // Shows the frame and makes it the active document window.
    virtual void ActivateFrame(int cmdShow = -1);
    // The frame's rectangle when shown normally, in the MDI client's coordinates.
    BOOL GetWindowPlacement(WINDOWPLACEMENT* placement) const;

private:
    CMDIFrameWnd* fMDIFrame = nullptr;
};
