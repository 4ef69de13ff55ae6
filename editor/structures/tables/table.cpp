/*
 * Keeps a table as a row-major grid of slot codes over its child cells. A code up to
 * kLastCellIndex is a child's index, any other code means no cell, and a cell spanning several
 * slots has its index in each of them. In this code only SetCell adds or removes cell children,
 * and it renumbers the codes as indices shift; the grid row and column helpers change only the
 * slot array. Parsed cells pass through LayOutParsedCells, which settles their positions and
 * spans, and then TPrivateCell::PlaceInto. The caption and row bundles are owned by the table
 * beside its children.
 */
#include "editor/structures/tables/table.h"

#include <algorithm>

#include "editor/foundation/services/platform_probes.h"
#include "editor/model/fonts/script_system.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"
#include "editor/model/text/text.h"
#include "editor/structures/tables/table_cell.h"
#include "editor/structures/tables/table_element.h"

namespace {

// A cell is only made while this much memory is left, so a huge table fills what it can.
constexpr size_t kCellProbe = 256000;

// Any other code, kEmptySlot among them, is read as no cell.
bool IsCellCode(uint32_t code) { return code <= kLastCellIndex; }

}  // namespace

TPrivateCell::TPrivateCell(int32_t inRow, int32_t inColumn, TTableCellText* text)
    : row(inRow), column(inColumn), cell(new TTableCell(text)) {}

TPrivateCell::~TPrivateCell() { delete cell; }

// The cell leaves the holder first, so the holder's destructor cannot delete it once the table
// owns it. Spans are clipped to the grid, and each displaced cell is deleted. A cell whose clipped
// span covers no slot never joined the table and is deleted here.
void TPrivateCell::PlaceInto(TTable* table) {
    TTableCell* placed = cell;
    cell = nullptr;
    int32_t rows = std::min(placed->GetRowSpan(), table->Rows() - row);
    int32_t columns = std::min(placed->GetColumnSpan(), table->Columns() - column);
    for (int32_t r = row; r < row + rows; ++r)
        for (int32_t c = column; c < column + columns; ++c)
            delete table->SetCell(r, c, placed);
    if (placed->GetContainer() != table)
        delete placed;
}

// Settles each parsed cell's row, column and spans in reading order, growing lastRow and
// lastColumn to the grid the cells need. spans holds the multi-slot cells above, sorted by left
// edge.
void LayOutParsedCells(std::vector<TPrivateCell*>& cells, int32_t& lastRow, int32_t& lastColumn) {
    std::vector<TPrivateSpan> spans;
    // The rows the page wrote: a row span ends at the last of them, as a browser ends it.
    const int32_t writtenLastRow = lastRow;
    int32_t prevRow = 0, nextColumn = 0;
    for (TPrivateCell* p : cells) {
        TTableCellText* text = p->cell->GetText();
        // A span of 0 reaches to the last row or column seen so far, and is never less than 1.
        if (text->rowSpan == 0)
            text->rowSpan = std::max(1, lastRow - p->row + 1);
        if (text->columnSpan == 0)
            text->columnSpan = std::max(1, lastColumn - p->column + 1);
        // Only a cell at column 0 keeps its column, as the start of a row; any other cell follows
        // the previous one. No cell goes above the previous cell's row.
        if (p->column != 0)
            p->column = nextColumn;
        if (p->row < prevRow)
            p->row = prevRow;
        // Past the slots the spans above take: right while a column is left, else down.
        for (size_t i = 0; i < spans.size();) {
            const TPrivateSpan& s = spans[i];
            // A span that ends above this row can block no later cell, since rows never go back.
            if (s.bottom < p->row) {
                spans.erase(spans.begin() + long(i));
                continue;
            }
            // After COLSPAN=2 at (0, 0), the next cell's column 1 lies in the span 0..1 and moves
            // to 2. After ROWSPAN=2 at (0, 0), the next row's first cell moves to column 1 while a
            // column is left.
            if (s.left <= p->column && p->column <= s.right && p->row >= s.top) {
                if (s.right + 1 < lastColumn + 1)
                    p->column = s.right + 1;
                else
                    p->row = s.bottom + 1;
            }
            ++i;
        }
        // Row spans are cut so they end on the last row the page wrote: ROWSPAN=5 at row 8, with
        // row 9 written last, becomes 2.
        text->rowSpan = std::max(1, std::min(text->rowSpan, writtenLastRow - p->row + 1));
        lastColumn = std::max(lastColumn, p->column + text->columnSpan - 1);
        lastRow = std::max(lastRow, p->row + text->rowSpan - 1);
        // Only cells that cover more than one slot are kept. Each goes in before the first span
        // further right, so the list stays sorted by left edge.
        if (text->rowSpan > 1 || text->columnSpan > 1) {
            TPrivateSpan span{p->row, p->column, p->row + text->rowSpan - 1, p->column + text->columnSpan - 1};
            auto at = std::find_if(spans.begin(), spans.end(),
                                   [&](const TPrivateSpan& s) { return s.left > span.left; });
            spans.insert(at, span);
        }
        prevRow = p->row;
        nextColumn = p->column + 1;
    }
}

