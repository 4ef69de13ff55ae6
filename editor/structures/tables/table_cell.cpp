/*
 * Implements the pieces that live inside a table grid: the cell text with its HTML attributes, the
 * cell that frames it, and the caption text and caption. A cell text reads its spans, sizes,
 * alignments and background from an attribute bundle and writes them back in a fixed order. Each
 * text edit marks the cached minimum and maximum widths stale and asks the table to resize, unless
 * the table is already updating. The cell measures those widths from a scratch layout, places its
 * text inside its bounds by vertical alignment, draws a bevel or dotted outline, and turns Tab and
 * Control-Alt keys into moves between cells.
 */
#include "editor/structures/tables/table_cell.h"

#include <algorithm>
#include <cstring>

#include "editor/foundation/drawing/drawing_port.h"
#include "editor/foundation/drawing/region.h"
#include "editor/foundation/services/input_event.h"
#include "editor/foundation/services/platform_probes.h"
#include "editor/model/fonts/script_system.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"
#include "editor/model/html/html_writer.h"
#include "editor/model/managers/static_text_view.h"
#include "editor/model/text/para_style.h"
#include "editor/model/text/structure_text.h"
#include "editor/structures/tables/table.h"
#include "editor/structures/tables/table_actions.h"
#include "editor/structures/tables/table_commands.h"
#include "editor/structures/tables/table_element.h"
#include "platform/win32/resources.h"

namespace {

// String resource ids for a new caption's default text; CaptionDefaultText picks the second when
// the current script is 1.
enum : unsigned { kCaptionString = 684, kJapaneseCaptionString = 712 };

// The size attribute's value within 1 .. 10,000, or -1 (none).
int32_t CellSizeOf(const TAttribute* attribute, int32_t& percent, int32_t absentPercent) {
    // With no attribute the percent flag takes the caller's default: ReadAttributes passes 1 for
    // WIDTH and 0 for HEIGHT, so an absent WIDTH counts as a percent.
    if (!attribute) {
        percent = absentPercent;
        return -1;
    }
    // The flag is set before the value is checked, so an attribute whose integer is -1 still
    // reports its kind. Other values are clamped: 0 becomes 1 and 20000 becomes 10000.
    percent = attribute->GetKind() == kPercentKind;
    long value = attribute->GetInteger();
    if (value == -1)
        return -1;
    return int32_t(std::clamp<long>(value, 1, 10000));
}

// The inverse of CellSizeOf: -1 removes the attribute, and any other value is stored as a percent
// or an integer according to the flag.
void WriteSize(TAttributeBundle* bundle, uint16_t id, int32_t value, int32_t percent) {
    if (value == -1)
        bundle->RemoveAttribute(id);
    else
        bundle->SetAttribute(id, percent ? kPercentKind : kIntegerKind, value);
}

// Paragraphs aligned as the old alignment take the new one.
void Realign(TTextElement* element, int32_t from, int32_t to) {
    TText* text = element->GetText();
    if (!text || from == to)
        return;
    long length = text->GetLength();
    // Walks the text one paragraph at a time. end stops on a separator or on the last character,
    // so the range start..end+1 includes the separator. For "ab\ncd" (length 5) the ranges are
    // [0,3) and [3,5), the last ending without a separator.
    for (long start = 0; start < length;) {
        long end = start;
        while (end < length - 1 && !IsParaSeparator(text->GetChar(end)))
            ++end;
        TStyleRefPair pair;
        text->GetParaStyleAt(start, pair);
        auto* style = static_cast<const TParaStyle*>(pair.GetStyleObject());
        // Only paragraphs whose alignment equals from are changed; a paragraph given some other
        // alignment keeps it.
        if (style && style->GetValues().fAlignment == from) {
            TParaStyleValues values;
            values.fAlignment = to;
            text->ApplyParaStyleChange(kAlignmentValue, start, end + 1, values, nullptr);
        }
        start = end + 1;
    }
    // Called once after every paragraph is done; for cell text this marks the cached widths stale.
    element->StylesChanged();
}

// Maps an ALIGN keyword to a paragraph alignment, with anything other than center or left taken as
// right; ParagraphAlignmentOf maps the same keywords but takes anything else as left.
int32_t OldParagraphAlignment(int32_t keyword) {
    return keyword == kAlignCenter ? kCentreAlign : keyword == kAlignLeft ? kLeftAlign : kRightAlign;
}

// Falls back to an empty string when the resource can't be found.
const char* CaptionDefaultText() {
    const char* text = AfxFindString(GetCurrentScript() == 1 ? kJapaneseCaptionString : kCaptionString);
    return text ? text : "";
}

}  // namespace

