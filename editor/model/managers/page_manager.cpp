/*
 * Page root behaviour on top of the text manager. The constructor sets an unbounded size and asks
 * the installed page services for a drag handler. In edit mode, presses and drags are first
 * offered to anchor dragging; in browse mode, presses go straight to the subtree. Pasting passes
 * through ConvertPastedSource, so page source becomes a body. EnterBrowseMode and EnterEditMode
 * pair up through fSavedShowInvisible, while sizes and content bounds follow the window port.
 */
#include "editor/model/managers/page_manager.h"

#include "editor/foundation/drawing/drawing_port.h"
#include "editor/foundation/objects/thrown_codes.h"
#include "editor/foundation/services/input_event.h"
#include "editor/model/elements/command_action.h"
#include "editor/model/managers/body_element.h"
#include "editor/model/managers/page_services.h"
#include "editor/model/managers/paste_command_action.h"

TPageManager::TPageManager(TDragViewPort* port) : TTextManager(port) {
    fWidth = kUnbounded;
    fHeight = kUnbounded;
    fLiveContent = 1;
    // Without installed page services, or when they answer no handler, no drag handler is set
    // here.
    if (TPageServices* services = TPageServices::Get())
        if (TDragHandler* handler = services->MakeEmbeddedTextDragHandler(this))
            SetDragHandler(handler);
}

TBodyElement* TPageManager::GetBody() const {
    THTMLElement* body = GetSubTree();
    // Null both without a subtree and when the subtree is of another kind than body, so callers
    // such as TrackAnchorDrag may get null.
    return body && body->GetKind() == ElementKind("body") ? static_cast<TBodyElement*>(body) : nullptr;
}

int TPageManager::IsKind(TElementKind kind) const {
    return kind == ElementKind("page") || TTextManager::IsKind(kind);
}

TCommandAction* TPageManager::DoCommand(long command, const TRangeSpecifier& range, intptr_t argument) {
    // Paste always goes to the page's own action, whose constructor throws
    // kThrownMissingOrBadState with an empty clipboard; every other command goes to the text
    // manager.
    if (command == kPasteCommand)
        return new TPasteWYSIWYGCommandAction(this);
    return TTextManager::DoCommand(command, range, argument);
}

// The width follows the preferred width; the height is unbounded here and 100 for the minimum
// size.
void TPageManager::GetAvailableSize(TPoint& size) { size = TPoint(GetPreferredWidth(), kUnbounded); }

void TPageManager::GetMinimumSize(TPoint& size) { size = TPoint(GetPreferredWidth(), 100); }

void TPageManager::SetBounds(const TRect& rect) {
    TDrawingPort* port = GetWindowPort();
    if (!port)
        throw kThrownMissingOrBadState;
    TRect old;
    GetBounds(old);
    TManagerElement::SetBounds(rect);
    // The port is resized only when the bounds change, and to the full size: a 400 by 300 rect
    // gives a 400 by 300 port.
    if (old != rect)
        port->SetPortSize(TPoint(rect.GetWidth(), rect.GetHeight()));
}

TCommandAction* TPageManager::MouseDown(const TMouseEvent& event, int clickCount) {
    TBodyElement* body = GetBody();
    // In browse mode the press skips anchor tracking and the text manager and goes to the subtree,
    // or does nothing without one.
    if (!IsEditMode())
        return GetSubTree() ? GetSubTree()->MouseDown(event, clickCount) : nullptr;
    // A single click that starts an anchor drag is consumed; the null action stands for a handled
    // press.
    if (clickCount == 1 && TEmbeddedTextElement::TrackAnchorDrag(body, event))
        return new TNullCommandAction;
    return TTextManager::MouseDown(event, clickCount);
}

void TPageManager::EnterBrowseMode() {
    // Saved before the reformat turns invisibles off, so EnterEditMode can restore the editing
    // setting.
    fSavedShowInvisible = fShowInvisible;
    Reformat(0);
    if (GetSubTree())
        GetSubTree()->EnterBrowseMode();
}

void TPageManager::EnterEditMode() {
    if (GetSubTree())
        GetSubTree()->EnterEditMode();
    // The subtree returns to edit mode before the reformat restores the saved setting, which is 1
    // if the page was never browsed.
    Reformat(fSavedShowInvisible);
}

int TPageManager::DragSelection(const TMouseEvent& event) {
    if (TEmbeddedTextElement::TrackAnchorDrag(GetBody(), event))
        return 1;
    return TTextManager::DragSelection(event);
}

void TPageManager::GetContentBounds(TRect& rect) {
    TPoint size(0, 0);
    // Without a window port the content is an empty rect at the origin.
    if (TDrawingPort* port = GetWindowPort())
        port->GetPortSize(size);
    rect = TRect(0, 0, size.x, size.y);
}

int TPageManager::AutoScrollForDrag(TDrawingPort* port, const TPoint& point) {
    TRect visible;
    port->GetVisibleRect(visible);
    // Points outside the visible rect never scroll; only points inside it but within
    // kAutoScrollBand of an edge do.
    if (point.x < visible.left || point.x >= visible.right || point.y < visible.top ||
        point.y >= visible.bottom)
        return 0;
    TRect inner = visible;
    inner.Inset(TPoint(kAutoScrollBand, kAutoScrollBand));
    // Each axis gives -1 toward the left or top, 1 toward the right or bottom and 0 inside the
    // inner rect; a point in the left band, midway down, gives (-1, 0).
    const TPoint direction(point.x < inner.left     ? -1
                           : point.x >= inner.right ? 1
                                                    : 0,
                           point.y < inner.top       ? -1
                           : point.y >= inner.bottom ? 1
                                                     : 0);
    if (direction.x == 0 && direction.y == 0)
        return 0;
    DrawCaret(port, GetDropCaret(), 0);
    return ScrollBy(direction);
}

int TPageManager::ShowAnchor(const char* name) {
    TRect rect;
    // Null or empty names, a missing subtree and an unknown anchor all answer 0 without scrolling.
    if (!name || !*name || !GetSubTree() || !GetSubTree()->FindAnchor(name, rect))
        return 0;
    ScrollRectIntoView(rect, 1);
    return 1;
}

THTMLElement* TPageManager::UnwrapPastedElement(THTMLElement* element) {
    // The text manager unwraps first; its result, possibly null, then goes through source
    // conversion.
    return ConvertPastedSource(TTextManager::UnwrapPastedElement(element));
}

THTMLElement* TPageManager::ConvertPastedSource(THTMLElement* element) {
    TPageServices* services = TPageServices::Get();
    // Null elements, a missing service and other kinds than page source come back unchanged and
    // stay the caller's.
    if (!element || !services || element->GetKind() != ElementKind("hsrc"))
        return element;
    THTMLElement* body = services->MakeWYSIWYGBody(element, GetDocumentURL());
    // Once the body is made, the source is deleted, so the caller must use the answer and drop its
    // pointer to the source.
    delete element;
    return body;
}
