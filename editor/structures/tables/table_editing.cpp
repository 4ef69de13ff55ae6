// The operations that change the shape of the grid: copies, cuts, pastes and replacements of
// rectangles of cells, joining and splitting cells, deleting rows and columns, widening a range
// to whole rows or columns, and the table's answers to the table commands.

#include <algorithm>
#include <map>

#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"
#include "editor/model/text/structure_text.h"
#include "editor/structures/tables/table.h"
#include "editor/structures/tables/table_actions.h"
#include "editor/structures/tables/table_cell.h"
#include "editor/structures/tables/table_commands.h"
#include "editor/structures/tables/table_element.h"

namespace {

// Rows r0 up to r1 and columns c0 up to c1 of a cell range; a range from offset (1,2) to (3,5)
// covers rows 1 and 2 and columns 2 to 4.
struct TEditRect {
    int32_t r0, c0, r1, c1;  // end exclusive
};

// No ordering is applied: an end above or left of the start gives r1 < r0 or c1 < c0, which the
// callers refuse.
TEditRect EditRectOf(const TRangeSpecifier& range) {
    return {OffsetRow(range.start), OffsetColumn(range.start), OffsetRow(range.end), OffsetColumn(range.end)};
}

// Whitespace when joining cell texts: the space and the codes 8 through 13.
bool EditIsWhite(unsigned short c) { return c == 32 || (c >= 8 && c <= 13); }

// The TTable a manager element holds, or null when the element is no manager or its subtree is not
// a table.
TTable* TableOfElement(THTMLElement* element) {
    auto* manager = dynamic_cast<TManagerElement*>(element);
    return manager ? dynamic_cast<TTable*>(manager->GetSubTree()) : nullptr;
}

}  // namespace

// Copied columns of a fixed-pixel table get a width summed from their own columns; a percent
// width, no width, or a range over every column keeps the table's width. With spacing 2, border 1
// and columns of 50 and 60, the sum is 2 + 2 + 1 + (50 + 2) + (60 + 2) = 119.
int32_t TTable::FragmentWidth(const TRangeSpecifier& range) const {
    TEditRect r = EditRectOf(range);
    if (fWidthIsPercent || fWidth <= 0 || (r.c0 == 0 && r.c1 >= fColumns))
        return fWidth;
    int32_t width = fCellSpacing + 2 * fBorder + 1;
    for (int32_t c = r.c0; c < r.c1; ++c)
        width += GetColumnWidth(c) + fCellSpacing;
    return width;
}

// Gives a fragment cut from this table the same border, spacing, padding, percent flags and flags,
// plus the width FragmentWidth derives; the fragment was filled with fUpdating at 1, which is
// cleared before its size is recomputed.
void TTable::FinishFragment(TTable* fragment, const TRangeSpecifier& range) {
    fragment->fBorder = fBorder;
    fragment->fCellSpacing = fCellSpacing;
    fragment->fCellPadding = fCellPadding;
    fragment->fWidthIsPercent = fWidthIsPercent;
    fragment->fHeightIsPercent = fHeightIsPercent;
    fragment->fFlags = fFlags;
    fragment->fWidth = FragmentWidth(range);
    fragment->fUpdating = 0;
    fragment->UpdateSize();
}

