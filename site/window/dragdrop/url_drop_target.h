#pragma once
// The drop targets of the site displays: the image-list target that shows the drag feedback and
// scrolls a display near its edges, the URL target that decides what a drop on a URL does
// (repair a missing link, move or copy into a folder of the site, a file from the desktop
// added to the site), and the target of the list displays.

#include <cstdint>

#include "platform/mfc/ole_drop_target.h"
#include "site/Kernel/url_handle.h"

class CURLListCtrl;

class CImageListDropTarget : public COleDropTarget {
public:
    explicit CImageListDropTarget(CWnd* window);
    ~CImageListDropTarget() override;

    DROPEFFECT OnDragEnter(CWnd* wnd, COleDataObject* data, DWORD keyState, POINT point) override;
    DROPEFFECT OnDragOver(CWnd* wnd, COleDataObject* data, DWORD keyState, POINT point) override;
    void OnDragLeave(CWnd* wnd) override;
    DROPEFFECT OnDragScroll(CWnd* wnd, DWORD keyState, POINT point) override;
    virtual DROPEFFECT ComputeEffect(CWnd* wnd, COleDataObject* data, DWORD keyState, POINT point) {
        return DROPEFFECT_NONE;
    }

protected:
    CWnd* fWindow;
    uint64_t fLastScroll = 0;  // 100-nanosecond units
    bool fArmed = false;
};

class CURLDropTarget : public CImageListDropTarget {
public:
    using CImageListDropTarget::CImageListDropTarget;
    void OnDragLeave(CWnd* wnd) override;
    BOOL OnDrop(CWnd* wnd, COleDataObject* data, DROPEFFECT effect, POINT point) override;
    DROPEFFECT ComputeEffect(CWnd* wnd, COleDataObject* data, DWORD keyState, POINT point) override;

    // The URL the point stands for.
    virtual bool HitURL(POINT point, TURLHandle& url) = 0;
    // The URL shown as the drop's target; NULL clears it.
    virtual void SetDropHighlight(const TURLHandle* url) = 0;
    virtual bool IsNoHighlight(const TURLHandle* url) = 0;

    // How a right-button drop chooses: 40240 move, 40241 copy, anything else nothing. The menu
    // of the site window by default; tests put their own choice in.
    using MoveOrCopyChooser = int (*)();
    static void SetMoveOrCopyChooser(MoveOrCopyChooser chooser);
};

class CURLListDropTarget : public CURLDropTarget {
public:
    explicit CURLListDropTarget(CURLListCtrl* list);
    bool HitURL(POINT point, TURLHandle& url) override;
    void SetDropHighlight(const TURLHandle* url) override;
    bool IsNoHighlight(const TURLHandle* url) override;
    DROPEFFECT OnDragOver(CWnd* wnd, COleDataObject* data, DWORD keyState, POINT point) override;

    const TURLHandle& GetDropURL() const { return fDropURL; }
    // A row was drawn: the drag feedback is shown again at the next drag-over.
    void RowDrawn();

private:
    CURLListCtrl* fList;
    int fHighlighted = -1;
    int fImageHidden = 0;
    TURLHandle fDropURL;
};
