/*
 * Owns an ordered array of child elements and treats its range as the children's lengths laid end
 * to end. GetChildOffset finds where a child starts, and every range- or selection-taking method
 * shifts the range by it before passing it down. Point lookups take the first child in order whose
 * bounds hold the point, while drawing walks the children from the last to the first. Insert and
 * RemoveChild keep each child's container pointer, its attachment and both sizes in step.
 */
#include "editor/model/elements/container_element.h"

#include "editor/foundation/drawing/region.h"
#include "editor/foundation/objects/thrown_codes.h"
#include "editor/foundation/services/input_event.h"
#include "editor/model/elements/command_action.h"

namespace {

// Walks the children in order; the array's live iterator lets a child come or go meanwhile.
template <class Visit>
void ForEachChild(TCollectiblePtrArray* children, int fromEnd, Visit visit) {
    // A visit returning true stops the walk.
    TCollectiblePtrArrayIter iter(children, fromEnd);
    while (TCollectible* c = fromEnd ? iter.Previous() : iter.Next())
        if (visit(static_cast<THTMLElement*>(c)))
            return;
}

template <class Range>
Range Shifted(const Range& range, int32_t offset) {
    // Moves a container range into the child's own coordinates by subtracting the child's offset.
    Range shifted(range);
    shifted.start -= offset;
    shifted.end -= offset;
    return shifted;
}

bool Holds(const TRect& b, const TPoint& p) {
    // Right and bottom edges are outside the box.
    return b.left <= p.x && p.x < b.right && b.top <= p.y && p.y < b.bottom;
}

}  // namespace

// The array starts with room for 3.
THTMLContainerElement::THTMLContainerElement() : fChildren(new TCollectiblePtrArray(3)) {}

THTMLContainerElement::THTMLContainerElement(const THTMLContainerElement& source)
    : THTMLElement(source), fChildren(new TCollectiblePtrArray(3)) {
    for (int i = 0; i < source.GetChildCount(); ++i) {
        // Each child is cloned and given this container as its own.
        THTMLElement* clone = source.GetChild(i)->Clone();
        fChildren->Append(clone);
        clone->SetContainer(this);
    }
}

THTMLContainerElement::~THTMLContainerElement() { delete fChildren; }

// With children of lengths 4, 0 and 6, the third starts at 4; a child that is not found gets the
// total, 10.
int32_t THTMLContainerElement::GetChildOffset(const THTMLElement* child) const {
    int32_t offset = 0;
    for (int i = 0; i < GetChildCount(); ++i) {
        if (GetChild(i) == child)
            return offset;
        offset += GetChild(i)->GetLength();
    }
    return offset;
}

// No child equals null, so the loop runs to the end and returns the sum of all lengths.
int32_t THTMLContainerElement::GetLength() const { return GetChildOffset(nullptr); }

THTMLElement* THTMLContainerElement::ChildAt(const TPoint& point) const {
    THTMLElement* found = nullptr;
    ForEachChild(fChildren, 0, [&](THTMLElement* child) {
        TRect b;
        child->GetBounds(b);
        // The first child whose bounds hold the point wins, so of two overlapping children the
        // earlier one gets the point.
        return (found = Holds(b, point) ? child : nullptr) != nullptr;
    });
    return found;
}

void THTMLContainerElement::Draw(TDrawingPort* port, const TRegion& clip,
                                 const TSelectionSpecifier& selection) {
    TRect box = clip.GetBounds();
    // Drawing runs from the last child to the first, and only children whose bounds meet the
    // clip's bounds are drawn.
    ForEachChild(fChildren, 1, [&](THTMLElement* child) {
        TRect b;
        child->GetBounds(b);
        if (b.Intersects(box))
            child->Draw(port, clip, Shifted(selection, GetChildOffset(child)));
        return false;
    });
}

void THTMLContainerElement::DrawSelection(TDrawingPort* port, const TSelectionSpecifier& selection) {
    ForEachChild(fChildren, 1, [&](THTMLElement* child) {
        TSelectionSpecifier own = Shifted(selection, GetChildOffset(child));
        // Only a child the selection reaches draws it, with the range clamped to that child.
        if (child->IntersectsRange(own)) {
            child->ClampRange(own);
            child->DrawSelection(port, own);
        }
        return false;
    });
}