// A null text gives an empty structure. A zero paragraphAlignment leaves the styles as they are;
// any other value is applied from 0 to the full length, which includes the terminator
// EnsureTerminator added.
TStructureText* NewCellText(const char* text, int32_t paragraphAlignment) {
    auto* structure = new TStructureText(3, text ? text : "", text ? long(strlen(text)) : 0);
    structure->EnsureTerminator();
    if (paragraphAlignment) {
        TParaStyleValues values;
        values.fAlignment = paragraphAlignment;
        structure->ApplyParaStyleChange(kAlignmentValue, 0, structure->GetLength(), values, nullptr);
    }
    return structure;
}

int32_t ParagraphAlignmentOf(int32_t keyword) {
    return keyword == kAlignCenter ? kCentreAlign : keyword == kAlignRight ? kRightAlign : kLeftAlign;
}

// The cell text.

TTableCellText::TTableCellText(TStructureText* text, int32_t inRowSpan, int32_t inColumnSpan)
    : TEmbeddedTextElement(text ? text : NewCellText("", 0)), rowSpan(inRowSpan), columnSpan(inColumnSpan),
      verticalAlignment(kAlignMiddle), horizontalAlignment(kAlignLeft) {}

// The copy gets its own background colour rather than sharing the source's. The cached widths,
// their stale flags and layoutWidth are not copied.
TTableCellText::TTableCellText(const TTableCellText& source)
    : TEmbeddedTextElement(source), rowSpan(source.rowSpan), columnSpan(source.columnSpan),
      cellType(source.cellType), width(source.width), widthIsPercent(source.widthIsPercent),
      height(source.height), heightIsPercent(source.heightIsPercent), noWrap(source.noWrap),
      verticalAlignment(source.verticalAlignment), horizontalAlignment(source.horizontalAlignment),
      background(source.background ? new TRGBColor(*source.background) : nullptr), padding(source.padding) {}

// The copy starts with placeholder 1 x 1 bounds until it is laid out.
THTMLElement* TTableCellText::Clone() const {
    auto* copy = new TTableCellText(*this);
    copy->StoreBounds(TRect(0, 0, 1, 1));
    return copy;
}

// The text's container is the cell, and the cell's container is the table; null if either is
// missing or isn't a TTable.
TTable* TTableCellText::GetTable() const {
    THTMLElement* cell = GetContainer();
    return cell ? dynamic_cast<TTable*>(cell->GetContainer()) : nullptr;
}

// Skipped while the table is updating, so a batch of changes ends in one resize. When the table
// has a table element, that element resizes instead of the bare table.
void TTableCellText::UpdateTable() {
    if (TTable* table = GetTable())
        if (!table->IsUpdating()) {
            if (TTableElement* element = table->GetTableElement())
                element->UpdateSize();
            else
                table->UpdateSize();
        }
}

// The next GetMinWidth or GetMaxWidth remeasures before the table lays out again.
void TTableCellText::TextChanged() {
    minWidthStale = maxWidthStale = 1;
    UpdateTable();
}

int32_t TTableCellText::MeasureWidest(int wrapOff) {
    // A scratch layout, so the cell's own lines and embedded elements stay where they are.
    TStaticTextView view(GetText());
    // With wrapping off the view is laid out so wide that each paragraph stays on one line, giving
    // the widest unwrapped paragraph. A width of 1 breaks at every chance, giving the widest piece
    // that can't be broken.
    view.Layout(wrapOff ? 0x3FFFFFFF : 1);
    int32_t widest = 0;
    for (long i = 0; i < view.CountLines(); ++i) {
        const TTextLine& line = view.GetLine(i);
        widest = std::max(widest, line.left + line.width);
    }
    return widest;
}