// Copies the cells inside the range into a new table element the caller owns, leaving this table
// untouched; null when the rectangle is inverted or reaches past the grid.
THTMLElement* TTable::CopyRange(const TRangeSpecifier& range) {
    TEditRect r = EditRectOf(range);
    if (r.r1 < r.r0 || r.c1 < r.c0 || fRows < r.r1 || fColumns < r.c1 || int64_t(fRows) * fColumns < int64_t(r.r1) * r.c1)
        return nullptr;
    auto* fragment = new TTable;
    fragment->SetGridSize(r.r1 - r.r0, r.c1 - r.c0);
    fragment->fUpdating = 1;
    for (int32_t row = r.r0; row < r.r1; ++row) {
        fragment->fRowAttributes.push_back(new TAttributeBundle(*fRowAttributes[size_t(row)]));
        for (int32_t column = r.c0; column < r.c1; ++column) {
            TTableCell* source = GetCell(row, column);
            if (!source)
                continue;
            int32_t fr = row - r.r0, fc = column - r.c0;
            TTableCell* cell;
            // A cell over several slots is cloned once, at the first slot the rectangle holds, and
            // later slots reuse that clone from above or from the left, so its span survives
            // clipped to the rectangle: a cell over rows 2 to 4 copied from row 3 becomes one
            // two-row cell.
            if (fr > 0 && GetCell(row - 1, column) == source)
                cell = fragment->GetCell(fr - 1, fc);
            else if (fc > 0 && GetCell(row, column - 1) == source)
                cell = fragment->GetCell(fr, fc - 1);
            else
                cell = static_cast<TTableCell*>(source->Clone());
            delete fragment->SetCell(fr, fc, cell);
        }
    }
    FinishFragment(fragment, range);
    return new TTableElement(fragment);
}

// Removes the range's cells and answers the length of the element they formed, or 0 when nothing
// was removed.
int32_t TTable::DeleteRange(TRangeSpecifier& range) {
    TTableElement* fragment = DeleteRangeElement(range);
    int32_t length = fragment ? fragment->GetLength() : 0;
    delete fragment;
    return length;
}

// Moves the cells lying wholly inside the range into a new fragment element and leaves empty cells
// of the same shape in their places, so the grid keeps its size. A cell cut by the range's edge
// stays here and the fragment records only its edges. Null for an empty or inverted range or one
// past the grid.
TTableElement* TTable::DeleteRangeElement(const TRangeSpecifier& range) {
    TEditRect r = EditRectOf(range);
    if (range.start == range.end || r.r1 <= r.r0 || r.c1 <= r.c0 || fRows < r.r1 || fColumns < r.c1)
        return nullptr;
    auto* fragment = new TTable;
    fragment->SetGridSize(r.r1 - r.r0, r.c1 - r.c0);
    fragment->fUpdating = 1;
    // The caller's updating state is restored at the end, so a call made while updating does not
    // end it.
    int updating = fUpdating;
    fUpdating = 1;
    // The cells moved so far, by the index their empty stand-ins keep here.
    std::map<uint32_t, TTableCell*> moved;
    for (int32_t row = r.r0; row < r.r1; ++row) {
        fragment->fRowAttributes.push_back(new TAttributeBundle(*fRowAttributes[size_t(row)]));
        for (int32_t column = r.c0; column < r.c1; ++column) {
            uint32_t code = GetSlot(row, column);
            TTableCell* cell = GetCell(row, column);
            int32_t fr = row - r.r0, fc = column - r.c0;
            if (!cell) {
                // A slot without a cell keeps its code only when it is above the cell indices;
                // otherwise it becomes empty.
                fragment->SetSlot(fr, fc, code > kLastCellIndex ? code : kEmptySlot);
                continue;
            }
            if (IsCellOrigin(row, column) && row + cell->GetRowSpan() <= r.r1 && column + cell->GetColumnSpan() <= r.c1) {
                // The cell moves; an empty one of its shape keeps its place and index here.
                auto* empty = new TTableCell("", cell->GetRowSpan(), cell->GetColumnSpan());
                empty->SetPadding(fCellPadding);
                // Later children keep their indices this way, so the slot codes elsewhere in the
                // grid still name the right cells; fLastCell is cleared as it may point at the
                // departing cell.
                InsertChildBefore(empty, cell);
                RemoveChild(cell);
                fLastCell = nullptr;
                moved[code] = cell;
                delete fragment->SetCell(fr, fc, cell);
            } else if (moved.count(code)) {
                delete fragment->SetCell(fr, fc, moved[code]);
            } else {
                // The cell crosses the range's edge: walking up and left to its edges tells
                // whether this slot lies on them, kept as bit 1 for the left edge and bit 2 for
                // the top in an empty marker, which InsertRows and InsertColumns read to choose
                // the neighbour an empty slot joins.
                int32_t originRow = row, originColumn = column;
                while (originRow > 0 && !IsTopOfCell(originRow, column))
                    --originRow;
                while (originColumn > 0 && !IsLeftOfCell(row, originColumn))
                    --originColumn;
                uint32_t mark = kEmptySlot | (column == originColumn ? 1u : 0u) | (row == originRow ? 2u : 0u);
                fragment->SetSlot(row - r.r0, column - r.c0, mark);
            }
        }
    }
    fUpdating = updating;
    FinishFragment(fragment, range);
    UpdateSize();
    return new TTableElement(fragment);
}