void THTMLContainerElement::Reformat(int showInvisible) {
    ForEachChild(fChildren, 0, [&](THTMLElement* child) {
        child->Reformat(showInvisible);
        return false;
    });
}

void THTMLContainerElement::GetCommandStatus(long command, const TRangeSpecifier& range,
                                             TCommandStatus& status) {
    ForEachChild(fChildren, 0, [&](THTMLElement* child) {
        TRangeSpecifier own = Shifted(range, GetChildOffset(child));
        if (child->ClampRange(own))
            child->GetCommandStatus(command, own, status);
        // Children share one status, and the walk stops at the first child that leaves it enabled.
        return status.enabled != 0;
    });
}

TCommandAction* THTMLContainerElement::DoCommand(long command, const TRangeSpecifier& range,
                                                 intptr_t argument) {
    TContainerCommandAction* action = nullptr;
    ForEachChild(fChildren, 0, [&](THTMLElement* child) {
        TRangeSpecifier own = Shifted(range, GetChildOffset(child));
        // Children that cannot take any of the range are skipped.
        if (!child->ClampRange(own))
            return false;
        TCommandAction* childAction = child->DoCommand(command, own, argument);
        if (!childAction)
            return false;
        // The compound action is made only once some child answers with one, so no answering child
        // gives nullptr, and a single answer is still wrapped.
        if (!action)
            action = new TContainerCommandAction(this, command, new TCollectiblePtrArray(3));
        action->GetActions()->Append(childAction);
        return false;
    });
    return action;
}

int THTMLContainerElement::AdjustCursor(const TPoint& point) {
    THTMLElement* child = ChildAt(point);
    return child ? child->AdjustCursor(point) : 0;
}

int THTMLContainerElement::GetStatusText(const TPoint& point) {
    THTMLElement* child = ChildAt(point);
    return child ? child->GetStatusText(point) : 0;
}

TTextElement* THTMLContainerElement::GetTextElement(const TInsertionSpecifier& where) {
    TTextElement* found = nullptr;
    ForEachChild(fChildren, 0, [&](THTMLElement* child) {
        int32_t d = where.offset - GetChildOffset(child), length = child->GetLength();
        // With two children of length 5, offset 5 and lean 0 go to the first child's end (d 5);
        // with a non-zero lean they go to the second child's start (d 0).
        if (d < length || (d == length && where.lean == 0))
            found = child->GetTextElement(TInsertionSpecifier(d, where.lean));
        return found != nullptr;
    });
    return found;
}

void THTMLContainerElement::MoveBy(const TPoint& offset) {
    ForEachChild(fChildren, 0, [&](THTMLElement* child) {
        child->MoveBy(offset);
        return false;
    });
    // Children move first, then the container's own bounds.
    THTMLElement::MoveBy(offset);
}

void THTMLContainerElement::Insert(THTMLElement* child,
                                   void (*place)(TCollectiblePtrArray&, THTMLElement*, THTMLElement*),
                                   THTMLElement* existing) {
    // A child already here stays where it is.
    if (child->GetContainer() == this)
        return;
    // A child moves here only after leaving its old container.
    if (THTMLElement* other = child->GetContainer())
        other->RemoveChild(child);
    place(*fChildren, child, existing);
    child->SetContainer(this);
    child->Attach();
    child->UpdateSize();
    UpdateSize();
}

void THTMLContainerElement::AddChild(THTMLElement* child) {
    if (!child)
        throw kThrownMissingOrBadState;
    Insert(
        child, [](TCollectiblePtrArray& a, THTMLElement* c, THTMLElement*) { a.Append(c); }, nullptr);
}

void THTMLContainerElement::InsertChildBefore(THTMLElement* child, THTMLElement* existing) {
    if (!child)
        throw kThrownMissingOrBadState;
    Insert(
        child, [](TCollectiblePtrArray& a, THTMLElement* c, THTMLElement* e) { a.InsertBefore(c, e); },
        existing);
}