void TTableCellText::CalcSize(TPoint& size) {
    // The text gets the layout width less the padding on both sides, never below zero: layoutWidth
    // 100 and padding 4 leave 92. The view's vertical inset is then added above and below.
    size.x = std::max(0, layoutWidth - 2 * padding);
    TEmbeddedTextElement::CalcSize(size);
    TPoint inset;
    GetTextView().GetInset(inset);
    size.y += 2 * inset.y;
}

void TTableCellText::MoveBy(const TPoint& offset) {
    // A zero offset never reaches the base class.
    if (offset.x || offset.y)
        TEmbeddedTextElement::MoveBy(offset);
}

// This method and the next two run the base edit first, then mark the widths stale and resize the
// table, passing the base result through.
int32_t TTableCellText::DeleteRange(TRangeSpecifier& range) {
    int32_t answer = TEmbeddedTextElement::DeleteRange(range);
    TextChanged();
    return answer;
}

int32_t TTableCellText::InsertElement(THTMLElement* element, const TRangeSpecifier& range) {
    int32_t answer = TEmbeddedTextElement::InsertElement(element, range);
    TextChanged();
    return answer;
}

int32_t TTableCellText::ReplaceRange(THTMLElement* element, TRangeSpecifier& range) {
    int32_t answer = TEmbeddedTextElement::ReplaceRange(element, range);
    TextChanged();
    return answer;
}

// A child's new size can change how wide the cell needs to be, so it counts as a text change.
void TTableCellText::ChildSizeChanged(THTMLElement* child, const TPoint& size) {
    TEmbeddedTextElement::ChildSizeChanged(child, size);
    TextChanged();
}

// Only marks the widths stale; unlike TextChanged it doesn't resize the table.
void TTableCellText::StylesChanged() {
    TEmbeddedTextElement::StylesChanged();
    minWidthStale = maxWidthStale = 1;
}

void TTableCellText::Draw(TDrawingPort* port, const TRegion& clip, const TSelectionSpecifier& selection) {
    if (background && port) {
        TRect rect;
        // The fill covers the whole cell, not just the text area, when there is a containing cell.
        GetContainer() ? GetContainer()->GetBounds(rect) : GetBounds(rect);
        auto* manager = dynamic_cast<TManagerElement*>(GetContainer());
        TTable* table = GetTable();
        // Inset by one pixel when the table has a border or the manager is in edit mode, so the
        // fill leaves the edge lines TTableCell::Draw paints.
        if ((manager && manager->IsEditMode()) || (table && table->HasBorder()))
            rect.Inset(TPoint(1, 1));
        port->SaveState();
        port->ClipToRegion(clip);
        port->SetBackColor(*background);
        port->FillRectWithBackColor(rect, 0);
        port->RestoreState();
    }
    TEmbeddedTextElement::Draw(port, clip, selection);
}

void TTableCellText::GetCommandStatus(long command, const TRangeSpecifier& range, TCommandStatus& status) {
    switch (command) {
    // Splitting is offered only where a span exists to split: columns when COLSPAN exceeds 1, rows
    // when ROWSPAN exceeds 1.
    case kSplitCellColumnsCommand: status.enabled = columnSpan > 1; return;
    case kSplitCellRowsCommand: status.enabled = rowSpan > 1; return;
    case kSelectCellCommand: status.enabled = 1; return;
    case kSelectCellTextCommand: status.enabled = 0; return;
    default: TEmbeddedTextElement::GetCommandStatus(command, range, status);
    }
}

