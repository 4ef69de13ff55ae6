/*
 * Supplies the default behaviour of page elements. Queries for the document URL, base URL, ports
 * and manager go to the container, and an element without one answers empty or null. Bounds
 * changes repaint through the drawing port. The attribute bundle is created on first use and kept
 * in step through the ReadAttributes and WriteAttributesToBundle hooks. Writing emits the tag
 * start, the attributes and the tag end, then reports the element's URLs to the writer's
 * collector.
 */
#include "editor/model/elements/html_element.h"

#include "editor/foundation/drawing/drawing_port.h"
#include "editor/foundation/drawing/region.h"
#include "editor/foundation/objects/thrown_codes.h"
#include "editor/foundation/urls/url.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/html_writer.h"

THTMLElement::THTMLElement() : fContainer(nullptr), fBounds(TRect::kEmpty), fBundle(nullptr) {}

// The copy starts with no container until one adopts it, and it owns its own deep copy of the
// bundle, so each destructor deletes a different bundle.
THTMLElement::THTMLElement(const THTMLElement& source)
    : TCollectible(), MTrackerUser(), fContainer(nullptr), fBounds(source.fBounds),
      fBundle(source.fBundle ? new TAttributeBundle(*source.fBundle) : nullptr) {}

THTMLElement::~THTMLElement() { delete fBundle; }

// A free element, such as a fresh clone, has no container and gets the empty URL; the other
// forwarders below answer null in the same case.
const TURLHandle& THTMLElement::GetDocumentURL() {
    return fContainer ? fContainer->GetDocumentURL() : TURLHandle::kEmpty;
}

const TURLHandle& THTMLElement::GetBaseURL() {
    return fContainer ? fContainer->GetBaseURL() : TURLHandle::kEmpty;
}

TDrawingPort* THTMLElement::GetWindowPort() { return fContainer ? fContainer->GetWindowPort() : nullptr; }

TDrawingPort* THTMLElement::GetDrawingPort() { return fContainer ? fContainer->GetDrawingPort() : nullptr; }

TManagerElement* THTMLElement::GetManager() { return fContainer ? fContainer->GetManager() : nullptr; }

void THTMLElement::Draw(TDrawingPort*, const TRegion&, const TSelectionSpecifier&) {}

void THTMLElement::DrawSelection(TDrawingPort*, const TSelectionSpecifier&) {}

// Trims one pixel from the right and bottom, then clips to the port's visible rectangle; bounds
// (0,0,100,20) become (0,0,99,19). With no port, kMax leaves the rectangle unclipped.
TRegion* THTMLElement::GetRegion(TDrawingPort* port) {
    TRect rect;
    GetBounds(rect);
    --rect.right;
    --rect.bottom;
    TRect visible = TRect::kMax;
    if (port)
        port->GetVisibleRect(visible);
    rect.Intersect(visible);
    return new TRegion(rect);
}

void THTMLElement::InvalidateRegion(const TRegion& region) {
    if (TDrawingPort* port = GetDrawingPort())
        port->InvalidateRegion(region);
}

void THTMLElement::InvalidateRect(const TRect& rect) {
    if (TDrawingPort* port = GetDrawingPort())
        port->InvalidateRect(rect);
}

void THTMLElement::Reformat(int) {}

// By default two elements match when the other is non-null and of the same kind.
int THTMLElement::Matches(THTMLElement* other, int32_t) { return other && other->GetKind() == GetKind(); }

TMatch* THTMLElement::FindText(const TSearchPattern&, const TSearchOptions&, const TInsertionSpecifier&,
                               TSearchPosition&) {
    return nullptr;
}

TSpellMatch* THTMLElement::FindMisspelling(const TSearchOptions&, const TInsertionSpecifier&,
                                           TSearchPosition&) {
    return nullptr;
}

void THTMLElement::GetSearchStart(TSearchState&, TInsertionSpecifier& start) {
    // Offset -1 with lean 0.
    start = TInsertionSpecifier(-1, 0);
}

void THTMLElement::ApplyStyleChange(const TAttribute*, const TRangeSpecifier&, TUndoList*) {}

void THTMLElement::GetCommandStatus(long, const TRangeSpecifier&, TCommandStatus&) {}

TCommandAction* THTMLElement::DoCommand(long, const TRangeSpecifier&, intptr_t) { return nullptr; }

int THTMLElement::AdjustCursor(const TPoint&) { return 0; }

int THTMLElement::AdjustResizeCursor(const TPoint&) { return 0; }

int THTMLElement::GetStatusText(const TPoint&) { return 0; }

void THTMLElement::BlinkCaret(TDrawingPort*) {}

void THTMLElement::SetCaretState(const TRangeSpecifier&) {}

void THTMLElement::HideCaret(TDrawingPort*) {}

TTextElement* THTMLElement::GetTextElement(const TInsertionSpecifier&) { return nullptr; }

void THTMLElement::DrawCaret(TDrawingPort*, const TRangeSpecifier&, int) {}