TTable::TTable() : fGridRect(0, 0, 0, 0), fExtraHTML(new TTableExtraHTML) {}

// Each row gets its own copy of the source's bundle, or an empty bundle where the source has none,
// so the two tables share no bundle. The caption is cloned and given this table as its container.
TTable::TTable(const TTable& source)
    : THTMLContainerElement(source), fCaptionSize(source.fCaptionSize), fGrid(source.fGrid),
      fRows(source.fRows), fColumns(source.fColumns), fColumnMinimums(source.fColumnMinimums),
      fColumnWidths(source.fColumnWidths), fRowMinimums(source.fRowMinimums), fRowHeights(source.fRowHeights),
      fRowBaselines(source.fRowBaselines), fHeight(source.fHeight), fWidth(source.fWidth),
      fWidthIsPercent(source.fWidthIsPercent), fHeightIsPercent(source.fHeightIsPercent),
      fBorder(source.fBorder), fCellSpacing(source.fCellSpacing), fCellPadding(source.fCellPadding),
      fGridRect(source.fGridRect), fMinimumWidth(source.fMinimumWidth), fMinimumHeight(source.fMinimumHeight),
      fFlags(source.fFlags), fExtraHTML(new TTableExtraHTML(*source.fExtraHTML)) {
    for (int32_t row = 0; row < fRows; ++row) {
        TAttributeBundle* bundle = size_t(row) < source.fRowAttributes.size() && source.fRowAttributes[size_t(row)]
                                       ? source.fRowAttributes[size_t(row)]
                                       : nullptr;
        fRowAttributes.push_back(bundle ? new TAttributeBundle(*bundle) : new TAttributeBundle);
    }
    if (source.fCaption) {
        fCaption = static_cast<TTableCaption*>(source.fCaption->Clone());
        fCaption->SetContainer(this);
    }
}

TTable::~TTable() {
    delete fCaption;
    for (TAttributeBundle* bundle : fRowAttributes)
        delete bundle;
}

// Row-major and bounds-checked: with 3 columns, (2, 1) is slot 7. Any index outside the grid
// throws kThrownTableIndex.
size_t TTable::Slot(int32_t row, int32_t column) const {
    if (row < 0 || column < 0 || row >= fRows || column >= fColumns)
        throw kThrownTableIndex;
    return size_t(row) * size_t(fColumns) + size_t(column);
}

uint32_t TTable::GetSlot(int32_t row, int32_t column) const { return fGrid[Slot(row, column)]; }

TTableCell* TTable::CellAtIndex(int32_t index) const {
    return index >= 0 && index < GetChildCount() ? static_cast<TTableCell*>(GetChild(index)) : nullptr;
}

TTableCell* TTable::GetCell(int32_t row, int32_t column) const {
    uint32_t code = GetSlot(row, column);
    return IsCellCode(code) ? CellAtIndex(int32_t(code)) : nullptr;
}

THTMLElement* TTable::GetCellText(int32_t row, int32_t column) {
    TTableCell* cell = GetCell(row, column);
    return cell ? cell->GetText() : nullptr;
}

THTMLElement* TTable::GetCaptionText() { return fCaption ? fCaption->GetText() : nullptr; }