// Pastes a fragment's rows or columns at the range's end, which must lie in column 0 or row 0,
// consumes the element and answers the offset past the inserted block. A fragment as wide as the
// table but of another height goes in as rows, one as tall but of another width as columns,
// otherwise HoldsRows decides; a 2 by 4 fragment into a 3 by 4 table must go in column 0. Other
// cases throw kThrownTableIndex.
int32_t TTable::InsertElement(THTMLElement* element, const TRangeSpecifier& range) {
    auto* tableElement = dynamic_cast<TTableElement*>(element);
    TTable* source = TableOfElement(element);
    if (!tableElement || !source)
        throw kThrownTableIndex;
    int32_t r0 = OffsetRow(range.end), c0 = OffsetColumn(range.end);
    if (r0 != 0 && c0 != 0)
        throw kThrownTableIndex;
    bool rows = tableElement->HoldsRows() != 0;
    if (source->fColumns != fColumns) {
        rows = false;
        if (r0 != 0)
            throw kThrownTableIndex;
    } else if (source->fRows != fRows) {
        rows = true;
        if (c0 != 0)
            throw kThrownTableIndex;
    }
    fUpdating = 1;
    source->fUpdating = 1;
    int32_t result = rows ? InsertRows(source, r0) : InsertColumns(source, c0);
    // The cells that moved here left the fragment as they came; the rest go with it.
    delete element;
    Invalidate();
    fUpdating = 0;
    UpdateSize();
    return result;
}

namespace {

// The fragment's cells by slot, taken before any moves here: a moved cell leaves the fragment's
// child array, which shifts the indices its slots hold.
std::vector<TTableCell*> SnapshotCells(const TTable* source) {
    std::vector<TTableCell*> cells;
    cells.reserve(size_t(source->Rows()) * size_t(source->Columns()));
    for (int32_t r = 0; r < source->Rows(); ++r)
        for (int32_t c = 0; c < source->Columns(); ++c)
            cells.push_back(source->GetCell(r, c));
    return cells;
}

}  // namespace

// Inserts each fragment row as a new grid row from row0 down, placing fragment cells where the new
// row starts fresh and joining slots to neighbouring cells where it does not.
int32_t TTable::InsertRows(TTable* source, int32_t row0) {
    const std::vector<TTableCell*> cells = SnapshotCells(source);
    for (int32_t k = 0; k < source->fRows; ++k) {
        int32_t i = row0 + k;
        InsertGridRow(i);
        for (int32_t j = 0; j < fColumns; ++j) {
            TTableCell* s = j < source->fColumns ? cells[size_t(k) * size_t(source->fColumns) + size_t(j)] : nullptr;
            uint32_t code = j < source->fColumns ? source->GetSlot(k, j) : kEmptySlot;
            // A new top row has no cell above: a fragment cell goes in with this table's padding,
            // and an empty slot joins the cell below when there is one.
            if (i == 0) {
                if (s) {
                    s->SetPadding(fCellPadding);
                    delete SetCell(0, j, s);
                } else if (fRows > 1) {
                    ExtendCellTo(0, j, 1, j);
                }
                continue;
            }
            // An empty fragment slot joins the cell below only when the row above ends a cell
            // here, the fragment marked it as the top of a cut cell (bit 2) and a row follows;
            // otherwise it joins the cell above.
            if (!s) {
                if (IsBottomOfCell(i - 1, j) && (code & 2) && i + 1 < fRows)
                    ExtendCellTo(i, j, i + 1, j);
                else
                    ExtendCellTo(i, j, i - 1, j);
            } else if (IsBottomOfCell(i - 1, j)) {
                s->SetPadding(fCellPadding);
                delete SetCell(i, j, s);
            } else {
                // Inside a cell that goes on below: the new row becomes part of it.
                if (!(s->GetContainer() == this))
                    ExtendCellTo(i, j, i - 1, j);
                else
                    SetSlot(i, j, GetSlot(i - 1, j));
            }
        }
        // The fragment's row bundle, or null when it has none, goes to the new row; clearing the
        // fragment's entry leaves the bundle held only here.
        InsertRowAttributes(i, k < int32_t(source->fRowAttributes.size()) ? source->fRowAttributes[size_t(k)] : nullptr);
        if (k < int32_t(source->fRowAttributes.size()))
            source->fRowAttributes[size_t(k)] = nullptr;
    }
    // The offset just past the block: row0 3 with a two-row fragment in a 4-column table gives
    // CellOffset(5, 4).
    return CellOffset(row0 + source->fRows, fColumns);
}