TRegion* THTMLElement::GetRangeRegion(const TRangeSpecifier& range) { return RangeToRegion(range); }

int32_t THTMLElement::InsertElement(THTMLElement*, const TRangeSpecifier&) {
    throw kThrownUnsupportedOrOutOfRange;
}

// Deletes first, then inserts at the collapsed range. Afterwards the range ends where
// InsertElement says, or at start when there is no element. The answer is DeleteRange's.
int32_t THTMLElement::ReplaceRange(THTMLElement* element, TRangeSpecifier& range) {
    int32_t result = DeleteRange(range);
    range.end = element ? InsertElement(element, range) : range.start;
    return result;
}

int THTMLElement::IsKind(TElementKind kind) const { return kind == GetKind(); }

void THTMLElement::GetSelectionKind(const TRangeSpecifier&, TSelectionKind& kind) {
    kind.kind = GetKind();
    kind.subKind = 0;
}

int THTMLElement::CanAccept(TElementKind) { return 0; }

THTMLElement* THTMLElement::CloneIfKind(TElementKind kind) { return kind == GetKind() ? Clone() : nullptr; }

void THTMLElement::TrackPointToRange(const TPoint& point, int, TRangeSpecifier& range) {
    PointToRange(point, range);
}

// Invalidates before and after the offset so that both the old and the new position repaint.
void THTMLElement::MoveBy(const TPoint& offset) {
    InvalidateRect(fBounds);
    fBounds.Offset(offset);
    InvalidateRect(fBounds);
}

// The room comes from the container's available size; a free element falls back to its own bounds
// size.
void THTMLElement::GetMaxSize(TPoint& size) {
    if (fContainer)
        fContainer->GetAvailableSize(size);
    else
        GetAvailableSize(size);
}

void THTMLElement::GetAvailableSize(TPoint& size) { GetBoundsSize(size); }

void THTMLElement::AddChild(THTMLElement*) { throw kThrownUnsupportedOrOutOfRange; }

void THTMLElement::InsertChildBefore(THTMLElement*, THTMLElement*) { throw kThrownUnsupportedOrOutOfRange; }

void THTMLElement::InsertChildAfter(THTMLElement*, THTMLElement*) { throw kThrownUnsupportedOrOutOfRange; }

void THTMLElement::RemoveChild(THTMLElement*) { throw kThrownUnsupportedOrOutOfRange; }

// Keeps the top-left corner and takes the child's size as its own.
void THTMLElement::ChildSizeChanged(THTMLElement*, const TPoint& size) {
    TRect rect;
    GetBounds(rect);
    rect.SetSize(size);
    SetBounds(rect);
}

// Equal bounds return at once, so nothing is repainted.
void THTMLElement::SetBounds(const TRect& rect) {
    if (rect == fBounds)
        return;
    // An element no window shows (a page being read) has nothing to invalidate.
    if (!GetDrawingPort()) {
        fBounds = rect;
        return;
    }
    // Only the symmetric difference of the old and new areas is invalidated. Widening (0,0,10,10)
    // to (0,0,20,10) repaints just the strip from x 10 to 20. GetBounds is read on both sides
    // because subclasses may override it.
    TRect old;
    GetBounds(old);
    TRegion changed(old);
    fBounds = rect;
    TRect now;
    GetBounds(now);
    changed.Xor(TRegion(now));
    InvalidateRegion(changed);
}

TCommandAction* THTMLElement::MouseDown(const TMouseEvent&, int) { return nullptr; }

TCommandAction* THTMLElement::TrackHandles(const TMouseEvent&, const TSelectionSpecifier&) { return nullptr; }

TCommandAction* THTMLElement::BrowseClick(const TMouseEvent&, int) { return nullptr; }

void THTMLElement::SetAttributes(TAttributeBundle* bundle) {
    if (!bundle)
        throw kThrownUnsupportedOrOutOfRange;
    // Re-installing the current bundle must not delete it before it is read.
    if (bundle == fBundle)
        return;
    delete fBundle;
    fBundle = bundle;
    ReadAttributes(bundle);
}

// Creates the bundle if needed, then lets the subclass write its fields into it before handing it
// out.
TAttributeBundle* THTMLElement::GetAttributes() {
    TAttributeBundle* bundle = GetAttributeBundle();
    WriteAttributesToBundle(bundle);
    return bundle;
}

// Clearing the pointer after filling the bundle keeps the destructor from deleting what the caller
// now owns.
TAttributeBundle* THTMLElement::DetachAttributes() {
    TAttributeBundle* bundle = GetAttributes();
    fBundle = nullptr;
    return bundle;
}

TAttributeBundle* THTMLElement::GetLink(const TRangeSpecifier&, TURLHandle& url,
                                        TAttributeBundle*& linkData) {
    // The base element has no link: the URL is cleared and both the out-parameter and the answer
    // are null.
    url.SetURL(nullptr);
    linkData = nullptr;
    return linkData;
}