TCommandAction* TTableCellText::DoCommand(long command, const TRangeSpecifier& range, intptr_t argument) {
    switch (command) {
    case kSplitCellColumnsCommand:
    case kSplitCellRowsCommand:
        // The second argument is 1 for a column split and 0 for a row split; the caret end is the
        // offset. A text outside a table gives no action.
        return GetTable() ? new TSplitCellAction(this, command == kSplitCellColumnsCommand, range.end) : nullptr;
    case kSelectCellCommand: {
        TTable* table = GetTable();
        TTableElement* element = table ? table->GetTableElement() : nullptr;
        if (element) {
            TRangeSpecifier cells;
            table->GetCellRange(static_cast<TTableCell*>(GetContainer()), cells);
            TRangeSpecifier remembered;
            element->GetRememberedCells(remembered);
            // When the remembered selection starts at this cell it is used instead, so selecting
            // the cell again brings back an earlier, larger selection.
            if (remembered.start == cells.start)
                cells = remembered;
            element->SelectCells(cells);
            // Made current only when the table element is attached to a container.
            if (element->GetContainer())
                element->MakeCurrent();
        }
        // Selection changes nothing in the document, so the action does nothing on undo.
        return new TNullCommandAction;
    }
    case kSelectCellTextCommand: PlatformBeep(2); return new TNullCommandAction;
    default: return TEmbeddedTextElement::DoCommand(command, range, argument);
    }
}

void TTableCellText::ReadAttributes(TAttributeBundle* bundle) {
    width = CellSizeOf(bundle->GetAttribute(kAttrWIDTH), widthIsPercent, 1);
    height = CellSizeOf(bundle->GetAttribute(kAttrHEIGHT), heightIsPercent, 0);
    // Spans are clamped as a browser reads them, never sized into the grid: a negative span is
    // 1, COLSPAN=0 is 1, ROWSPAN=0 runs to the last row (and a longer one ends there too, when
    // the grid is laid out).
    auto span = [&](uint16_t id, long zero) {
        const TAttribute* a = bundle->GetAttribute(id);
        long n = a ? a->GetInteger() : 1;
        // For example ROWSPAN=-3 gives 1, COLSPAN=0 gives 1, ROWSPAN=0 gives 0, an absent span
        // gives 1, and a huge one gives kLargestSpan.
        return int32_t(n < 0 ? 1 : n == 0 ? zero : std::min<long>(n, kLargestSpan));
    };
    rowSpan = span(kAttrROWSPAN, 0);
    columnSpan = span(kAttrCOLSPAN, 1);
    noWrap = bundle->GetAttribute(kAttrNOWRAP) != nullptr;
    const TAttribute* valign = bundle->GetAttribute(kAttrVALIGN);
    // VALIGN counts only as an integer kind holding baseline, top or bottom; anything else, absent
    // included, is middle.
    long v = valign && valign->GetKind() == kIntegerKind ? valign->GetLong() : kAlignMiddle;
    verticalAlignment = v == kAlignBaseline || v == kAlignTop || v == kAlignBottom ? int32_t(v) : kAlignMiddle;
    const TAttribute* align = bundle->GetAttribute(kAttrALIGN);
    // The old alignment is kept so Realign can move the paragraphs that followed it to the new
    // one.
    int32_t old = horizontalAlignment;
    // Without an integer ALIGN the default depends on the cell type: center for header cells, left
    // for data cells.
    horizontalAlignment = align && align->GetKind() == kIntegerKind ? int32_t(align->GetLong())
                          : cellType == kHeaderCell                  ? kAlignCenter
                                                                     : kAlignLeft;
    Realign(this, OldParagraphAlignment(old), ParagraphAlignmentOf(horizontalAlignment));
    // Cleared first, so a missing or unparsable BGCOLOR leaves no background.
    background.reset();
    if (const TAttribute* colour = bundle->GetAttribute(kAttrBGCOLOR)) {
        TRGBColor rgb;
        if (colour->IsText() && colour->GetText() && TRGBColor::Parse(colour->GetText(), &rgb))
            background.reset(new TRGBColor(rgb));
    }
    // The text is placed again inside the cell's current bounds, since VALIGN and the widths may
    // have changed.
    if (auto* cell = dynamic_cast<TTableCell*>(GetContainer())) {
        TRect b;
        cell->GetBounds(b);
        cell->PlaceText(b);
    }
    TextChanged();
}