// Inserts fragment columns as InsertRows inserts rows, with bit 1 (the left edge of a cut cell)
// deciding whether an empty slot joins the cell to its right; no column attributes move.
int32_t TTable::InsertColumns(TTable* source, int32_t column0) {
    const std::vector<TTableCell*> cells = SnapshotCells(source);
    for (int32_t k = 0; k < source->fColumns; ++k) {
        int32_t j = column0 + k;
        InsertGridColumn(j);
        for (int32_t i = 0; i < fRows; ++i) {
            TTableCell* s = i < source->fRows ? cells[size_t(i) * size_t(source->fColumns) + size_t(k)] : nullptr;
            uint32_t code = i < source->fRows ? source->GetSlot(i, k) : kEmptySlot;
            if (j == 0) {
                if (s) {
                    s->SetPadding(fCellPadding);
                    delete SetCell(i, 0, s);
                } else if (fColumns > 1) {
                    ExtendCellTo(i, 0, i, 1);
                }
                continue;
            }
            if (!s) {
                if (IsRightOfCell(i, j - 1) && (code & 1) && j + 1 < fColumns)
                    ExtendCellTo(i, j, i, j + 1);
                else
                    ExtendCellTo(i, j, i, j - 1);
            } else if (IsRightOfCell(i, j - 1)) {
                s->SetPadding(fCellPadding);
                delete SetCell(i, j, s);
            } else {
                if (!(s->GetContainer() == this))
                    ExtendCellTo(i, j, i, j - 1);
                else
                    SetSlot(i, j, GetSlot(i, j - 1));
            }
        }
    }
    return CellOffset(fRows, column0 + source->fColumns);
}

// Frees whatever the range held and answers the range end, which an empty range moves to just past
// the pasted block.
int32_t TTable::ReplaceRange(THTMLElement* element, TRangeSpecifier& range) {
    TTableElement* removed = ReplaceRangeElement(element, range);
    delete removed;
    return range.end;
}

// Puts the fragment's cells over the range and answers the removed cells as a fragment element; a
// null element only deletes. An empty range pastes at that point, with nothing removed since
// DeleteRangeElement answers null for it. Otherwise the fragment must match the rectangle exactly,
// e.g. 2 by 3 over rows 1–2 and columns 0–2, or kThrownWrongShape is thrown.
TTableElement* TTable::ReplaceRangeElement(THTMLElement* element, TRangeSpecifier& range) {
    if (!element)
        return DeleteRangeElement(range);
    if (range.start == range.end) {
        TTableElement* removed = DeleteRangeElement(range);
        range.end = InsertElement(element, range);
        return removed;
    }
    TTable* source = TableOfElement(element);
    TEditRect r = EditRectOf(range);
    if (!source || fRows < r.r1 || fColumns < r.c1)
        return nullptr;
    if (r.r1 != r.r0 + source->fRows || r.c1 != r.c0 + source->fColumns)
        throw kThrownWrongShape;
    TTableElement* removed = DeleteRangeElement(range);
    const std::vector<TTableCell*> cells = SnapshotCells(source);
    fUpdating = 1;
    source->fUpdating = 1;
    for (int32_t k = 0; k < source->fRows; ++k) {
        if (k < int32_t(source->fRowAttributes.size()) && source->fRowAttributes[size_t(k)]) {
            SetRowAttributes(r.r0 + k, source->fRowAttributes[size_t(k)]);
            source->fRowAttributes[size_t(k)] = nullptr;
        }
        for (int32_t j = 0; j < source->fColumns; ++j) {
            delete SetCell(r.r0 + k, r.c0 + j, cells[size_t(k) * size_t(source->fColumns) + size_t(j)]);
        }
    }
    delete element;
    fUpdating = 0;
    UpdateSize();
    return removed;
}