void THTMLContainerElement::InsertChildAfter(THTMLElement* child, THTMLElement* existing) {
    // InsertChildAfter needs an existing element; a null one throws.
    if (!child || !existing)
        throw kThrownMissingOrBadState;
    Insert(
        child, [](TCollectiblePtrArray& a, THTMLElement* c, THTMLElement* e) { a.InsertAfter(c, e); },
        existing);
}

void THTMLContainerElement::RemoveChild(THTMLElement* child) {
    if (!child)
        throw kThrownMissingOrBadState;
    // A child of another container is left alone.
    if (child->GetContainer() != this)
        return;
    // The child is invalidated while it is still in the container.
    child->Invalidate();
    child->Detach();
    fChildren->Remove(child);
    child->SetContainer(nullptr);
    UpdateSize();
}

void THTMLContainerElement::ChildSizeChanged(THTMLElement* child, const TPoint& size) {
    TPoint current;
    child->GetBoundsSize(current);
    // An unchanged size causes no relayout.
    if (current == size)
        return;
    TRect b;
    child->GetBounds(b);
    b.SetSize(size);
    child->SetBounds(b);
    UpdateSize();
}

void THTMLContainerElement::CalcSize(TPoint& size) {
    // An empty container is 0 by 0.
    if (GetChildCount() == 0) {
        size = TPoint(0, 0);
        return;
    }
    // Children are laid out first so their bounds are current before the union.
    LayoutChildren();
    TRect all;
    GetChild(0)->GetBounds(all);
    for (int i = 1; i < GetChildCount(); ++i) {
        TRect b;
        GetChild(i)->GetBounds(b);
        all.Union(b);
    }
    // The size is the extent of the union of the children's bounds.
    size = TPoint(all.GetWidth(), all.GetHeight());
}

TCommandAction* THTMLContainerElement::MouseDown(const TMouseEvent& event, int clickCount) {
    THTMLElement* child = ChildAt(event.where);
    return child ? child->MouseDown(event, clickCount) : nullptr;
}

TCommandAction* THTMLContainerElement::TrackHandles(const TMouseEvent& event,
                                                    const TSelectionSpecifier& selection) {
    THTMLElement* child = ChildAt(event.where);
    // The selection is shifted into the child's coordinates before tracking.
    return child ? child->TrackHandles(event, Shifted(selection, GetChildOffset(child))) : nullptr;
}

void THTMLContainerElement::EnterBrowseMode() {
    ForEachChild(fChildren, 0, [](THTMLElement* child) {
        child->EnterBrowseMode();
        return false;
    });
}

void THTMLContainerElement::EnterEditMode() {
    ForEachChild(fChildren, 0, [](THTMLElement* child) {
        child->EnterEditMode();
        return false;
    });
}

int THTMLContainerElement::FindAnchor(const char* name, TRect& rect) {
    int found = 0;
    // The walk stops at the first child that finds the anchor.
    ForEachChild(fChildren, 0,
                 [&](THTMLElement* child) { return (found = child->FindAnchor(name, rect)) != 0; });
    return found;
}

THTMLElement* THTMLContainerElement::GetNamedAnchor(const char* name) {
    THTMLElement* anchor = nullptr;
    ForEachChild(fChildren, 0,
                 [&](THTMLElement* child) { return (anchor = child->GetNamedAnchor(name)) != nullptr; });
    return anchor;
}

int THTMLContainerElement::WriteSelection(THTMLWriter& writer, int whole) {
    int result = 0;
    ForEachChild(fChildren, 0, [&](THTMLElement* child) {
        // Every child writes, and only the last child's result is returned.
        result = child->WriteSelection(writer, whole);
        return false;
    });
    return result;
}

int THTMLContainerElement::WriteAttributes(THTMLWriter& writer) {
    int result = 0;
    ForEachChild(fChildren, 0, [&](THTMLElement* child) {
        // As in WriteSelection, the result returned is the last child's.
        result = child->WriteElement(writer);
        return false;
    });
    return result;
}