void TTableCellText::WriteAttributesToBundle(TAttributeBundle* bundle) {
    // Taken out and put back in one order, so that a cell writes the same however its
    // attributes were last changed.
    for (uint16_t id : {kAttrWIDTH, kAttrHEIGHT, kAttrROWSPAN, kAttrCOLSPAN, kAttrNOWRAP, kAttrVALIGN, kAttrALIGN,
                        kAttrBGCOLOR})
        bundle->RemoveAttribute(id);
    WriteSize(bundle, kAttrWIDTH, width, widthIsPercent);
    WriteSize(bundle, kAttrHEIGHT, height, heightIsPercent);
    // Values that ReadAttributes would give back by default are left out: spans of 1, middle
    // VALIGN, and the cell type's default ALIGN. A ROWSPAN of 0 is still written.
    if (rowSpan != 1)
        bundle->SetAttribute(kAttrROWSPAN, kIntegerKind, rowSpan);
    if (columnSpan != 1)
        bundle->SetAttribute(kAttrCOLSPAN, kIntegerKind, columnSpan);
    if (noWrap)
        bundle->SetAttribute(kAttrNOWRAP, kNoValueKind, 0);
    if (verticalAlignment != kAlignMiddle)
        bundle->SetAttribute(kAttrVALIGN, kIntegerKind, verticalAlignment);
    if (horizontalAlignment != (cellType == kHeaderCell ? kAlignCenter : kAlignLeft))
        bundle->SetAttribute(kAttrALIGN, kIntegerKind, horizontalAlignment);
    // Written as '#' and six hex digits, which with the terminator fills the 8-byte buffer.
    if (background) {
        char text[8];
        snprintf(text, sizeof text, "#%02x%02x%02x", background->red & 0xFF, background->green & 0xFF,
                 background->blue & 0xFF);
        bundle->SetText(kAttrBGCOLOR, text, kCopyText);
    }
}

void TTableCellText::WriteTagStart(THTMLWriter& writer) { writer.Write(cellType == kHeaderCell ? "<TH" : "<TD", -1, 0); }

int TTableCellText::WriteAttributes(THTMLWriter& writer) {
    THTMLElement::WriteAttributes(writer);
    writer.Write(">", -1, 0);
    // The content goes through a nested writer whose default alignment is centre for header cells
    // or ALIGN=center, right for ALIGN=right, and left otherwise.
    if (GetLength() > 0) {
        THTMLWriter nested(writer);
        nested.defaultAlignment = cellType == kHeaderCell || horizontalAlignment == kAlignCenter ? kCentreAlign
                                  : horizontalAlignment == kAlignRight                           ? kRightAlign
                                                                                                 : kLeftAlign;
        WriteSelection(nested, 1);
        nested.CloseStyles();
    }
    return 1;
}

void TTableCellText::WriteTagEnd(THTMLWriter& writer) { writer.Write(cellType == kHeaderCell ? "</TH>" : "</TD>", -1, 0); }

// The cell.

TTableCell::TTableCell(const char* text, int32_t rowSpan, int32_t columnSpan)
    : TTableCell(new TTableCellText(NewCellText(text, 0), rowSpan, columnSpan)) {}

// A cell has no inset of its own; its spacing comes from the text's padding.
TTableCell::TTableCell(TTableCellText* text) : TManagerElement(text, 0) {
    fInset = 0;
    SetPadding(0);
}

TTable* TTableCell::GetTable() const { return dynamic_cast<TTable*>(GetContainer()); }

void TTableCell::SetPadding(int32_t padding) {
    TTableCellText* text = GetText();
    // The widths are marked stale only when the padding really changes.
    if (text->padding != padding) {
        text->padding = padding;
        text->minWidthStale = text->maxWidthStale = 1;
    }
}