// Null or foreign cells give -1. The one-entry cache is used only after checking that the child at
// that index is still this cell; otherwise the children are searched from the last one back, and
// the hit is cached.
int32_t TTable::GetCellIndex(const TTableCell* cell) const {
    if (!cell || cell->GetContainer() != this)
        return -1;
    if (cell == fLastCell && fLastIndex >= 0 && fLastIndex < GetChildCount() && GetChild(fLastIndex) == cell)
        return fLastIndex;
    for (int i = GetChildCount() - 1; i >= 0; --i)
        if (GetChild(i) == cell) {
            fLastCell = cell;
            fLastIndex = i;
            return i;
        }
    return -1;
}

// Children after index move down by one. Slots naming index become empty and larger codes drop by
// one, so removing 2 turns 2 into kEmptySlot and 5 into 4.
void TTable::RemoveCellIndex(uint32_t index) {
    for (uint32_t& code : fGrid) {
        if (code == index)
            code = kEmptySlot;
        else if (IsCellCode(code) && code > index)
            --code;
    }
}

// Returns the displaced cell, which has left the children but is not deleted; the caller owns it.
// A cell that is already a child keeps its index, so a spanning cell placed slot by slot stays a
// single child.
TTableCell* TTable::SetCell(int32_t row, int32_t column, TTableCell* cell) {
    size_t slot = Slot(row, column);
    TTableCell* old = IsCellCode(fGrid[slot]) ? CellAtIndex(int32_t(fGrid[slot])) : nullptr;
    if (old) {
        if (old->GetContainer() != this)
            throw kThrownTableIndex;
        int32_t index = int32_t(fGrid[slot]);
        // fUpdating is raised to 1 around the child change and then put back, which keeps an outer
        // caller's setting.
        int updating = fUpdating;
        fUpdating = 1;
        RemoveChild(old);
        fUpdating = updating;
        // Indices above the removed one shift, so the cache is dropped.
        fLastCell = nullptr;
        RemoveCellIndex(uint32_t(index));
    }
    if (cell) {
        int32_t index = GetCellIndex(cell);
        if (index < 0) {
            int updating = fUpdating;
            fUpdating = 1;
            AddChild(cell);
            fUpdating = updating;
            index = GetChildCount() - 1;
            fLastCell = cell;
            fLastIndex = index;
        }
        fGrid[slot] = uint32_t(index);
        cell->SetPadding(fCellPadding);
    } else {
        fGrid[slot] = kEmptySlot;
    }
    return old;
}

bool TTable::IsTopOfCell(int32_t row, int32_t column) const {
    return row == 0 || GetSlot(row - 1, column) != GetSlot(row, column);
}

bool TTable::IsLeftOfCell(int32_t row, int32_t column) const {
    return column == 0 || GetSlot(row, column - 1) != GetSlot(row, column);
}

// Walks up to the cell's top row n and compares against its span: a cell at row 2 with ROWSPAN=3
// is at its bottom at row 4, not at row 3. An empty slot counts as one row high.
bool TTable::IsBottomOfCell(int32_t row, int32_t column) const {
    if (row == fRows - 1)
        return true;
    int32_t n = row;
    while (n > 0 && !IsTopOfCell(n, column))
        --n;
    TTableCell* cell = GetCell(n, column);
    return row >= n + (cell ? cell->GetRowSpan() : 1) - 1;
}

bool TTable::IsRightOfCell(int32_t row, int32_t column) const {
    if (column == fColumns - 1)
        return true;
    int32_t n = column;
    while (n > 0 && !IsLeftOfCell(row, n))
        --n;
    TTableCell* cell = GetCell(row, n);
    return column >= n + (cell ? cell->GetColumnSpan() : 1) - 1;
}

// The scan is row-major, so the first slot found is the cell's top-left one.
bool TTable::FindCell(const TTableCell* cell, int32_t& row, int32_t& column) const {
    int32_t index = GetCellIndex(cell);
    if (index < 0)
        return false;
    for (size_t i = 0; i < fGrid.size(); ++i)
        if (fGrid[i] == uint32_t(index)) {
            row = int32_t(i / size_t(fColumns));
            column = int32_t(i % size_t(fColumns));
            return true;
        }
    return false;
}

