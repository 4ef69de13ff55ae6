/*
 * A text element that also holds graphic elements, each one placed in the text as a single '#'
 * character carrying an element mark. Each flow owns the elements of its marks: a copy clones
 * them, and the destructor deletes them. Hit tests go through the element frames first, so a
 * press, a handle drag or a browse click reaches an element when one is under the point and the
 * text otherwise; in browse mode a press on a link run tracks the mouse and opens the link.
 * MakeWYSIWYGBody parses a raw page-source element into such a flow. PostActionOn makes a manager
 * current, sets its selection and then posts the action as an THTMLCommand.
 */
#include "editor/editing/flow/embedded_flow.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "editor/editing/commands/command_context.h"
#include "editor/editing/commands/command_processor.h"
#include "editor/editing/commands/html_command.h"
#include "editor/editing/tracking/element_trackables.h"
#include "editor/editing/tracking/mouse_tracking.h"
#include "editor/foundation/objects/iterator.h"
#include "editor/foundation/objects/thrown_codes.h"
#include "editor/foundation/platform_services/link_target.h"
#include "editor/foundation/services/alert.h"
#include "editor/foundation/text/stream.h"
#include "editor/foundation/text/stream_buffer.h"
#include "editor/foundation/text/encoder_buffer.h"
#include "editor/model/contexts/body_context.h"
#include "editor/model/contexts/file_context.h"
#include "editor/model/elements/command_action.h"
#include "editor/model/elements/graphic_element.h"
#include "editor/model/fonts/script_system.h"
#include "editor/model/html/attribute.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"
#include "editor/model/html/html_writer.h"
#include "editor/model/html/page_parser.h"
#include "editor/model/managers/manager_element.h"
#include "editor/model/text/char_style.h"
#include "editor/model/text/embedding_text.h"
#include "editor/model/text/structure_text.h"