// Before a join, carries width settings of single-column cells in rows r0 to r1 to cells of the
// same column outside them. e is the smallest percent inside and d the largest pixel width of
// inside cells at 100 percent; g, f are the smallest outside percent and its row, lPixels, l the
// largest outside pixel width at 100 percent and its row. Inside cells at 30 and 50 with outside
// cells at 60 and 100 give the 60 cell 30.
void TTable::MoveWidthsOutOfRange(int32_t r0, int32_t r1, int32_t c0, int32_t c1) {
    for (int32_t c = c0; c < c1; ++c) {
        int32_t e = 100, d = 0;
        int32_t f = -1, g = 1000, l = -1, lPixels = 0;
        for (int32_t r = 0; r < fRows; ++r) {
            TTableCell* cell = GetCell(r, c);
            if (!cell || !IsCellOrigin(r, c) || cell->GetColumnSpan() != 1)
                continue;
            bool inside = r >= r0 && r < r1;
            int32_t percent = cell->GetPercentWidth(), pixels = cell->GetPixelWidth();
            if (inside) {
                e = std::min(e, percent);
                if (percent == 100)
                    d = std::max(d, pixels);
            } else {
                if (percent < g) {
                    g = percent;
                    f = r;
                }
                if (percent == 100 && pixels > 0 && pixels > lPixels) {
                    lPixels = pixels;
                    l = r;
                }
            }
        }
        if (f >= 0 && e < g) {
            GetCell(f, c)->SetSizeValue(kCellWidth, e, 0);
        } else if (g == 100 && lPixels < d) {
            if (l >= 0) {
                GetCell(l, c)->SetSizeValue(kCellWidth, d, 0);
            } else if (f >= 0) {
                GetCell(f, c)->SetSizeValue(kCellWidth, d, 0);
                GetCell(f, c)->SetSizeIsPercent(kCellWidth, 0);
            }
        }
    }
}

// Merges the origin cells of the rectangle into one new cell spanning it, with their texts in
// row-major order, and answers it; null for an empty rectangle or one past the grid. The source
// texts are emptied as they move and the new cell fills every slot.
TTableCell* TTable::JoinCells(const TRangeSpecifier& range) {
    TEditRect r = EditRectOf(range);
    if (r.r1 <= r.r0 || r.c1 <= r.c0 || r.r1 > fRows || r.c1 > fColumns)
        return nullptr;
    MoveWidthsOutOfRange(r.r0, r.r1, r.c0, r.c1);
    auto* joined = new TStructureText(3);
    joined->EnsureTerminator();
    bool appended = false;
    for (int32_t row = r.r0; row < r.r1; ++row)
        for (int32_t column = r.c0; column < r.c1; ++column) {
            TTableCell* cell = GetCell(row, column);
            if (!cell || !IsCellOrigin(row, column))
                continue;
            TText* text = cell->GetText()->GetText();
            long length = cell->GetTextLength();
            // Empty cells add nothing, and a cell holding only a non-breaking space (0xA0) adds
            // nothing once some text is there.
            if (length == 0 || (length == 1 && text->GetChar(0) == 0xA0 && appended))
                continue;
            long end = joined->GetLength() - 1;
            // A space is added only when neither side of the join is whitespace: "Price" then
            // "Total" give "Price Total", while "Price " then "Total" get no second space.
            if (appended && end > 0 && !EditIsWhite(joined->GetChar(end - 1)) && !EditIsWhite(text->GetChar(0))) {
                joined->ReplaceFromText(end, end, text, 0, 0);
                unsigned short space = ' ';
                joined->Replace(end, end, &space, 1);
                ++end;
            }
            // The characters move with their styles and embedded elements.
            joined->ReplaceFromText(end, end, text, 0, length);
            text->DeleteRange(0, length);
            appended = true;
        }
    auto* text = new TTableCellText(joined, r.r1 - r.r0, r.c1 - r.c0);
    auto* cell = new TTableCell(text);
    cell->SetPadding(fCellPadding);
    fUpdating = 1;
    for (int32_t row = r.r0; row < r.r1; ++row)
        for (int32_t column = r.c0; column < r.c1; ++column)
            delete SetCell(row, column, cell);
    fUpdating = 0;
    UpdateSize();
    return cell;
}