// The range runs from the cell's top-left offset to the offset just past its spans. A cell not in
// the table gives (0, 0).
void TTable::GetCellRange(const TTableCell* cell, TRangeSpecifier& range) const {
    int32_t row = 0, column = 0;
    if (!FindCell(cell, row, column)) {
        range = TRangeSpecifier(0, 0);
        return;
    }
    range = TRangeSpecifier(CellOffset(row, column),
                            CellOffset(row + cell->GetRowSpan(), column + cell->GetColumnSpan()));
}

bool TTable::IsCellInRange(const TRangeSpecifier& range, const TTableCell* cell) const {
    int32_t row = 0, column = 0;
    if (!FindCell(cell, row, column))
        return false;
    // Both ends of the range become a row and a column that bound a box. The cell counts when its
    // top-left slot is inside the box and its origin plus span stays within it.
    int32_t top = std::min(OffsetRow(range.start), OffsetRow(range.end));
    int32_t bottom = std::max(OffsetRow(range.start), OffsetRow(range.end));
    int32_t left = std::min(OffsetColumn(range.start), OffsetColumn(range.end));
    int32_t right = std::max(OffsetColumn(range.start), OffsetColumn(range.end));
    return column >= left && column + cell->GetColumnSpan() <= right && row >= top &&
           row + cell->GetRowSpan() <= bottom;
}

int32_t TTable::GetCellOffset(const TTableCell* cell) const {
    int32_t row = 0, column = 0;
    // Gives the origin's row-major slot number, which is 0 both for a cell at (0, 0) and for one
    // that is not found.
    return FindCell(cell, row, column) ? row * fColumns + column : 0;
}

// A cell that starts above row and reaches past it gets span newRow + span − row. A cell over rows
// 1 to 3 (span 3), with row 2 and newRow 3, becomes span 4. r steps by the span to skip the cell's
// other slots.
void TTable::ShiftRowSpans(int32_t row, int32_t newRow) {
    for (int32_t c = 0; c < fColumns; ++c)
        for (int32_t r = 0; r < row && r < fRows;) {
            TTableCell* cell = GetCell(r, c);
            if (!cell) {
                ++r;
                continue;
            }
            int32_t span = cell->GetRowSpan();
            if (IsCellOrigin(r, c) && r + span > row)
                cell->SetRowSpan(newRow + span - row);
            r += std::max(1, span);
        }
}

void TTable::ShiftColumnSpans(int32_t column, int32_t newColumn) {
    for (int32_t r = 0; r < fRows; ++r)
        for (int32_t c = 0; c < column && c < fColumns;) {
            TTableCell* cell = GetCell(r, c);
            if (!cell) {
                ++c;
                continue;
            }
            int32_t span = cell->GetColumnSpan();
            if (IsCellOrigin(r, c) && c + span > column)
                cell->SetColumnSpan(newColumn + span - column);
            c += std::max(1, span);
        }
}

// The target slot takes the source slot's code. A cell extended down its own column from its left
// edge, or along its own row from its top edge, grows that span by one.
void TTable::ExtendCellTo(int32_t row, int32_t column, int32_t fromRow, int32_t fromColumn) {
    if (TTableCell* cell = GetCell(fromRow, fromColumn)) {
        if (column == fromColumn && IsLeftOfCell(fromRow, fromColumn))
            cell->SetRowSpan(cell->GetRowSpan() + 1);
        else if (row == fromRow && IsTopOfCell(fromRow, fromColumn))
            cell->SetColumnSpan(cell->GetColumnSpan() + 1);
    }
    SetSlot(row, column, GetSlot(fromRow, fromColumn));
}

void TTable::SetGridSize(int32_t rows, int32_t columns) {
    fRows = rows;
    fColumns = columns;
    fGrid.assign(size_t(rows) * size_t(columns), kEmptySlot);
}

// Only slots change here; row attributes and spans are changed by their own methods.
void TTable::InsertGridRow(int32_t row) {
    fGrid.insert(fGrid.begin() + long(row) * fColumns, size_t(fColumns), kEmptySlot);
    ++fRows;
}

void TTable::InsertGridColumn(int32_t column) {
    std::vector<uint32_t> grid;
    grid.reserve(size_t(fRows) * size_t(fColumns + 1));
    for (int32_t r = 0; r < fRows; ++r)
        for (int32_t c = 0; c <= fColumns; ++c)
            grid.push_back(c == column ? kEmptySlot : fGrid[size_t(r) * size_t(fColumns) + size_t(c - (c > column))]);
    fGrid.swap(grid);
    ++fColumns;
}