void TTableCell::SetCellType(int32_t type) {
    TTableCellText* text = GetText();
    if (type == text->cellType)
        return;
    int32_t old = OldParagraphAlignment(text->horizontalAlignment);
    // The stored alignment changes only when it was the old type's default, so an explicit right
    // alignment stays. For a left-aligned data cell made a header: horizontalAlignment becomes
    // center and its left-aligned paragraphs are centred.
    if (type == kDataCell && text->horizontalAlignment == kAlignCenter)
        text->horizontalAlignment = kAlignLeft;
    else if (type == kHeaderCell && text->horizontalAlignment == kAlignLeft)
        text->horizontalAlignment = kAlignCenter;
    Realign(text, old, type == kHeaderCell ? kCentreAlign : kLeftAlign);
    text->cellType = type;
    text->TextChanged();
}

void TTableCell::SetSizeValue(int32_t which, int32_t value, int remove) {
    (which == kCellWidth ? GetText()->width : GetText()->height) = remove ? -1 : value;
}

void TTableCell::SetSizeIsPercent(int32_t which, int32_t flag) {
    (which == kCellWidth ? GetText()->widthIsPercent : GetText()->heightIsPercent) = flag;
}

int32_t TTableCell::GetPercentWidth() const {
    const TTableCellText* t = GetText();
    // Only percents from 1 to 99 count; a pixel width, none, or 100 and above all report 100.
    return t->widthIsPercent && t->width >= 1 && t->width <= 99 ? t->width : 100;
}

int32_t TTableCell::GetPixelWidth() const {
    const TTableCellText* t = GetText();
    // Pixel width 0 means there is none: the width is a percent or absent.
    return !t->widthIsPercent && t->width != -1 ? t->width : 0;
}

int32_t TTableCell::GetPercentHeight() const {
    const TTableCellText* t = GetText();
    return t->heightIsPercent && t->height >= 1 && t->height <= 99 ? t->height : 100;
}

int32_t TTableCell::GetPixelHeight() const {
    const TTableCellText* t = GetText();
    return !t->heightIsPercent && t->height != -1 ? t->height : 0;
}

int32_t TTableCell::GetTextLength() const { return GetText()->GetLength(); }

int32_t TTableCell::GetMinWidth() {
    TTableCellText* t = GetText();
    if (t->minWidthStale) {
        // Each side allows the padding plus 2. The minimum drops 2 from the total: padding 1 and a
        // widest piece of 40 give 40 + 6 - 2 = 44 against a maximum of 46. Both widths use
        // kSmallestCellSize as a floor, and an empty cell takes exactly that.
        int32_t margin = t->padding + 2;
        // With NOWRAP the minimum measures unwrapped text, so it comes within 2 of the maximum.
        t->minWidthCache = GetTextLength() == 0 ? kSmallestCellSize
                                                : std::max(kSmallestCellSize, t->MeasureWidest(t->noWrap)) +
                                                      2 * margin - 2;
        t->minWidthStale = 0;
    }
    return t->minWidthCache;
}

int32_t TTableCell::GetMaxWidth() {
    TTableCellText* t = GetText();
    if (t->maxWidthStale) {
        int32_t margin = t->padding + 2;
        t->maxWidthCache =
            GetTextLength() == 0 ? kSmallestCellSize : std::max(kSmallestCellSize, t->MeasureWidest(1)) + 2 * margin;
        t->maxWidthStale = 0;
    }
    return t->maxWidthCache;
}

int32_t TTableCell::GetBaseline(int onlyBaseline) {
    TTableCellText* t = GetText();
    // When asked only for baseline alignment, cells with any other VALIGN report 0.
    if (onlyBaseline && t->verticalAlignment != kAlignBaseline)
        return 0;
    TStaticTextView& view = t->GetTextView();
    if (view.CountLines() == 0)
        return 0;
    TPoint inset;
    view.GetInset(inset);
    const TTextLine& line = view.GetLine(0);
    // Measured from the cell's top: padding, the view's inset, then the first line's top and
    // ascent.
    return t->padding + inset.y + line.top + line.ascent;
}

int32_t TTableCell::GetContentHeight() {
    // Lays out at the current layout width with room for the tallest text, then adds the padding
    // above and below.
    TPoint size(GetText()->layoutWidth, 32767);
    GetText()->CalcSize(size);
    return size.y + 2 * GetText()->padding;
}