namespace {

// The message a page shows when its source cannot be read to its end.
constexpr unsigned kSourceNotRead = 1566;
// The bit of a character style's values that marks its run as a link.
constexpr int32_t kLinkBit = 0x4000;
// The margin at each side of an element inside which a press puts the caret beside it.
constexpr int32_t kFlowEdgeSlop = 2;
// An element aligned LEFT or RIGHT floats at that margin.
bool FlowFloats(TGraphicElement* element) { return element->GetAlignment() == 8 || element->GetAlignment() == 9; }

// The cast relies on the flow's text being a TEmbeddingText, which is what the constructor takes.
TEmbeddingText* FlowText(const TEditTextElement* element) { return static_cast<TEmbeddingText*>(element->GetText()); }

// Collects into a separate vector the marks that pass IsClass(11) and hold an element, so a caller
// can remove and add marks while it loops, as the copy constructor does.
std::vector<TElementMark*> FlowMarks(const TEmbeddingText* text) {
    std::vector<TElementMark*> marks;
    for (TMark* mark : text->GetMarkList()->Marks())
        if (mark->IsClass(11) && static_cast<TElementMark*>(mark)->GetElement())
            marks.push_back(static_cast<TElementMark*>(mark));
    return marks;
}

// Half-open: the left and top edges are inside and the right and bottom edges are not, so a frame
// from 0 to 64 holds x 63 but not x 64.
bool FlowHolds(const TRect& r, const TPoint& p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// The link bundle of the character run at the offset, when the run is a link.
TAttributeBundle* FlowLinkBundle(const TText* text, long offset, bool& isLink) {
    // The bundle is returned even when the run is not a link; isLink needs both a TCharStyle and
    // kLinkBit.
    TStyleRefPair pair;
    text->GetCharStyleAt(offset, pair);
    auto* style = dynamic_cast<TCharStyle*>(pair.GetStyleObject());
    isLink = style && (style->GetValues().fBits & kLinkBit);
    return pair.GetBundle();
}

// Gives an empty string for a missing bundle, a missing attribute or an attribute with no value,
// so all three compare equal.
std::string FlowAttributeText(TAttributeBundle* bundle, uint16_t id) {
    const TAttribute* attribute = bundle ? bundle->GetAttribute(id) : nullptr;
    return attribute && attribute->GetKind() != kNoValueKind ? std::string(attribute->GetText()) : std::string();
}

// Two runs count as one link when their HREF and TARGET texts match, even when their bundles are
// different objects.
bool FlowSameLink(TAttributeBundle* a, TAttributeBundle* b) {
    return FlowAttributeText(a, kAttrHREF) == FlowAttributeText(b, kAttrHREF) &&
           FlowAttributeText(a, kAttrTARGET) == FlowAttributeText(b, kAttrTARGET);
}

// An HREF of URL kind gives its URL directly; any other valued HREF is built from its text with no
// base.
TURLHandle FlowLinkURL(TAttributeBundle* bundle) {
    const TAttribute* href = bundle ? bundle->GetAttribute(kAttrHREF) : nullptr;
    if (!href || href->GetKind() == kNoValueKind)
        return TURLHandle();
    if (href->GetKind() == kURLKind)
        return href->GetURL();
    return TURLHandle(href->GetText(), nullptr);
}

}  // namespace

// Elements already in the text get their container and a size before the first layout.
TEditEmbeddedTextElement::TEditEmbeddedTextElement(TEmbeddingText* text) : TEditTextElement(text, 1) {
    AdoptElements();
    fView->Reformat();
}

// Each mark in the copied text is replaced by a new mark at the same position that holds a clone
// of its element, so two flows never share an element and each destructor frees only its own.
TEditEmbeddedTextElement::TEditEmbeddedTextElement(const TEditEmbeddedTextElement& other) : TEditTextElement(other) {
    TEmbeddingText* text = FlowText(this);
    for (TElementMark* mark : FlowMarks(text)) {
        auto* copy = new TElementMark(static_cast<TGraphicElement*>(mark->GetElement()->Clone()));
        copy->fPosition = mark->fPosition;
        // The old mark leaves the list before it is deleted, so the list never points at freed
        // memory.
        text->GetMarkList()->Remove(mark);
        delete mark;
        text->GetMarkList()->Add(copy);
    }
    AdoptElements();
    fView->Reformat();
}

// Deletes the elements that the marks hold; the marks themselves are left to the text.
TEditEmbeddedTextElement::~TEditEmbeddedTextElement() {
    for (TElementMark* mark : FlowMarks(FlowText(this)))
        delete mark->GetElement();
}

void TEditEmbeddedTextElement::AdoptElements() {
    for (TElementMark* mark : FlowMarks(FlowText(this)))
        AdoptElement(mark->GetElement());
}

// An element whose bounds are 0 by 0 is not yet sized: it is measured with CalcSize and placed at
// the origin. An element with only one zero side keeps its bounds.
void TEditEmbeddedTextElement::AdoptElement(TGraphicElement* element) {
    element->SetContainer(this);
    TPoint size;
    element->GetBoundsSize(size);
    if (size.x == 0 && size.y == 0) {
        element->CalcSize(size);
        element->SetBounds(TRect(0, 0, size.x, size.y));
    }
}

int TEditEmbeddedTextElement::IsKind(TElementKind kind) const {
    return kind == ElementKind("body") || kind == GetKind() || kind == ElementKind("text");
}

// A flow that has no manager counts as being in edit mode.
int TEditEmbeddedTextElement::InEditMode() {
    TManagerElement* manager = GetManager();
    return manager ? manager->IsEditMode() : 1;
}

// Only a one-character range that lies on an embedding gives an element: (5,6) can, while (5,5)
// and (5,7) give null.
TGraphicElement* TEditEmbeddedTextElement::SoleElement(const TRangeSpecifier& range) {
    if (range.end != range.start + 1)
        return nullptr;
    TElementMark* mark = FlowText(this)->IsEmbeddingAt(range.start) ? FlowText(this)->GetMarkAt(range.start) : nullptr;
    return mark ? mark->GetElement() : nullptr;
}

// Returns the first element, in mark-list order, whose frame holds the point; offset receives that
// mark's text position.
TGraphicElement* TEditEmbeddedTextElement::ElementAtPoint(const TPoint& point, long* offset) {
    for (TElementMark* mark : FlowMarks(FlowText(this))) {
        TRect frame;
        mark->GetElement()->GetBounds(frame);
        if (FlowHolds(frame, point)) {
            if (offset)
                *offset = mark->fPosition;
            return mark->GetElement();
        }
    }
    return nullptr;
}

// An element selected alone reports its selection kind over its whole length.
void TEditEmbeddedTextElement::GetSelectionKind(const TRangeSpecifier& range, TSelectionKind& kind) {
    if (TGraphicElement* element = SoleElement(range)) {
        element->GetSelectionKind(TRangeSpecifier(0, element->GetLength()), kind);
        return;
    }
    THTMLElement::GetSelectionKind(range, kind);
}

// fSelectedElement remembers the element last drawn with handles, so the next draw hides those
// handles before it draws anything new.
void TEditEmbeddedTextElement::DrawSelection(TDrawingPort* port, const TSelectionSpecifier& selection) {
    if (selection.start < 0 || selection.end < selection.start || selection.start > GetLength())
        throw kThrownUnsupportedOrOutOfRange;
    // An element with handles that is selected alone draws its own frame and handles.
    if (fSelectedElement) {
        fSelectedElement->DrawSelection(port, TSelectionSpecifier(0, fSelectedElement->GetLength(), kSelectionHidden));
        fSelectedElement = nullptr;
    }
    // A hidden selection never picks an element, so hiding only clears the previous element's
    // handles.
    TGraphicElement* sole = selection.drawingMode != kSelectionHidden ? SoleElement(selection) : nullptr;
    if (sole && sole->IsResizable()) {
        // The text draws an empty range at the element's start while the element draws its own
        // frame and handles.
        TEditTextElement::DrawSelection(port, TSelectionSpecifier(selection.start, selection.start, selection.drawingMode));
        sole->DrawSelection(port, TSelectionSpecifier(0, sole->GetLength(), selection.drawingMode));
        fSelectedElement = sole;
        return;
    }
    TEditTextElement::DrawSelection(port, selection);
}

// Near an element's edges the press places the caret beside it. For a frame from 100 to 164 at
// offset at: x 101 gives (at,at) leaning 1, x 162 gives (at+1,at+1) leaning 0, and x 130 selects
// (at,at+1).
void TEditEmbeddedTextElement::PointToRange(const TPoint& point, TRangeSpecifier& range) {
    long offset = 0;
    if (TGraphicElement* element = ElementAtPoint(point, &offset)) {
        TRect frame;
        element->GetBounds(frame);
        const int32_t at = int32_t(offset);
        if (point.x < frame.left + kFlowEdgeSlop)
            range = TRangeSpecifier(at, at, 1);
        else if (point.x >= frame.right - kFlowEdgeSlop)
            range = TRangeSpecifier(at + 1, at + 1, 0);
        else
            range = TRangeSpecifier(at, at + 1, 1);
        return;
    }
    TEditTextElement::PointToRange(point, range);
}

// Three or more clicks on a link select the whole link run. Otherwise a press on an element
// selects that element, and any other press goes to the text.
void TEditEmbeddedTextElement::TrackPointToRange(const TPoint& point, int clickCount, TRangeSpecifier& range) {
    if (clickCount > 2) {
        PointToRange(point, range);
        TURLHandle url;
        std::string target;
        TRangeSpecifier link = range;
        GetLinkRange(link, url, target);
        if (url.GetURL()) {
            range = link;
            return;
        }
    }
    long offset = 0;
    if (ElementAtPoint(point, &offset)) {
        range = TRangeSpecifier(int32_t(offset), int32_t(offset) + 1, 1);
        return;
    }
    TEditTextElement::TrackPointToRange(point, clickCount, range);
}

// Clamps the start to the last character, so length 10 and start 12 look at 9. From there it grows
// the range backward and forward while the neighbouring runs are links with the same HREF and
// TARGET, keeping the range's lean. Off a link, the range is left as it was and url and target
// stay empty.
void TEditEmbeddedTextElement::GetLinkRange(TRangeSpecifier& range, TURLHandle& url, std::string& target) {
    url = TURLHandle();
    target.clear();
    const TText* text = GetText();
    const long length = GetLength();
    const long at = std::clamp<long>(range.start, 0, std::max<long>(0, length - 1));
    bool isLink = false;
    TAttributeBundle* bundle = FlowLinkBundle(text, at, isLink);
    if (!isLink || length == 0)
        return;
    long start = at, end = at + 1;
    for (bool link = false; start > 0; --start) {
        TAttributeBundle* before = FlowLinkBundle(text, start - 1, link);
        if (!link || !FlowSameLink(before, bundle))
            break;
    }
    for (bool link = false; end < length; ++end) {
        TAttributeBundle* after = FlowLinkBundle(text, end, link);
        if (!link || !FlowSameLink(after, bundle))
            break;
    }
    range = TRangeSpecifier(int32_t(start), int32_t(end), range.lean);
    url = FlowLinkURL(bundle);
    target = FlowAttributeText(bundle, kAttrTARGET);
}

// False when the offset is outside [0, length), when the run is not a link, or when the link has
// no URL.
bool TEditEmbeddedTextElement::LinkAt(long offset, TURLHandle& url, std::string& target) {
    url = TURLHandle();
    target.clear();
    if (offset < 0 || offset >= GetLength())
        return false;
    bool isLink = false;
    TAttributeBundle* bundle = FlowLinkBundle(GetText(), offset, isLink);
    if (!isLink)
        return false;
    url = FlowLinkURL(bundle);
    target = FlowAttributeText(bundle, kAttrTARGET);
    return url.GetURL() != nullptr;
}

// An element under the point gets the press first. If it returns no action, edit mode stops there
// and browse mode tries a link. With no element under the point, edit mode hands the press to the
// text and browse mode tries a link.
TCommandAction* TEditEmbeddedTextElement::MouseDown(const TMouseEvent& event, int clickCount) {
    if (TGraphicElement* element = ElementAtPoint(event.where)) {
        if (TCommandAction* action = element->MouseDown(event, clickCount))
            return action;
        if (InEditMode())
            return nullptr;
    } else if (InEditMode()) {
        return TEditTextElement::MouseDown(event, clickCount);
    }
    TRangeSpecifier range;
    PointToRange(event.where, range);
    return FollowLink(event, range.start);
}

// Every path returns a null action, so the press is consumed even when nothing opens. A link opens
// only if the tracking returns true; the window is "_blank" when the tracker asks for a new
// window, else the link's target, else "_self".
TCommandAction* TEditEmbeddedTextElement::FollowLink(const TMouseEvent& event, long offset) {
    TURLHandle url;
    std::string target;
    if (LinkAt(offset, url, target) && url.GetType() != 'imap') {
        TLinkTracker tracker(new TElementTrackable(this), event, GetWindowPort());
        tracker.SetURL(url);
        if (TrackMouse(&tracker, event)) {
            std::string chosen = tracker.OpensNewWindow() ? "_blank" : target;
            if (chosen.empty())
                chosen = "_self";
            OpenLinkTarget(url, chosen.c_str(), 2);
        }
        return new TNullCommandAction;
    }
    return new TNullCommandAction;
}

// The press is offered to each element whose frame holds it, in mark order and over the element's
// whole length, and the first action returned wins.
TCommandAction* TEditEmbeddedTextElement::TrackHandles(const TMouseEvent& event, const TSelectionSpecifier& selection) {
    for (TElementMark* mark : FlowMarks(FlowText(this))) {
        TGraphicElement* element = mark->GetElement();
        TRect frame;
        element->GetBounds(frame);
        if (!FlowHolds(frame, event.where))
            continue;
        if (TCommandAction* action =
                element->TrackHandles(event, TSelectionSpecifier(0, element->GetLength(), selection.drawingMode)))
            return action;
    }
    return nullptr;
}

TCommandAction* TEditEmbeddedTextElement::BrowseClick(const TMouseEvent& event, int clickCount) {
    if (TGraphicElement* element = ElementAtPoint(event.where))
        return element->BrowseClick(event, clickCount);
    return nullptr;
}

// Text elements go to the base; any other element must be of kind "graf" or this throws. Only the
// range's start is used: a '#' goes in there and its mark holds the element. The view shifts by
// one character and reflows that character's lines. Returns the offset after the element, so
// inserting at 40 returns 41.
int32_t TEditEmbeddedTextElement::InsertElement(THTMLElement* element, const TRangeSpecifier& range) {
    if (!element)
        throw kThrownMissingOrBadState;
    if (element->GetKind() == ElementKind("text"))
        return TEditTextElement::InsertElement(element, range);
    if (!element->IsKind(ElementKind("graf")))
        throw kThrownUnsupportedOrOutOfRange;
    RequireValid(range);
    const long at = range.start;
    TEmbeddingText* text = FlowText(this);
    const unsigned short hash[] = {'#', 0};
    text->Replace(at, at, hash, 1);
    auto* graphic = static_cast<TGraphicElement*>(element);
    auto* mark = new TElementMark(graphic);
    mark->fPosition = at;
    text->GetMarkList()->Add(mark);
    AdoptElement(graphic);
    fView->AdjustForEdit(at, at, 1);
    fView->Reflow(at, at + 1);
    fCaretRectValid = false;
    UpdateSize();
    return int32_t(at + 1);
}

// Appends at the end of the text, which gives the same kind checks as InsertElement.
void TEditEmbeddedTextElement::AddChild(THTMLElement* child) {
    if (!child)
        throw kThrownMissingOrBadState;
    InsertElement(child, TRangeSpecifier(GetLength(), GetLength()));
}

// An unchanged size returns before the kind check, so such a call never throws even for a child
// that is not "graf". A child with no mark gets its new bounds but no reflow. If it has more than
// one mark, the last one's position is used.
void TEditEmbeddedTextElement::ChildSizeChanged(THTMLElement* child, const TPoint& size) {
    TRect bounds;
    child->GetBounds(bounds);
    if (bounds.GetWidth() == size.x && bounds.GetHeight() == size.y)
        return;
    if (!child->IsKind(ElementKind("graf")))
        throw kThrownUnsupportedOrOutOfRange;
    const int32_t oldBottom = bounds.bottom;
    bounds.SetSize(size);
    child->SetBounds(bounds);
    long at = -1;
    for (TElementMark* mark : FlowMarks(FlowText(this)))
        if (mark->GetElement() == child)
            at = mark->fPosition;
    if (at < 0)
        return;
    long end = at + 1;
    if (FlowFloats(static_cast<TGraphicElement*>(child))) {
        // A floating element reaches over the lines beside it: they re-lay out down to the line
        // below the lower of its two bottoms.
        const int32_t below = std::max(oldBottom, bounds.bottom) + 1;
        // For example, an old bottom of 100 and a new bottom of 140 reflow through the end of the
        // line at y 141.
        end = std::max(end, fView->LineEnd(fView->LineAtY(below)));
    }
    fView->Reflow(at, end);
    fCaretRectValid = false;
    UpdateSize();
    Invalidate();
}

void TEditEmbeddedTextElement::Reformat(int showInvisible) {
    for (TElementMark* mark : FlowMarks(FlowText(this)))
        mark->GetElement()->Reformat(showInvisible);
    TEditTextElement::Reformat(showInvisible);
}

// Sets the container again before each element attaches; Detach leaves the container as it is.
void TEditEmbeddedTextElement::Attach() {
    for (TElementMark* mark : FlowMarks(FlowText(this))) {
        mark->GetElement()->SetContainer(this);
        mark->GetElement()->Attach();
    }
}

void TEditEmbeddedTextElement::Detach() {
    for (TElementMark* mark : FlowMarks(FlowText(this)))
        mark->GetElement()->Detach();
}

void TEditEmbeddedTextElement::EnterBrowseMode() {
    for (TElementMark* mark : FlowMarks(FlowText(this)))
        mark->GetElement()->EnterBrowseMode();
}

void TEditEmbeddedTextElement::EnterEditMode() {
    for (TElementMark* mark : FlowMarks(FlowText(this)))
        mark->GetElement()->EnterEditMode();
}

// Writes the whole styled text whatever the selection, and always returns 1.
int TEditEmbeddedTextElement::WriteSelection(THTMLWriter& writer, int) {
    writer.WriteStyledText(static_cast<TStyledText*>(GetText()), this);
    return 1;
}

// Any element other than "hsrc" is cloned. Source text becomes bytes: a character below 256 gives
// one byte, and a larger one gives its high byte and then its low byte, so 0xE9 gives one byte and
// 0x4E2D gives 0x4E then 0x2D. The last character of the text is left out.
THTMLElement* MakeWYSIWYGBody(THTMLElement* element, const TURLHandle& documentURL, std::string* error) {
    if (!element)
        return nullptr;
    if (element->GetKind() != ElementKind("hsrc"))
        return element->Clone();
    auto* source = dynamic_cast<TTextElement*>(element);
    const TText* text = source ? source->GetText() : nullptr;
    std::string bytes;
    for (long i = 0; text && i < text->GetLength() - 1; ++i) {
        const unsigned short c = text->GetChar(i);
        if (c >= 256)
            bytes += char(c >> 8);
        bytes += char(c & 0xFF);
    }
    TInputStream stream(new TStreamBuffer(int(bytes.size()), bytes.data(), int(bytes.size()), 1));
    TFileContext file(documentURL);
    TPageParser parser;
    std::unique_ptr<TStructureText> body;
    long failure = 0;
    {
        // The setter keeps the source's charset only for this block; a charset other than Latin
        // gets an encoder buffer, which is popped and deleted before the block ends.
        TCharsetSetter setter(source ? source->GetCharset() : GetCurrentCharset());
        const bool encoded = GetCurrentCharset() != kLatinCharset;
        if (encoded)
            stream.PushBuffer(new TEncoderBuffer(GetCurrentCharset()));
        try {
            body.reset(static_cast<TStructureText*>(parser.Parse(&stream, documentURL, &file)));
        } catch (long code) {
            // A thrown code of 0 becomes -1, so failure is nonzero whenever the parse threw.
            failure = code ? code : -1;
        }
        if (encoded)
            delete stream.PopBuffer();
    }
    if (!failure && parser.WasReadInPart())
        failure = parser.GetStopCode() ? parser.GetStopCode() : -1;
    // Frees the elements held by whatever body was read, reports the error code, shows the alert
    // and returns null.
    if (failure) {
        // What the parser read before it stopped is not the page: the source stays.
        if (!body)
            if (TBodyContext* context = file.GetBodyContext())
                body.reset(context->DetachResult());
        if (body) {
            TIterator* marks = body->NewMarkIterator();
            while (TObject* mark = marks->Next())
                if (auto* held = dynamic_cast<TElementMark*>(mark))
                    delete held->GetElement();
            delete marks;
        }
        if (error)
            *error = "the page source stops before its end (code " + std::to_string(failure) + ")";
        TAlert(kSourceNotRead, 0, TAlert::kOKAlert, 1);
        return nullptr;
    }
    // With no failure, the body comes from the parser, then from the file's body context, and else
    // is an empty TStructureText.
    if (!body)
        if (TBodyContext* context = file.GetBodyContext())
            body.reset(context->DetachResult());
    if (!body)
        body.reset(new TStructureText(3, "", 0));
    return new TEditEmbeddedTextElement(body.release());
}

// A null manager, processor or action makes this do nothing. The range is selected before the
// command is built, so the command sees it as the selection before Do.
void PostActionOn(TManagerElement* manager, TCommandProcessor* processor, TCommandContext* context,
                  TCommandAction* action, const TRangeSpecifier& range) {
    if (!manager || !processor || !action)
        return;
    manager->MakeCurrent();
    manager->SetSelection(range);
    processor->PostCommand(new THTMLCommand(context, action));
}