void TTable::RemoveGridRow(int32_t row) {
    fGrid.erase(fGrid.begin() + long(row) * fColumns, fGrid.begin() + long(row + 1) * fColumns);
    --fRows;
}

void TTable::RemoveGridColumn(int32_t column) {
    std::vector<uint32_t> grid;
    grid.reserve(size_t(fRows) * size_t(fColumns - 1));
    for (int32_t r = 0; r < fRows; ++r)
        for (int32_t c = 0; c < fColumns; ++c)
            if (c != column)
                grid.push_back(fGrid[size_t(r) * size_t(fColumns) + size_t(c)]);
    fGrid.swap(grid);
    --fColumns;
}

// The table takes ownership of bundle and deletes the bundle it replaces.
void TTable::SetRowAttributes(int32_t row, TAttributeBundle* bundle) {
    delete fRowAttributes[size_t(row)];
    fRowAttributes[size_t(row)] = bundle;
}

// Ownership passes to the caller, and the vector shrinks by one.
TAttributeBundle* TTable::TakeRowAttributes(int32_t row) {
    TAttributeBundle* bundle = fRowAttributes[size_t(row)];
    fRowAttributes.erase(fRowAttributes.begin() + row);
    return bundle;
}

void TTable::InsertRowAttributes(int32_t row, TAttributeBundle* bundle) {
    fRowAttributes.insert(fRowAttributes.begin() + row, bundle ? bundle : new TAttributeBundle);
}

void TTable::InitFromDescriptor(const TTableDescriptor& d, int withCells) {
    // A descriptor with 0 rows or 0 columns still gives one.
    int32_t rows = d.rows ? d.rows : 1, columns = d.columns ? d.columns : 1;
    SetGridSize(rows, columns);
    fCellSpacing = d.cellSpacing;
    fCellPadding = d.cellPadding;
    fBorder = d.border;
    fUpdating = 1;
    const bool doubleByte = IsDoubleByteScript() != 0;
    for (int32_t row = 0; row < rows; ++row) {
        // Later columns take the rounding. 100% over 3 columns gives 33, 33, 34. Width 300 with
        // border 1 and spacing 2 leaves 290 pixels, dealt as 96, 97, 97.
        int32_t pixels = d.width - 2 * d.border - (columns + 1) * d.cellSpacing;
        uint32_t percent = 100;
        for (int32_t i = 0; i < columns; ++i) {
            SetSlot(row, i, kEmptySlot);
            // Cells are made only when asked for and while kCellProbe bytes can be allocated;
            // otherwise the slot stays empty.
            if (!withCells || !CanAllocate(kCellProbe))
                continue;
            auto* cell = new TTableCell(doubleByte ? "" : "\xA0", 1, 1);
            cell->SetPadding(fCellPadding);
            if (d.cellWidthUnit == kTablePercentWidth) {
                uint32_t share = percent / uint32_t(columns - i);
                percent -= share;
                cell->SetSizeValue(kCellWidth, int32_t(share), 0);
                cell->SetSizeIsPercent(kCellWidth, 1);
            } else if (d.cellWidthUnit == kTablePixelWidth) {
                int32_t share = pixels / (columns - i);
                pixels -= share;
                cell->SetSizeValue(kCellWidth, share, 0);
                cell->SetSizeIsPercent(kCellWidth, 0);
            }
            SetCell(row, i, cell);
        }
    }
    while (int32_t(fRowAttributes.size()) < rows)
        fRowAttributes.push_back(new TAttributeBundle);
    // A table width goes into a bundle that holds the table's current attributes, so it is read
    // back by the same path as a parsed WIDTH.
    if (d.widthUnit != kTableNoWidth) {
        TAttributeBundle bundle;
        WriteAttributesToBundle(&bundle);
        bundle.SetAttribute(kAttrWIDTH, d.widthUnit == kTablePixelWidth ? kIntegerKind : kPercentKind, d.width);
        ReadAttributes(&bundle);
    }
    fUpdating = 0;
    UpdateSize();
}