void THTMLElement::SetLink(const TRangeSpecifier&, const TURLHandle&, TAttributeBundle*) {}

int32_t THTMLElement::ReplaceURL(const TURLHandle&, int32_t, TCommandProcessor*, int32_t) { return 0; }

void THTMLElement::CollectURLs(TZQArray<TURLHandle>&) {}

int THTMLElement::FindAnchor(const char*, TRect&) { return 0; }

THTMLElement* THTMLElement::GetNamedAnchor(const char*) { return nullptr; }

// Only a whole-element selection writes anything; a partial one writes nothing and answers 0.
int THTMLElement::WriteSelection(THTMLWriter& writer, int whole) { return whole ? WriteElement(writer) : 0; }

int THTMLElement::WriteAttributes(THTMLWriter& writer) {
    if (TAttributeBundle* bundle = GetAttributes())
        return writer.WriteAttributes(bundle, nullptr);
    return 0;
}

void THTMLElement::WriteTagEnd(THTMLWriter& writer) { writer.Write(">", -1, 0); }

THTMLElement* THTMLElement::FindEnclosingForm(TManagerElement*, int32_t, int& found) {
    found = 0;
    return nullptr;
}

TAttributeBundle* THTMLElement::GetAttributeBundle() {
    if (!fBundle)
        fBundle = new TAttributeBundle;
    return fBundle;
}

void THTMLElement::GetBoundsSize(TPoint& size) const {
    TRect rect;
    GetBounds(rect);
    size = TPoint(rect.GetWidth(), rect.GetHeight());
}

// The offset is the distance from the current top-left corner. Moving bounds at (10,15) to (30,40)
// offsets by (20,25). A zero offset skips MoveBy and its invalidation.
void THTMLElement::MoveTo(const TPoint& point) {
    TRect rect;
    GetBounds(rect);
    TPoint offset(point.x - rect.left, point.y - rect.top);
    if (offset != TPoint::kZero)
        MoveBy(offset);
}

// CalcSize refines the offered maximum in place before the container places the element, so this
// order matters.
void THTMLElement::UpdateSize() {
    TPoint size;
    GetMaxSize(size);
    CalcSize(size);
    if (fContainer)
        fContainer->ChildSizeChanged(this, size);
    else
        SetBounds(TRect(0, 0, size.x, size.y));
}

void THTMLElement::Invalidate() {
    TRect rect;
    GetBounds(rect);
    InvalidateRect(rect);
}

bool THTMLElement::IsRangeValid(const TRangeSpecifier& range) const {
    // Length 5: (5,5) is valid, (6,7) is not, and (3,2) is not.
    return range.start <= GetLength() && range.end >= 0 && range.end >= range.start;
}

// Pulls start into [0, length] and end into [start, length]. With length 10, (-3,15) becomes
// (0,10) and (7,4) becomes (7,7). The result is true whenever GetLength is not negative.
bool THTMLElement::ClampRange(TRangeSpecifier& range) const {
    int32_t length = GetLength();
    range.start = range.start < 0 ? 0 : (range.start > length ? length : range.start);
    range.end = range.end >= range.start ? (range.end < length ? range.end : length) : range.start;
    return IsRangeValid(range);
}

bool THTMLElement::CoversWholeElement(const TRangeSpecifier& range) const {
    // True when the range reaches past both ends; for length 0, the caret (0,0) covers the
    // element.
    return range.start <= 0 && range.end >= GetLength();
}

bool THTMLElement::IntersectsRange(const TRangeSpecifier& range) const {
    // A caret never intersects. With length 5, (5,8) does not intersect because start is not below
    // the length, while (4,8) does.
    return range.end - range.start > 0 && range.start < GetLength() && range.end > 0;
}

// The URLs are reported only when the writer has a collector; the answer is always 0.
int THTMLElement::WriteElement(THTMLWriter& writer) {
    WriteTagStart(writer);
    WriteAttributes(writer);
    WriteTagEnd(writer);
    if (TWrittenURLCollector* collector = writer.GetURLCollector()) {
        TZQArray<TURLHandle> urls;
        CollectURLs(urls);
        for (unsigned long i = 0; i < urls.GetNumberOfValues(); ++i)
            collector->AddURL(urls[i].GetURL());
    }
    return 0;
}

bool THTMLElement::ReferencesURL(const TURLHandle& url) {
    TZQArray<TURLHandle> urls;
    CollectURLs(urls);
    // A null URL matches nothing, even if the element holds null entries.
    if (!url.GetURL())
        return false;
    for (unsigned long i = 0; i < urls.GetNumberOfValues(); ++i) {
        const TURLHandle& entry = urls[i];
        // Counts an exact match, or an entry whose URL lies within the one asked about.
        if (entry == url || (entry.GetURL() && entry.GetURL()->IsWithin(url.GetURL())))
            return true;
    }
    return false;
}

bool THTMLElement::HasURLs() {
    TZQArray<TURLHandle> urls;
    CollectURLs(urls);
    return urls.GetNumberOfValues() > 0;
}