// Splits a cell into two cells over its own area and answers the removed fragment holding the
// original. Text before position goes to the first cell, the rest to the second; intoColumns gives
// the first the leftmost column, otherwise the top row. A 2 by 3 cell "HelloWorld" split at 5 into
// columns gives "Hello" 2 by 1 and "World" 2 by 2. The split span must exceed 1, as
// GetCommandStatus requires.
TTableElement* TTable::SplitCell(TTableCell* cell, int32_t position, int intoColumns) {
    TRangeSpecifier range;
    GetCellRange(cell, range);
    int32_t rows = cell->GetRowSpan(), columns = cell->GetColumnSpan();
    auto* fragment = new TTable;
    TTableDescriptor descriptor(rows, columns);
    descriptor.widthUnit = kTableNoWidth;
    descriptor.cellWidthUnit = kTableNoWidth;
    fragment->InitFromDescriptor(descriptor);
    int32_t length = cell->GetTextLength();
    // Clamping means -5 splits at 0 and a value past the end leaves the second cell empty.
    position = std::clamp(position, 0, length);
    // Clones keep the embedded elements of their halves; the cell itself goes to the caller.
    auto* first = static_cast<TTableCellText*>(cell->GetText()->Clone());
    auto* second = static_cast<TTableCellText*>(cell->GetText()->Clone());
    TRangeSpecifier tail(position, length), head(0, position);
    if (position < length)
        first->TEmbeddedTextElement::DeleteRange(tail);
    if (position > 0)
        second->TEmbeddedTextElement::DeleteRange(head);
    for (TTableCellText* t : {first, second}) {
        t->width = t->height = -1;
        t->widthIsPercent = 1;
        t->heightIsPercent = 0;
    }
    fragment->fUpdating = 1;
    if (intoColumns) {
        first->rowSpan = rows, first->columnSpan = 1;
        second->rowSpan = rows, second->columnSpan = columns - 1;
    } else {
        first->rowSpan = 1, first->columnSpan = columns;
        second->rowSpan = rows - 1, second->columnSpan = columns;
    }
    auto* a = new TTableCell(first);
    auto* b = new TTableCell(second);
    for (int32_t row = 0; row < rows; ++row)
        for (int32_t column = 0; column < columns; ++column) {
            bool inFirst = intoColumns ? column == 0 : row == 0;
            delete fragment->SetCell(row, column, inFirst ? a : b);
        }
    fragment->fUpdating = 0;
    return ReplaceRangeElement(new TTableElement(fragment), range);
}

// A cell starting in the row that spans one row is deleted and a taller one loses a row; the row's
// attributes are freed. An index outside the grid does nothing.
void TTable::DeleteRow(int32_t row) {
    if (row < 0 || row >= fRows)
        return;
    fUpdating = 1;
    ShiftRowSpans(row, row - 1);
    for (int32_t c = 0; c < fColumns; ++c) {
        TTableCell* cell = GetCell(row, c);
        if (!cell || !IsCellOrigin(row, c))
            continue;
        if (cell->GetRowSpan() <= 1)
            delete SetCell(row, c, nullptr);
        else
            cell->SetRowSpan(cell->GetRowSpan() - 1);
    }
    RemoveGridRow(row);
    delete TakeRowAttributes(row);
    fUpdating = 0;
    UpdateSize();
}