// Each slot without a cell gets its own 1 by 1 filler cell, while memory allows.
void TTable::FillEmptySlots() {
    const bool doubleByte = IsDoubleByteScript() != 0;
    int updating = fUpdating;
    fUpdating = 1;
    for (int32_t row = 0; row < fRows; ++row)
        for (int32_t column = 0; column < fColumns; ++column)
            if (!IsCellCode(GetSlot(row, column)) && CanAllocate(kCellProbe))
                SetCell(row, column, new TTableCell(doubleByte ? "" : "\xA0", 1, 1));
    fUpdating = updating;
}

// The old caption is detached and deleted before the new one is attached. A null caption just
// removes the old one.
void TTable::SetCaption(TTableCaption* caption) {
    delete RemoveCaption();
    fCaption = caption;
    if (caption) {
        caption->SetContainer(this);
        caption->Attach();
    }
}

TTableCaption* TTable::RemoveCaption() {
    TTableCaption* caption = fCaption;
    if (caption) {
        caption->Detach();
        caption->SetContainer(nullptr);
    }
    fCaption = nullptr;
    return caption;
}

TTableElement* TTable::GetTableElement() const { return dynamic_cast<TTableElement*>(GetContainer()); }

// The caption is not a child, so it and the grid rectangle are moved here before the container
// base's MoveBy runs.
void TTable::MoveBy(const TPoint& offset) {
    if (fCaption)
        fCaption->MoveBy(offset);
    fGridRect.Offset(offset);
    THTMLContainerElement::MoveBy(offset);
}

void TTable::Reformat(int showInvisible) {
    THTMLContainerElement::Reformat(showInvisible);
    if (fCaption)
        fCaption->Reformat(showInvisible);
}

// The caption is attached along with each child cell, because it is not one of the children.
void TTable::Attach() {
    if (fCaption)
        fCaption->Attach();
    for (int32_t i = 0; i < GetChildCount(); ++i)
        GetChild(i)->Attach();
}

void TTable::Detach() {
    if (fCaption)
        fCaption->Detach();
    for (int32_t i = 0; i < GetChildCount(); ++i)
        GetChild(i)->Detach();
}

// Tables match only when their row and column counts are equal. Cells are compared once, at their
// origin slot, wherever both tables hold a cell.
int TTable::Matches(THTMLElement* other, int32_t options) {
    auto* table = dynamic_cast<TTable*>(other);
    if (!table || table->fRows != fRows || table->fColumns != fColumns)
        return 0;
    for (int32_t r = 0; r < fRows; ++r)
        for (int32_t c = 0; c < fColumns; ++c) {
            TTableCell* mine = GetCell(r, c);
            TTableCell* theirs = table->GetCell(r, c);
            if (mine && theirs && IsCellOrigin(r, c) && !mine->Matches(theirs, options))
                return 0;
        }
    return 1;
}

// The results from the caption and from every child are ORed together.
int32_t TTable::ReplaceURL(const TURLHandle& url, int32_t mode, TCommandProcessor* processor, int32_t flags) {
    int32_t replaced = fCaption ? fCaption->ReplaceURL(url, mode, processor, flags) : 0;
    for (int32_t i = 0; i < GetChildCount(); ++i)
        replaced |= GetChild(i)->ReplaceURL(url, mode, processor, flags);
    return replaced;
}

// Ignores its arguments and writes the whole grid. A tab goes before each further cell in a row
// and a newline before the first cell of each later row, so 2 by 2 cells a, b, c, d give
// "a\tb\nc\td". Empty slots add nothing.
unsigned short* TTable::GetPlainText(int32_t, int32_t) {
    std::vector<unsigned short> out;
    for (int32_t r = 0; r < fRows; ++r) {
        bool rowStarted = false;
        for (int32_t c = 0; c < fColumns; ++c) {
            TTableCell* cell = GetCell(r, c);
            if (!cell)
                continue;
            if (!out.empty())
                out.push_back(rowStarted ? 9 : 10);
            rowStarted = true;
            TText* text = cell->GetText()->GetText();
            for (long i = 0; i < long(cell->GetTextLength()); ++i)
                out.push_back(text->GetChar(i));
        }
    }
    // The array is allocated with new[] and zero-terminated, so the caller frees it with delete[].
    auto* result = new unsigned short[out.size() + 1];
    std::copy(out.begin(), out.end(), result);
    result[out.size()] = 0;
    return result;
}
