/*
 * Wraps a TTable as an element of the document: it builds one from a descriptor, refusing grids
 * too large to hold, or around a ready table such as a pasted fragment. Its size answers add an
 * inset on each side to the table's own, and a resize is turned into the table's WIDTH and HEIGHT
 * attributes before the size is read back from the table. Commands go first to the element's own
 * selection handling, then to the table, then to the manager, and tab and arrow codes move between
 * cells. The resize action saves the table and cell attribute bundles on Redo so Undo can put them
 * back.
 */
#include "editor/structures/tables/table_element.h"

#include <algorithm>

#include "editor/foundation/services/input_event.h"
#include "editor/foundation/services/platform_probes.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"
#include "editor/structures/tables/table_actions.h"
#include "editor/structures/tables/table_cell.h"
#include "editor/structures/tables/table_commands.h"

namespace {

// 5000 is the largest side GetMaximumSize allows, 3000 the bytes reckoned per cell when probing
// memory, and 1 << 20 = 1,048,576 the most cells a new table may have.
constexpr int32_t kLargestTableSize = 5000;
constexpr size_t kBytesPerCell = 3000;
constexpr size_t kLargestCellCount = size_t(1) << 20;

}  // namespace

TTableElement::TTableElement(const TTableDescriptor& descriptor) : TManagerElement(nullptr, 6) {
    // Rows and columns below 1 count as 1. A 1000 by 2000 grid has 2,000,000 cells and is refused
    // outright; a 100 by 100 grid probes for 10,000 × 3000 = 30,000,000 bytes.
    size_t rows = size_t(std::max(1, descriptor.rows)), columns = size_t(std::max(1, descriptor.columns));
    // A grid past any memory is refused before it is probed for.
    if (rows * columns > kLargestCellCount || !CanAllocate(rows * columns * kBytesPerCell))
        throw kThrownTableTooLarge;
    auto* table = new TTable;
    AddChild(table);
    fLiveContent = 1;
    table->InitFromDescriptor(descriptor);
    StoreBounds(TRect(0, 0, 102 + 2 * fInset, 102 + 2 * fInset));
}

// The bounds' top-left is the table's grown by the inset, with a starting size of 102 plus both
// insets.
TTableElement::TTableElement(TTable* table) : TManagerElement(table, 6) {
    fLiveContent = 1;
    TRect b;
    table->GetBounds(b);
    b.Inset(TPoint(-fInset, -fInset));
    StoreBounds(TRect(b.left, b.top, b.left + 102 + 2 * fInset, b.top + 102 + 2 * fInset));
}

TTableElement::TTableElement(const TTableElement& source)
    : TManagerElement(source), fHoldsRows(source.fHoldsRows), fRemembered(source.fRemembered) {}

// The preferred width is the table's minimum width, raised to its width when that is a fixed pixel
// value, plus both insets; the height is a fixed 5002 plus both insets.
void TTableElement::GetPreferredSize(TPoint& size) {
    TTable* table = GetTable();
    int32_t width = table ? table->GetMinimumWidth() : 0;
    if (table && !table->IsWidthPercent() && table->GetWidth() > 0)
        width = std::max(width, table->GetWidth());
    size = TPoint(width + 2 * fInset, 5002 + 2 * fInset);
}

// Insets plus the table's minimum size, with the caption's height added when there is a caption;
// without a table only the insets.
void TTableElement::GetMinimumSize(TPoint& size) {
    TTable* table = GetTable();
    size = TPoint(2 * fInset, 2 * fInset);
    if (!table)
        return;
    size.x += table->GetMinimumWidth();
    size.y += table->GetMinimumHeight();
    if (table->GetCaption()) {
        TPoint caption;
        table->GetCaptionSize(caption);
        size.y += caption.y;
    }
}

void TTableElement::GetMaximumSize(TPoint& size) {
    size = TPoint(kLargestTableSize + 2 * fInset, kLargestTableSize + 2 * fInset);
}

// A height of -1 on entry asks for an unconstrained size, which then loses both insets, never
// below 0. The size starts from the manager's own maximum, not this element's 5000 cap, with 6
// less height when a drawing port exists.
void TTableElement::GetAvailableSize(TPoint& size) {
    int unconstrained = size.y == -1;
    TPoint maximum;
    TManagerElement::GetMaximumSize(maximum);
    size.x = maximum.x;
    if (TDrawingPort* port = GetDrawingPort()) {
        (void)port;
        size.y = maximum.y - 6;
    } else {
        size.y = maximum.y;
    }
    if (unconstrained) {
        size.x = std::max(0, size.x - 2 * fInset);
        size.y = std::max(0, size.y - 2 * fInset);
    }
}

void TTableElement::CalcSize(TPoint& size) {
    size.x -= 2 * fInset;
    size.y -= 2 * fInset;
    TManagerElement::CalcSize(size);
}

