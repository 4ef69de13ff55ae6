#pragma once
// TPageManager, the root of a page window over its body: unbounded in size, it hides the
// invisible elements while the page is browsed and shows them again for editing, drags anchors,
// scrolls while something is dragged near the window's edge, and scrolls to named anchors.

#include "editor/model/managers/text_manager.h"

class TBodyElement;

class TPageManager : public TTextManager {
public:
    explicit TPageManager(TDragViewPort* port);
    TPageManager(const TPageManager&) = default;

    // The body the page manages, or null.
    TBodyElement* GetBody() const;
    // Scrolls the anchor of the name into view; answers whether there is one. The anchor is not
    // selected.
    int ShowAnchor(const char* name);

    THTMLElement* Clone() const override { return new TPageManager(*this); }
    // Paste answers the action that pastes page source as page text; it throws
    // kThrownMissingOrBadState when the clipboard holds nothing to paste.
    TCommandAction* DoCommand(long command, const TRangeSpecifier& range, intptr_t argument) override;
    TElementKind GetKind() const override { return ElementKind("page"); }
    int IsKind(TElementKind kind) const override;
    void GetAvailableSize(TPoint& size) override;
    // Throws kThrownMissingOrBadState without a port; the port takes the whole size.
    void SetBounds(const TRect& rect) override;
    TCommandAction* MouseDown(const TMouseEvent& event, int clickCount) override;
    void EnterBrowseMode() override;
    void EnterEditMode() override;
    void GetMinimumSize(TPoint& size) override;
    void GetMaximumSize(TPoint& size) override { size = TPoint(kUnbounded, kUnbounded); }
    int DragSelection(const TMouseEvent& event) override;
    void GetContentBounds(TRect& rect) override;
    int AutoScrollForDrag(TDrawingPort* port, const TPoint& point) override;
    // Pasted page source becomes page text.
    THTMLElement* UnwrapPastedElement(THTMLElement* element) override;
    // Page source becomes a body read against the document's URL and is deleted; any other
    // element, or source that nothing can read, is answered as it is.
    THTMLElement* ConvertPastedSource(THTMLElement* element);

    int GetSavedShowInvisible() const { return fSavedShowInvisible; }

    enum : int32_t { kUnbounded = 32767, kAutoScrollBand = 16 };

private:
    int32_t fSavedShowInvisible = 1;
};