void TTableCell::CalcSize(TPoint& size) {
    size.x = GetText()->layoutWidth;
    size.y = GetContentHeight();
}

void TTableCell::GetAvailableSize(TPoint& size) {
    TPoint current;
    GetBoundsSize(current);
    // A negative x asks for the cell's current interior: the bounds width less padding plus 2 on
    // each side, with the current height. Otherwise the base class's maximum size is used.
    if (size.x < 0)
        size = TPoint(current.x - 2 * (GetText()->padding + 2), current.y);
    else
        GetMaxSize(size);
}

void TTableCell::PlaceText(const TRect& rect) {
    TTableCellText* t = GetText();
    // inner is the room left between the paddings. Rect height 100 with padding 2 gives 96; 40 of
    // text with middle alignment is offset by 28.
    int32_t textHeight = GetContentHeight() - 2 * t->padding;
    int32_t inner = rect.GetHeight() - 2 * t->padding;
    int32_t offset = 0;
    switch (t->verticalAlignment) {
    case kAlignBaseline: {
        TTable* table = GetTable();
        // Baseline cells are moved down so their first baseline meets the row's, as the table
        // reports it.
        offset = table ? table->GetRowBaselineFor(this) - GetBaseline(0) : 0;
        break;
    }
    case kAlignMiddle: offset = (inner - textHeight) / 2; break;
    case kAlignBottom: offset = inner - textHeight; break;
    default: break;
    }
    // The offset never goes negative, so text taller than the room starts at the top padding.
    offset = std::max(0, offset);
    int32_t left = rect.left + t->padding, top = rect.top + t->padding + offset;
    t->SetBounds(TRect(left, top, left + std::max(0, rect.GetWidth() - 2 * t->padding), top + textHeight));
}

void TTableCell::SetBounds(const TRect& rect) {
    TRect old;
    GetBounds(old);
    // The text is placed from the new rectangle before the cell stores it; the cell is only
    // invalidated when its bounds really changed.
    PlaceText(rect);
    StoreBounds(rect);
    if (old != rect)
        Invalidate();
}

void TTableCell::Attach() {
    TManagerElement::Attach();
    // Marked stale after the base attach, so the widths are measured again once the cell is
    // attached.
    GetText()->minWidthStale = GetText()->maxWidthStale = 1;
    GetText()->Attach();
}

void TTableCell::Draw(TDrawingPort* port, const TRegion& clip, const TSelectionSpecifier& selection) {
    TTable* table = GetTable();
    TRect b;
    GetBounds(b);
    // A bordered table gives non-empty cells a bevel: grey top and left, white right and bottom,
    // with the last two drawn one pixel inside the bounds.
    if (port && table && table->HasBorder() && GetTextLength() > 0) {
        port->SaveState();
        TRGBColor grey(128 << 8, 128 << 8, 128 << 8), white(0xFFFF, 0xFFFF, 0xFFFF);
        port->SetPenColor(grey);
        port->DrawLine(TRect(b.left, b.top, b.left, b.bottom - 1));
        port->DrawLine(TRect(b.left, b.top, b.right - 1, b.top));
        port->SetPenColor(white);
        port->DrawLine(TRect(b.right - 1, b.top, b.right - 1, b.bottom - 1));
        port->DrawLine(TRect(b.left, b.bottom - 1, b.right - 1, b.bottom - 1));
        port->RestoreState();
    } else if (port && (IsEditMode() || !GetRootManager())) {
        port->SaveState();
        port->SetPen(TRGBColor(0, 0, 0), 1, TDrawingPort::kDottedPen, 0);
        port->DrawRect(b, 1);
        port->RestoreState();
    }
    TManagerElement::Draw(port, clip, selection);
}