// Stores the new size as the table's attributes and then takes the element's size from the table's
// bounds plus insets, so the result may differ from the request. A percent width is recomputed
// against the manager's width, rounded and kept within 1 to 100: 1000 available, inset 4 and width
// 500 give 492 × 100 / 992 + 0.5 ≈ 50.1, so 50. Otherwise the width is stored in pixels.
void TTableElement::SetSize(const TPoint& size) {
    TTable* table = GetTable();
    if (!table)
        return;
    TAttributeBundle bundle(*table->GetAttributes());
    TPoint current;
    GetBoundsSize(current);
    if (size.x != current.x) {
        const TAttribute* width = bundle.GetAttribute(kAttrWIDTH);
        if (width && width->GetKind() == kPercentKind) {
            TPoint available;
            TManagerElement::GetMaximumSize(available);
            double percent = available.x - 2 * fInset > 0
                                 ? double(size.x - 2 * fInset) * 100 / double(available.x - 2 * fInset) + 0.5
                                 : 100;
            bundle.SetAttribute(kAttrWIDTH, kPercentKind, std::clamp<int32_t>(int32_t(percent), 1, 100));
        } else {
            bundle.SetAttribute(kAttrWIDTH, kIntegerKind, size.x - 2 * fInset - 2);
        }
    }
    // The height loses the insets, the caption and 2 more before it is stored and shared among the
    // rows.
    if (size.y != current.y) {
        TPoint caption;
        table->GetCaptionSize(caption);
        int32_t height = size.y - 2 * fInset - (table->GetCaption() ? caption.y : 0) - 2;
        bundle.SetAttribute(kAttrHEIGHT, kIntegerKind, height);
        table->DistributeHeight(TPoint(size.x, height));
    }
    table->SetAttributes(new TAttributeBundle(bundle));
    TRect b;
    table->GetBounds(b);
    TGraphicElement::SetSize(TPoint(b.GetWidth() + 2 * fInset, b.GetHeight() + 2 * fInset));
}

TCommandAction* TTableElement::MakeResizeAction(const TRect& newBounds) {
    return new TTableResizeAction(this, newBounds);
}

// The table attaches with updating on, and the size is brought up to date once afterwards.
void TTableElement::Attach() {
    TManagerElement::Attach();
    if (TTable* table = GetTable()) {
        table->SetUpdating(1);
        table->Attach();
        table->SetUpdating(0);
    }
    UpdateSize();
}

// Runs in the reverse order of Attach: the table before the manager.
void TTableElement::Detach() {
    if (TTable* table = GetTable())
        table->Detach();
    TManagerElement::Detach();
}

// An empty remembered range becomes the top-left cell's own range, or stays 0 to 0 without one;
// the result is kept for later calls.
void TTableElement::GetRememberedCells(TRangeSpecifier& range) {
    if (fRemembered.start == fRemembered.end) {
        TTable* table = GetTable();
        TTableCell* cell = table && table->Rows() && table->Columns() ? table->GetCell(0, 0) : nullptr;
        fRemembered = cell ? TRangeSpecifier(0, CellOffset(cell->GetRowSpan(), cell->GetColumnSpan()))
                           : TRangeSpecifier(0, 0);
    }
    range = fRemembered;
}

// When the start column is not left of the end column, the corners are reordered: (3,4) to (1,2)
// becomes (1,2) to (3,4). The region is flagged dirty.
void TTableElement::SelectCells(const TRangeSpecifier& range) {
    TRangeSpecifier r = range;
    if (OffsetColumn(r.start) >= OffsetColumn(r.end) && r.start != r.end) {
        int32_t top = std::min(OffsetRow(r.start), OffsetRow(r.end));
        int32_t bottom = std::max(OffsetRow(r.start), OffsetRow(r.end));
        int32_t left = std::min(OffsetColumn(r.start), OffsetColumn(r.end));
        int32_t right = std::max(OffsetColumn(r.start), OffsetColumn(r.end));
        r = TRangeSpecifier(CellOffset(top, left), CellOffset(bottom, right));
    }
    fSelection.start = r.start;
    fSelection.end = r.end;
    fRegionDirty = 1;
}