void TTable::DeleteColumn(int32_t column) {
    if (column < 0 || column >= fColumns)
        return;
    fUpdating = 1;
    ShiftColumnSpans(column, column - 1);
    for (int32_t r = 0; r < fRows; ++r) {
        TTableCell* cell = GetCell(r, column);
        if (!cell || !IsCellOrigin(r, column))
            continue;
        if (cell->GetColumnSpan() <= 1)
            delete SetCell(r, column, nullptr);
        else
            cell->SetColumnSpan(cell->GetColumnSpan() - 1);
    }
    RemoveGridColumn(column);
    fUpdating = 0;
    UpdateSize();
}

// Widens the range to whole columns: the start becomes the origin column of the top cell there and
// the end its right edge. If every lower cell in that column starts and ends at the same columns,
// all rows are covered, otherwise only the top row. A top cell over columns 1 to 2 with matching
// cells below gives (0,1) to (5,3) in a 5-row table. An empty grid leaves the range unchanged.
void TTable::GetColumnSelection(TRangeSpecifier& range) {
    int32_t c = std::min(OffsetColumn(range.start), std::max(0, fColumns - 1));
    int32_t a = OffsetColumn(range.end);
    if (fRows == 0 || fColumns == 0)
        return;
    if (TTableCell* cell = GetCell(0, c)) {
        int32_t row = 0, column = 0;
        FindCell(cell, row, column);
        c = column;
        a = c + cell->GetColumnSpan();
    }
    for (int32_t r = 1; r < fRows; ++r) {
        TTableCell* cell = GetCell(r, c);
        if (!cell)
            continue;
        int32_t row = 0, column = 0;
        FindCell(cell, row, column);
        if (column != c || column + cell->GetColumnSpan() != a) {
            range = TRangeSpecifier(CellOffset(0, c), CellOffset(1, a));
            return;
        }
    }
    range = TRangeSpecifier(CellOffset(0, c), CellOffset(fRows, a));
}

// Widens to whole rows the same way, from the cell in column 0 of the start row and checking each
// later column of that row; on a mismatch only column 0 is covered.
void TTable::GetRowSelection(TRangeSpecifier& range) {
    int32_t r = std::min(OffsetRow(range.start), std::max(0, fRows - 1));
    int32_t bottom = OffsetRow(range.end);
    if (fRows == 0 || fColumns == 0)
        return;
    if (TTableCell* cell = GetCell(r, 0)) {
        int32_t row = 0, column = 0;
        FindCell(cell, row, column);
        r = row;
        bottom = r + cell->GetRowSpan();
    }
    for (int32_t c = 1; c < fColumns; ++c) {
        TTableCell* cell = GetCell(r, c);
        if (!cell)
            continue;
        int32_t row = 0, column = 0;
        FindCell(cell, row, column);
        if (row != r || row + cell->GetRowSpan() != bottom) {
            range = TRangeSpecifier(CellOffset(r, 0), CellOffset(bottom, 1));
            return;
        }
    }
    range = TRangeSpecifier(CellOffset(r, 0), CellOffset(bottom, fColumns));
}