int TTableCell::KeyPress(int32_t key, int32_t modifiers) {
    TTable* table = GetTable();
    if (table) {
        const bool controlAlt = (modifiers & TModifierState::kControlKey) && (modifiers & TModifierState::kAltKey);
        int32_t direction = 0;
        // Key 9 moves to the next cell, or the previous one with Shift. With Control and Alt both
        // held, keys 28 to 31 move in turn to the previous cell, the next cell, the cell above and
        // the cell below.
        if (key == 9)
            direction = (modifiers & TModifierState::kShiftKey) ? kPreviousCell : kNextCell;
        else if (controlAlt && key >= 28 && key <= 31)
            direction = key == 28 ? kPreviousCell : key == 29 ? kNextCell : key == 30 ? kCellAbove : kCellBelow;
        if (direction) {
            table->MoveToNeighbourCell(this, direction, kCaretInCell);
            return 1;
        }
    }
    // Outside a table, or for any other key, the base class handles it.
    return TManagerElement::KeyPress(key, modifiers);
}

// The caption.

TTableCaptionText::TTableCaptionText(TStructureText* text, int32_t inAlignment)
    : TEmbeddedTextElement(text ? text : NewCellText("", kCentreAlign)), alignment(inAlignment) {}

// As for a cell, the copy starts with placeholder bounds until laid out.
THTMLElement* TTableCaptionText::Clone() const {
    auto* copy = new TTableCaptionText(*this);
    copy->StoreBounds(TRect(0, 0, 1, 1));
    return copy;
}

void TTableCaptionText::GetCommandStatus(long command, const TRangeSpecifier& range, TCommandStatus& status) {
    // A table can't be inserted into a caption; the command is disabled here, and DoCommand
    // returns no action for it.
    if (command == kInsertTableCommand) {
        status.enabled = 0;
        return;
    }
    TEmbeddedTextElement::GetCommandStatus(command, range, status);
}

TCommandAction* TTableCaptionText::DoCommand(long command, const TRangeSpecifier& range, intptr_t argument) {
    if (command == kInsertTableCommand)
        return nullptr;
    return TEmbeddedTextElement::DoCommand(command, range, argument);
}

void TTableCaptionText::WriteAttributesToBundle(TAttributeBundle* bundle) {
    // A nonzero alignment writes BOTTOM, and zero writes TOP.
    bundle->SetText(kAttrALIGN, alignment ? "BOTTOM" : "TOP", kCopyText);
}

void TTableCaptionText::WriteTagStart(THTMLWriter& writer) {
    // The caption starts and ends on lines of its own, with line wraps allowed before the start
    // tag and after the end tag.
    writer.EndLine();
    writer.Write("<CAPTION", -1, kWrapBefore);
}

int TTableCaptionText::WriteAttributes(THTMLWriter& writer) {
    THTMLElement::WriteAttributes(writer);
    writer.Write(">", -1, 0);
    if (GetLength() > 0) {
        THTMLWriter nested(writer);
        // Always centre, as NewCellText gives a caption's paragraphs.
        nested.defaultAlignment = kCentreAlign;
        WriteSelection(nested, 1);
        nested.CloseStyles();
    }
    return 1;
}

void TTableCaptionText::WriteTagEnd(THTMLWriter& writer) {
    writer.Write("</CAPTION>", -1, kWrapAfter);
    writer.EndLine();
}

// A caption made without text starts with the default caption string.
TTableCaption::TTableCaption(int32_t alignment) : TTableCaption(CaptionDefaultText(), alignment) {}

TTableCaption::TTableCaption(const char* text, int32_t alignment)
    : TTableCaption(new TTableCaptionText(NewCellText(text, kCentreAlign), alignment)) {}

// A caption has no inset; unlike a cell it sets no padding.
TTableCaption::TTableCaption(TTableCaptionText* text) : TManagerElement(text, 0) { fInset = 0; }

int32_t TTableCaption::GetWidestLine() {
    // Reads the caption's own laid-out view rather than a scratch layout, and adds the horizontal
    // inset on both sides to the widest right edge.
    TStaticTextView& view = GetText()->GetTextView();
    int32_t widest = 0;
    for (long i = 0; i < view.CountLines(); ++i)
        widest = std::max(widest, view.GetLine(i).left + view.GetLine(i).width);
    TPoint inset;
    view.GetInset(inset);
    return widest + 2 * inset.x;
}