// Select all takes every cell and select cell text selects the whole text of the cell at the
// clamped start; both answer a TNullCommandAction. Typing answers null. Other commands go to the
// table, then to the manager when the table answers null.
TCommandAction* TTableElement::DoCommand(long command, const TRangeSpecifier& range, intptr_t argument) {
    TTable* table = GetTable();
    switch (command) {
    case kSelectAllCommand:
        if (table)
            SelectCells(TRangeSpecifier(0, CellOffset(table->Rows(), table->Columns())));
        if (GetContainer())
            MakeCurrent();
        return new TNullCommandAction;
    case kTypingCommand: return nullptr;
    case kSelectCellTextCommand: {
        TTableCell* cell = table && table->Rows() && table->Columns()
                               ? table->GetCell(std::min(OffsetRow(range.start), table->Rows() - 1),
                                                std::min(OffsetColumn(range.start), table->Columns() - 1))
                               : nullptr;
        if (cell && cell->GetContainer()) {
            cell->MakeCurrent();
            cell->SetSelection(TRangeSpecifier(0, cell->GetTextLength()));
        }
        return new TNullCommandAction;
    }
    default: break;
    }
    if (table) {
        TCommandAction* action = table->DoCommand(command, range, argument);
        if (action)
            return action;
    }
    return TManagerElement::DoCommand(command, range, argument);
}

// Outside edit mode under a root manager the status is left as given. The table's answer is used
// only when it enables the command or sets a mark other than -1.
void TTableElement::GetCommandStatus(long command, const TRangeSpecifier& range, TCommandStatus& status) {
    if (GetRootManager() && !IsEditMode())
        return;
    if (command == kAlwaysEnabledCommand) {
        status.enabled = 0;
        return;
    }
    if (command == kSelectCellCommand || command == kSelectCellTextCommand) {
        status.enabled = 1;
        return;
    }
    if (TTable* table = GetTable()) {
        TCommandStatus asked;
        table->GetCommandStatus(command, range, asked);
        if (asked.enabled || asked.mark != -1) {
            status = asked;
            return;
        }
    }
    TManagerElement::GetCommandStatus(command, range, status);
}

// Key 9 moves to the next cell, or the previous with shift; 28 and 29 move to the previous and
// next cells, 30 and 31 to the cell above and below, from the cell at the clamped selection start.
// Such a key is consumed whenever a table exists, even if no cell is found.
int TTableElement::KeyPress(int32_t key, int32_t modifiers) {
    TTable* table = GetTable();
    int32_t direction = 0;
    if (key == 9)
        direction = (modifiers & TModifierState::kShiftKey) ? kPreviousCell : kNextCell;
    else if (key >= 28 && key <= 31)
        direction = key == 28 ? kPreviousCell : key == 29 ? kNextCell : key == 30 ? kCellAbove : kCellBelow;
    if (direction && table) {
        TTableCell* cell = table->Rows() && table->Columns()
                               ? table->GetCell(std::min(OffsetRow(fSelection.start), table->Rows() - 1),
                                                std::min(OffsetColumn(fSelection.start), table->Columns() - 1))
                               : nullptr;
        if (cell)
            table->MoveToNeighbourCell(cell, direction, kCellSelection);
        return 1;
    }
    return TManagerElement::KeyPress(key, modifiers);
}

// Resizing.

TTableResizeAction::TTableResizeAction(TTableElement* element, const TRect& newBounds)
    : TResizeAction(element, newBounds), fElement(element) {}

TTableResizeAction::~TTableResizeAction() { Drop(); }

// Frees the saved bundles; Commit and the destructor call it, and Redo does before saving fresh
// ones.
void TTableResizeAction::Drop() {
    delete fTableBundle;
    fTableBundle = nullptr;
    for (TAttributeBundle* bundle : fCellBundles)
        delete bundle;
    fCellBundles.clear();
}

// Saves the table's bundle and a copy of the cell bundle for each grid slot, row by row, before
// resizing; a cell over several slots is saved once per slot.
void TTableResizeAction::Redo() {
    Drop();
    TTable* table = fElement->GetTable();
    fTableBundle = new TAttributeBundle(*table->GetAttributes());
    for (int32_t r = 0; r < table->Rows(); ++r)
        for (int32_t c = 0; c < table->Columns(); ++c)
            if (TTableCell* cell = table->GetCell(r, c))
                fCellBundles.push_back(new TAttributeBundle(*cell->GetAttributes()));
    TResizeAction::Redo();
}

// The saved bundles go back slot by slot in the same row-by-row order and now belong to the cells
// and the table, so the lists are cleared without freeing them.
void TTableResizeAction::Undo() {
    TResizeAction::Undo();
    TTable* table = fElement->GetTable();
    size_t next = 0;
    table->SetUpdating(1);
    for (int32_t r = 0; r < table->Rows(); ++r)
        for (int32_t c = 0; c < table->Columns(); ++c)
            if (TTableCell* cell = table->GetCell(r, c); cell && next < fCellBundles.size())
                cell->SetAttributes(fCellBundles[next++]);
    fCellBundles.clear();
    table->SetUpdating(0);
    table->SetAttributes(fTableBundle);
    fTableBundle = nullptr;
    fElement->UpdateSize();
}

void TTableResizeAction::Commit(int) { Drop(); }