// Turns a table command into an undoable action, or null for commands the table does not handle so
// the element can pass them on.
TCommandAction* TTable::DoCommand(long command, const TRangeSpecifier& range, intptr_t argument) {
    switch (command) {
    case kCellTypeCommand:
        return new TChangeCellTypeAction(this, int32_t(argument));
    case kRemoveCellAttributesCommand:
        // The bundle passed in argument is copied, so the caller keeps its own; the remove command
        // passes 1 and the set command 0.
        return new TChangeCellAttributeAction(
            this, argument ? new TAttributeBundle(*reinterpret_cast<TAttributeBundle*>(argument)) : nullptr, 1);
    case kCellColourCommand: {
        auto* bundle = new TAttributeBundle;
        if (argument) {
            // argument points at a TRGBColor; each component's low byte becomes two hex digits, so
            // red 0x12FF, green 0, blue 0x80 give "#ff0080", which with its terminator fills the 8
            // bytes. A null argument builds a value-less background attribute and passes 1 as the
            // remove command does.
            const auto* colour = reinterpret_cast<const TRGBColor*>(argument);
            char text[8];
            snprintf(text, sizeof text, "#%02x%02x%02x", colour->red & 0xFF, colour->green & 0xFF, colour->blue & 0xFF);
            bundle->SetText(kAttrBGCOLOR, text, kCopyText);
        } else {
            bundle->SetAttribute(kAttrBGCOLOR, kNoValueKind, 0);
        }
        return new TChangeCellAttributeAction(this, bundle, argument ? 0 : 1);
    }
    case kCellAttributesCommand:
        return new TChangeCellAttributeAction(
            this, argument ? new TAttributeBundle(*reinterpret_cast<TAttributeBundle*>(argument)) : nullptr, 0);
    case kInsertColumnCommand: return new TInsertColumnAction(this);
    case kDeleteColumnCommand: return new TDeleteColumnAction(this);
    case kInsertRowCommand: return new TInsertRowAction(this);
    case kDeleteRowCommand: return new TDeleteRowAction(this);
    case kJoinCellsCommand: return new TJoinCellsAction(this);
    case kSplitCellColumnsCommand:
    case kSplitCellRowsCommand: {
        // A split needs a non-empty range in a non-empty grid; the cell at the clamped start is
        // made current when it sits in a container under a root manager.
        if (range.start == range.end || fRows == 0 || fColumns == 0)
            return nullptr;
        TTableCell* cell = GetCell(std::min(OffsetRow(range.start), fRows - 1),
                                   std::min(OffsetColumn(range.start), fColumns - 1));
        if (!cell)
            return nullptr;
        if (cell->GetContainer() && cell->GetRootManager())
            cell->MakeCurrent();
        return new TSplitCellAction(cell->GetText(), command == kSplitCellColumnsCommand, cell->GetTextLength());
    }
    default: break;
    }
    return nullptr;
}

// Sets status only for table commands and leaves it as given otherwise. Colour and insert need a
// non-empty range; deleting is refused when the range covers every column or row from the first,
// so one always remains; joining needs more than one cell's own range; splitting needs exactly one
// cell's range with a span above 1 in that direction.
void TTable::GetCommandStatus(long command, const TRangeSpecifier& range, TCommandStatus& status) {
    const bool empty = range.start == range.end;
    TEditRect r = EditRectOf(range);
    auto startCell = [&]() -> TTableCell* {
        if (fRows == 0 || fColumns == 0)
            return nullptr;
        return GetCell(std::min(r.r0, fRows - 1), std::min(r.c0, fColumns - 1));
    };
    auto isOneCell = [&](TTableCell* cell) {
        if (!cell)
            return false;
        TRangeSpecifier own;
        GetCellRange(cell, own);
        return own.start == range.start && own.end == range.end;
    };
    switch (command) {
    case kCellColourCommand:
    case kInsertColumnCommand:
    case kInsertRowCommand: status.enabled = !empty; return;
    case kDeleteColumnCommand: status.enabled = !empty && !(r.c0 == 0 && r.c1 >= fColumns); return;
    case kDeleteRowCommand: status.enabled = !empty && !(r.r0 == 0 && r.r1 >= fRows); return;
    case kJoinCellsCommand: {
        TTableCell* cell = startCell();
        status.enabled = cell && r.r1 > r.r0 && r.c1 > r.c0 && !isOneCell(cell);
        return;
    }
    case kSplitCellColumnsCommand:
    case kSplitCellRowsCommand: {
        TTableCell* cell = startCell();
        if (!isOneCell(cell))
            return;
        status.enabled = command == kSplitCellColumnsCommand ? cell->GetColumnSpan() > 1 : cell->GetRowSpan() > 1;
        return;
    }
    default: return;
    }
}
