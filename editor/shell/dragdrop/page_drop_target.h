#pragma once
// The drop target of a page window: plain text dragged from anywhere on the desktop is offered a
// copy while the page is in edit mode, and a drop puts the text in where the pointer let go, as
// one undoable step. The dragged text takes the style of the text before the drop point.

#include <string>

#include "platform/mfc/ole_drop_target.h"

class CElementViewWnd;

class TPageDropTarget : public COleDropTarget {
public:
    // The view must outlive the target's registration.
    explicit TPageDropTarget(CElementViewWnd* view) : fView(view) {}

    DROPEFFECT OnDragEnter(CWnd* wnd, COleDataObject* data, DWORD keyState, POINT point) override;
    DROPEFFECT OnDragOver(CWnd* wnd, COleDataObject* data, DWORD keyState, POINT point) override;
    BOOL OnDrop(CWnd* wnd, COleDataObject* data, DROPEFFECT effect, POINT point) override;

    // The text of the data's plain-text format; empty when it has none.
    static std::string TextOf(COleDataObject* data);
    // Puts the text in at the window point; FALSE when the page cannot take it now.
    static BOOL DropText(CElementViewWnd* view, const std::string& text, POINT point);

private:
    DROPEFFECT Offered(COleDataObject* data) const;

    CElementViewWnd* fView;
};
