/*
 * Undoable commands that edit a TTable: joining and splitting cells, inserting and deleting rows
 * or columns, changing cell attributes or cell types, moving or inserting dividers, and swapping
 * the caption. Each action's Redo makes the edit and keeps what its Undo needs: a copied or cut
 * fragment, saved attribute bundles, old cell types or the old caption. Undo puts that back, and
 * Commit drops what is kept. Where an action defines Do, Do records the range, runs Redo and
 * answers the range to select afterwards. Cell ranges here use the packed row and column offsets
 * of table.h, with the end exclusive.
 */
#include "editor/structures/tables/table_actions.h"

#include <algorithm>
#include <cstdlib>

#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"
#include "editor/structures/tables/table.h"
#include "editor/structures/tables/table_cell.h"
#include "editor/structures/tables/table_commands.h"
#include "editor/structures/tables/table_element.h"

namespace {

// Selection goes through the table element over the table; a table without one selects nothing.
// Callers pass the empty range 0 to 0 before they change the grid.
void SelectInTable(TTable* table, const TRangeSpecifier& range) {
    if (TTableElement* element = table->GetTableElement())
        element->SelectCells(range);
}

TRangeSpecifier WholeGrid(TTable* table) { return TRangeSpecifier(0, CellOffset(table->Rows(), table->Columns())); }

// Null-tolerant, so an action built from a null text gets a null table.
TTable* TableOf(TTableCellText* text) { return text ? text->GetTable() : nullptr; }

// A grid of new cells without any WIDTH, of the given shape.
TTable* NewFragment(int32_t rows, int32_t columns) {
    // The descriptor's other settings are left at their defaults. The default withCells fills
    // every slot with a new 1x1 cell; the caller then copies the sizes it wants into the fragment.
    auto* fragment = new TTable;
    TTableDescriptor descriptor(rows, columns);
    descriptor.widthUnit = kTableNoWidth;
    descriptor.cellWidthUnit = kTableNoWidth;
    fragment->InitFromDescriptor(descriptor);
    return fragment;
}

// The caller owns the copy.
TAttributeBundle* CopyOfTableBundle(TTable* table) { return new TAttributeBundle(*table->GetAttributes()); }

// The pointer is cleared after the bundle is handed over, so DropSaved does not delete the bundle
// the table now holds.
void RestoreTableBundle(TTable* table, TAttributeBundle*& bundle) {
    if (bundle)
        table->SetAttributes(bundle);
    bundle = nullptr;
}

}  // namespace

// Joining.

TJoinCellsAction::TJoinCellsAction(TTable* table) : TCommandAction(table, kJoinCellsCommand), fTable(table) {}

// Deletes whatever copy is still held.
TJoinCellsAction::~TJoinCellsAction() { delete fCopy; }

// After the join, the cell at the range's top-left is the joined cell. The answered range runs
// over its whole text, or is empty if no cell is there.
void TJoinCellsAction::Do(TRangeSpecifier& range) {
    fRange = range;
    Redo(range);
    TTableCell* cell = fTable->GetCell(OffsetRow(fRange.start), OffsetColumn(fRange.start));
    range = TRangeSpecifier(0, cell ? cell->GetTextLength() : 0);
}

// The range is copied before the join so that Undo can lay the original cells back over the joined
// one. Any copy from an earlier Redo is deleted first. The joined cell is made current with all
// its text selected only when it has a root manager.
void TJoinCellsAction::Redo(TRangeSpecifier&) {
    SelectInTable(fTable, TRangeSpecifier(0, 0));
    delete fCopy;
    fCopy = fTable->CopyRange(fRange);
    TTableCell* cell = fTable->JoinCells(fRange);
    if (cell && cell->GetRootManager()) {
        cell->MakeCurrent();
        cell->SetSelection(TRangeSpecifier(0, cell->GetTextLength()));
    }
}

// The copy is taken out of fCopy before it is handed to the table, so neither the destructor nor
// Commit deletes it. What the replacement cuts out, the joined cell, belongs to this action and is
// deleted. The original range is then selected again.
void TJoinCellsAction::Undo(TRangeSpecifier&) {
    if (!fCopy)
        return;
    TRangeSpecifier range = fRange;
    THTMLElement* copy = fCopy;
    fCopy = nullptr;
    delete fTable->ReplaceRangeElement(copy, range);
    SelectInTable(fTable, fRange);
}

// An action that stays done no longer needs its copy. After an Undo, fCopy is already null.
void TJoinCellsAction::Commit(int undone) {
    if (!undone) {
        delete fCopy;
        fCopy = nullptr;
    }
}

// Splitting.

TSplitCellAction::TSplitCellAction(TTableCellText* text, int intoColumns, int32_t offset)
    : TCommandAction(TableOf(text), intoColumns ? kSplitCellColumnsCommand : kSplitCellRowsCommand),
      fTable(TableOf(text)), fIntoColumns(intoColumns), fOffset(offset) {
    // The range is recorded once, from the cell that holds the text. The text's container must be
    // a TTableCell.
    fTable->GetCellRange(static_cast<TTableCell*>(text->GetContainer()), fCellRange);
}

TSplitCellAction::~TSplitCellAction() { delete fFragment; }

// The answered range is the range the cell had before the split.
void TSplitCellAction::Do(TRangeSpecifier& range) {
    Redo(range);
    range = fCellRange;
}

// The cell is looked up again at the recorded origin, so Redo works after an Undo has put a new
// cell there. What SplitCell answers is kept, and Undo lays it back over the same range.
void TSplitCellAction::Redo(TRangeSpecifier&) {
    TTableCell* cell = fTable->GetCell(OffsetRow(fCellRange.start), OffsetColumn(fCellRange.start));
    if (!cell)
        return;
    delete fFragment;
    fFragment = fTable->SplitCell(cell, fOffset, fIntoColumns);
    SelectInTable(fTable, fCellRange);
}

// The fragment is handed to the table, and the cells the replacement cuts out are deleted. The
// caret goes back to the split offset in the restored cell, but only when that cell has a root
// manager.
void TSplitCellAction::Undo(TRangeSpecifier&) {
    if (!fFragment)
        return;
    TRangeSpecifier range = fCellRange;
    TTableElement* fragment = fFragment;
    fFragment = nullptr;
    delete fTable->ReplaceRangeElement(fragment, range);
    TTableCell* cell = fTable->GetCell(OffsetRow(fCellRange.start), OffsetColumn(fCellRange.start));
    if (cell && cell->GetRootManager()) {
        cell->MakeCurrent();
        cell->SetSelection(TRangeSpecifier(fOffset, fOffset));
    }
}

void TSplitCellAction::Commit(int) {
    delete fFragment;
    fFragment = nullptr;
}

// Saved bundles.

TUndoableTableAction::TUndoableTableAction(TTable* table, long command) : TCommandAction(table, command), fTable(table) {}

TUndoableTableAction::~TUndoableTableAction() { DropSaved(); }

// Deletes every saved cell bundle and the saved table bundle.
void TUndoableTableAction::DropSaved() {
    for (TAttributeBundle* bundle : fSaved)
        delete bundle;
    fSaved.clear();
    delete fTableBundle;
    fTableBundle = nullptr;
}

// Saves one copy per slot, row by row, so a cell that spans several slots is copied once for each
// of them. For example, a 2x1 cell in a 2x2 grid is copied at (0,0) and again at (1,0).
// RestoreCellAttributes walks the same order, so the copies line up only while the grid keeps the
// shape it had when they were saved.
void TUndoableTableAction::SaveCellAttributes(int32_t row0, int32_t column0, int32_t row1, int32_t column1) {
    DropSaved();
    for (int32_t r = row0; r < row1; ++r)
        for (int32_t c = column0; c < column1; ++c)
            if (TTableCell* cell = fTable->GetCell(r, c))
                fSaved.push_back(new TAttributeBundle(*cell->GetAttributes()));
}

// The table is marked as updating while the bundles go in, and its earlier flag is put back
// afterwards. Bundles handed to cells are not deleted. Saved bundles left over, when fewer cells
// are found than were saved, are deleted. Cells beyond the saved count keep their current
// attributes.
void TUndoableTableAction::RestoreCellAttributes(int32_t row0, int32_t column0, int32_t row1, int32_t column1) {
    size_t next = 0;
    int updating = fTable->IsUpdating();
    fTable->SetUpdating(1);
    for (int32_t r = row0; r < row1; ++r)
        for (int32_t c = column0; c < column1; ++c)
            if (TTableCell* cell = fTable->GetCell(r, c); cell && next < fSaved.size())
                cell->SetAttributes(fSaved[next++]);
    fTable->SetUpdating(updating);
    for (size_t i = next; i < fSaved.size(); ++i)
        delete fSaved[i];
    fSaved.clear();
}

// The order matters here. SaveCellAttributes starts with DropSaved, which deletes fTableBundle, so
// the table bundle must be copied after it.
void TUndoableTableAction::SaveAll() {
    SaveCellAttributes(0, 0, fTable->Rows(), fTable->Columns());
    fTableBundle = CopyOfTableBundle(fTable);
}

void TUndoableTableAction::RestoreAll() {
    RestoreCellAttributes(0, 0, fTable->Rows(), fTable->Columns());
    RestoreTableBundle(fTable, fTableBundle);
}

void TUndoableTableAction::Commit(int) { DropSaved(); }

// Inserting rows and columns.

TInsertCellsAction::TInsertCellsAction(TTable* table, long command, int rows)
    : TUndoableTableAction(table, command), fRows(rows) {}


// Everything is saved before the insert, because freezing the sizes afterwards changes attributes
// that Undo must put back. New rows go in before the selection's end row, one for each selected
// row, and at least one. For example, rows 1 to 3 of a 5-row table give fFirst 3 and fCount 2. A
// caret in row 2 (start equals end) gives fFirst 2 and fCount 1. The fragment, wrapped in a table
// element that holds rows, is inserted at the empty range at (fFirst, 0).
void TInsertCellsAction::Redo(TRangeSpecifier& range) {
    SaveAll();
    if (fRows) {
        fFirst = std::min(OffsetRow(range.end), fTable->Rows());
        fCount = std::max(1, OffsetRow(range.end) - OffsetRow(range.start));
        TTable* fragment = NewFragment(fCount, fTable->Columns());
        fTable->CopyRowSizes(fragment, fFirst);
        auto* element = new TTableElement(fragment);
        element->SetHoldsRows(1);
        fTable->InsertElement(element, TRangeSpecifier(CellOffset(fFirst, 0), CellOffset(fFirst, 0)));
        fTable->FreezeColumnWidths(0);
    } else {
        // Columns follow the same plan: the new columns take halves of the neighbouring column
        // sizes and go in at (0, fFirst).
        fFirst = std::min(OffsetColumn(range.end), fTable->Columns());
        fCount = std::max(1, OffsetColumn(range.end) - OffsetColumn(range.start));
        TTable* fragment = NewFragment(fTable->Rows(), fCount);
        fTable->HalveColumnSizes(fragment, fFirst);
        auto* element = new TTableElement(fragment);
        element->SetHoldsRows(0);
        fTable->InsertElement(element, TRangeSpecifier(CellOffset(0, fFirst), CellOffset(0, fFirst)));
        fTable->FreezeRowHeights();
    }
    fTable->UpdateSize();
}

// Removing from the last inserted index down means each earlier index still names an inserted row
// or column. Once the grid is back to its old shape, the bundles saved before the insert line up
// with their cells again.
void TInsertCellsAction::Undo(TRangeSpecifier& range) {
    SelectInTable(fTable, TRangeSpecifier(0, 0));
    for (int32_t i = fFirst + fCount - 1; i >= fFirst; --i)
        fRows ? fTable->DeleteRow(i) : fTable->DeleteColumn(i);
    RestoreAll();
    fTable->UpdateSize();
    SelectInTable(fTable, range);
}

TInsertRowAction::TInsertRowAction(TTable* table) : TInsertCellsAction(table, kInsertRowCommand, 1) {}

TInsertColumnAction::TInsertColumnAction(TTable* table) : TInsertCellsAction(table, kInsertColumnCommand, 0) {}

// Deleting rows and columns.

TDeleteCellsAction::TDeleteCellsAction(TTable* table, long command, int rows)
    : TCommandAction(table, command), fTable(table), fRows(rows) {}

TDeleteCellsAction::~TDeleteCellsAction() { delete fFragment; }

// The answered range is empty and sits at the first deleted row, column 0, or at the first deleted
// column, row 0.
void TDeleteCellsAction::Do(TRangeSpecifier& range) {
    TRangeSpecifier selected = range;
    Redo(range);
    range = fRows ? TRangeSpecifier(CellOffset(OffsetRow(selected.start), 0), CellOffset(OffsetRow(selected.start), 0))
                  : TRangeSpecifier(CellOffset(0, OffsetColumn(selected.start)),
                                    CellOffset(0, OffsetColumn(selected.start)));
}

// The end is clamped to the grid, and the cut runs across the full width for rows or the full
// height for columns. For example, rows 2 to 4 of a 3-column table cut 0x20000 to 0x40003. When
// the cut answers nothing, no grid line is removed. Otherwise the emptied lines go from the last
// one down.
void TDeleteCellsAction::Redo(TRangeSpecifier& range) {
    SelectInTable(fTable, TRangeSpecifier(0, 0));
    delete fFragment;
    int32_t first, end;
    if (fRows) {
        first = OffsetRow(range.start), end = std::min(OffsetRow(range.end), fTable->Rows());
        fFragment = fTable->DeleteRangeElement(TRangeSpecifier(CellOffset(first, 0), CellOffset(end, fTable->Columns())));
    } else {
        first = OffsetColumn(range.start), end = std::min(OffsetColumn(range.end), fTable->Columns());
        fFragment = fTable->DeleteRangeElement(TRangeSpecifier(CellOffset(0, first), CellOffset(fTable->Rows(), end)));
    }
    if (!fFragment)
        return;
    fFragment->SetHoldsRows(fRows);
    for (int32_t i = end - 1; i >= first; --i)
        fRows ? fTable->DeleteRow(i) : fTable->DeleteColumn(i);
    fTable->UpdateSize();
}

// The fragment is taken out of the action before it is inserted at the given range's end offset,
// so the destructor and Commit leave it alone.
void TDeleteCellsAction::Undo(TRangeSpecifier& range) {
    if (!fFragment)
        return;
    TTableElement* fragment = fFragment;
    fFragment = nullptr;
    fTable->InsertElement(fragment, TRangeSpecifier(range.end, range.end));
}

void TDeleteCellsAction::Commit(int) {
    delete fFragment;
    fFragment = nullptr;
}

TDeleteRowAction::TDeleteRowAction(TTable* table) : TDeleteCellsAction(table, kDeleteRowCommand, 1) {}

TDeleteColumnAction::TDeleteColumnAction(TTable* table) : TDeleteCellsAction(table, kDeleteColumnCommand, 0) {}

// Cell attributes.

TChangeCellAttributeAction::TChangeCellAttributeAction(TTable* table, TAttributeBundle* bundle, int remove)
    : TCommandAction(table, kCellAttributesCommand), fTable(table), fBundle(bundle ? bundle : new TAttributeBundle),
      fRemove(remove) {
    // A missing or empty bundle becomes a removal of WIDTH from the cells.
    if (fBundle->GetCount() == 0) {
        fRemove = 1;
        fBundle->SetAttribute(kAttrWIDTH, kNoValueKind, 0);
    }
}

TChangeCellAttributeAction::~TChangeCellAttributeAction() {
    for (TAttributeBundle* bundle : fOld)
        delete bundle;
    delete fBundle;
}

// Only a bundle of exactly one attribute, HEIGHT or WIDTH, widens the range; any other bundle, or
// a range outside the grid, comes back unchanged. The max with 1 keeps the walk moving past a span
// of 0 or a missing cell.
TRangeSpecifier TChangeCellAttributeAction::Widened(const TRangeSpecifier& range) const {
    if (fBundle->GetCount() != 1)
        return range;
    int32_t r0 = OffsetRow(range.start), c0 = OffsetColumn(range.start);
    int32_t r1 = std::min(OffsetRow(range.end), fTable->Rows()), c1 = std::min(OffsetColumn(range.end), fTable->Columns());
    if (r1 <= r0 || c1 <= c0)
        return range;
    // For HEIGHT, the range is walked in bands by the row span of the cell at its left column, and
    // each band reaches left and right over neighbouring cells with the same row span. For
    // example, a selection of columns 1 to 2 in row 0 of a 4-column row where every span is 1
    // widens to columns 0 to 4.
    if (fBundle->GetAttribute(kAttrHEIGHT)) {
        // Over the cells of the same row span on either side, band by band.
        int32_t left = c0, right = fTable->Columns();
        for (int32_t r = r0; r < r1;) {
            TTableCell* edge = fTable->GetCell(r, c0);
            int32_t span = edge ? std::max(1, edge->GetRowSpan()) : 1;
            int32_t l = c0, rr = c1;
            while (l > 0 && fTable->GetCell(r, l - 1) && fTable->GetCell(r, l - 1)->GetRowSpan() == span)
                --l;
            while (rr < fTable->Columns() && fTable->GetCell(r, rr) && fTable->GetCell(r, rr)->GetRowSpan() == span)
                ++rr;
            left = std::min(left, l);
            right = std::min(right, rr);
            r += span;
        }
        return TRangeSpecifier(CellOffset(r0, left), CellOffset(r1, std::max(right, c1)));
    }
    // For WIDTH, the walk mirrors the HEIGHT case: column bands by column span, reaching up and
    // down over cells with the same column span.
    if (fBundle->GetAttribute(kAttrWIDTH)) {
        int32_t top = r0, bottom = fTable->Rows();
        for (int32_t c = c0; c < c1;) {
            TTableCell* edge = fTable->GetCell(r0, c);
            int32_t span = edge ? std::max(1, edge->GetColumnSpan()) : 1;
            int32_t t = r0, b = r1;
            while (t > 0 && fTable->GetCell(t - 1, c) && fTable->GetCell(t - 1, c)->GetColumnSpan() == span)
                --t;
            while (b < fTable->Rows() && fTable->GetCell(b, c) && fTable->GetCell(b, c)->GetColumnSpan() == span)
                ++b;
            top = std::min(top, t);
            bottom = std::min(bottom, b);
            c += span;
        }
        return TRangeSpecifier(CellOffset(top, c0), CellOffset(std::max(bottom, r1), c1));
    }
    return range;
}

// Each slot's cell gets a merged copy of its own bundle. That copy sets each attribute of fBundle,
// or removes it when fRemove is set or the attribute is a removal. The detached bundles are kept
// in fOld in slot order for Undo, and those from an earlier Redo are deleted first.
void TChangeCellAttributeAction::Redo(TRangeSpecifier& range) {
    TRangeSpecifier r = Widened(range);
    for (TAttributeBundle* bundle : fOld)
        delete bundle;
    fOld.clear();
    int32_t r1 = std::min(OffsetRow(r.end), fTable->Rows()), c1 = std::min(OffsetColumn(r.end), fTable->Columns());
    fTable->SetUpdating(1);
    for (int32_t row = OffsetRow(r.start); row < r1; ++row)
        for (int32_t column = OffsetColumn(r.start); column < c1; ++column) {
            TTableCell* cell = fTable->GetCell(row, column);
            if (!cell)
                continue;
            TAttributeBundle* old = cell->DetachAttributes();
            fOld.push_back(old);
            auto* merged = new TAttributeBundle(*old);
            for (TAttribute* a = fBundle->GetFirst(); a; a = a->GetNext()) {
                if (fRemove || a->GetKind() == kRemovalKind)
                    merged->RemoveAttribute(a->GetID());
                else
                    merged->SetAttribute(a);
            }
            cell->SetAttributes(merged);
        }
    fTable->SetUpdating(0);
    fTable->UpdateSize();
}

// Undo widens the range in the same way and hands back the saved bundles in the same slot order.
// This relies on the widening giving the same range as in Redo. Leftover bundles are deleted.
void TChangeCellAttributeAction::Undo(TRangeSpecifier& range) {
    TRangeSpecifier r = Widened(range);
    int32_t r1 = std::min(OffsetRow(r.end), fTable->Rows()), c1 = std::min(OffsetColumn(r.end), fTable->Columns());
    size_t next = 0;
    fTable->SetUpdating(1);
    for (int32_t row = OffsetRow(r.start); row < r1; ++row)
        for (int32_t column = OffsetColumn(r.start); column < c1; ++column)
            if (TTableCell* cell = fTable->GetCell(row, column); cell && next < fOld.size())
                cell->SetAttributes(fOld[next++]);
    for (size_t i = next; i < fOld.size(); ++i)
        delete fOld[i];
    fOld.clear();
    fTable->SetUpdating(0);
    fTable->UpdateSize();
}

void TChangeCellAttributeAction::Commit(int) {
    for (TAttributeBundle* bundle : fOld)
        delete bundle;
    fOld.clear();
}

// Cell types.

TChangeCellTypeAction::TChangeCellTypeAction(TTable* table, int32_t type)
    : TCommandAction(table, kCellAttributesCommand), fTable(table), fType(type) {}

// Old types are recorded in slot order, once per slot a cell covers. An fType of 0 makes header
// cells, and any other value makes data cells.
void TChangeCellTypeAction::Redo(TRangeSpecifier& range) {
    fOldTypes.clear();
    int32_t r1 = std::min(OffsetRow(range.end), fTable->Rows()), c1 = std::min(OffsetColumn(range.end), fTable->Columns());
    for (int32_t row = OffsetRow(range.start); row < r1; ++row)
        for (int32_t column = OffsetColumn(range.start); column < c1; ++column)
            if (TTableCell* cell = fTable->GetCell(row, column)) {
                fOldTypes.push_back(cell->GetCellType());
                cell->SetCellType(fType == 0 ? kHeaderCell : kDataCell);
            }
}

void TChangeCellTypeAction::Undo(TRangeSpecifier& range) {
    size_t next = 0;
    int32_t r1 = std::min(OffsetRow(range.end), fTable->Rows()), c1 = std::min(OffsetColumn(range.end), fTable->Columns());
    for (int32_t row = OffsetRow(range.start); row < r1; ++row)
        for (int32_t column = OffsetColumn(range.start); column < c1; ++column)
            if (TTableCell* cell = fTable->GetCell(row, column); cell && next < fOldTypes.size())
                cell->SetCellType(fOldTypes[next++]);
    fOldTypes.clear();
}

// Dividers.

TMoveRowDividerAction::TMoveRowDividerAction(TTable* table, int32_t divider, int32_t delta)
    : TUndoableTableAction(table, kResizeCommand), fDivider(divider), fDelta(delta) {}


// fDivider names the row below the divider, so it must be 1 to Rows. The other row heights are
// frozen before the resize. The row above the divider, widened by GetRowSelection, is then
// selected and answered. For example, divider 2 starts from (1,0) to (2, Columns).
void TMoveRowDividerAction::Redo(TRangeSpecifier& range) {
    if (fDivider <= 0 || fDivider > fTable->Rows())
        return;
    SaveAll();
    fTable->FreezeRowHeights();
    SelectInTable(fTable, TRangeSpecifier(0, 0));
    fTable->ResizeRow(fDivider, fDelta);
    TRangeSpecifier row(CellOffset(fDivider - 1, 0), CellOffset(fDivider, fTable->Columns()));
    fTable->GetRowSelection(row);
    SelectInTable(fTable, row);
    range = row;
}

// Restores the table and cell bundles saved before the resize, then reselects and redraws.
void TMoveRowDividerAction::Undo(TRangeSpecifier& range) {
    if (fDivider <= 0 || fDivider > fTable->Rows())
        return;
    SelectInTable(fTable, TRangeSpecifier(0, 0));
    RestoreAll();
    SelectInTable(fTable, range);
    fTable->UpdateSize();
    fTable->Invalidate();
}

TMoveColumnDividerAction::TMoveColumnDividerAction(TTable* table, int32_t divider, int32_t delta)
    : TUndoableTableAction(table, kResizeCommand), fDivider(divider), fDelta(delta) {}


// Only inner dividers, 1 to Columns minus 1, can move. Column widths are frozen against the
// table's maximum width first.
void TMoveColumnDividerAction::Redo(TRangeSpecifier& range) {
    if (fDivider <= 0 || fDivider >= fTable->Columns())
        return;
    SaveAll();
    TPoint maximum;
    fTable->GetMaxSize(maximum);
    fTable->FreezeColumnWidths(maximum.x);
    SelectInTable(fTable, TRangeSpecifier(0, 0));
    fTable->MoveColumnDivider(fDivider, fDelta);
    TRangeSpecifier column(CellOffset(0, fDivider - 1), CellOffset(fTable->Rows(), fDivider));
    fTable->GetColumnSelection(column);
    SelectInTable(fTable, column);
    range = column;
}

void TMoveColumnDividerAction::Undo(TRangeSpecifier& range) {
    if (fDivider <= 0 || fDivider >= fTable->Columns())
        return;
    SelectInTable(fTable, TRangeSpecifier(0, 0));
    RestoreAll();
    SelectInTable(fTable, range);
    fTable->UpdateSize();
    fTable->Invalidate();
}

TInsertRowDividerAction::TInsertRowDividerAction(TTable* table, int32_t divider, int32_t height)
    : TUndoableTableAction(table, kInsertRowCommand), fDivider(divider), fHeight(std::abs(height)) {}


// The divider is clamped to 0 to Rows and stored, so Undo deletes the row that was actually
// inserted. The height, already made positive, sizes the new one-row fragment along with the
// copied column sizes.
void TInsertRowDividerAction::Redo(TRangeSpecifier& range) {
    fDivider = std::clamp(fDivider, 0, fTable->Rows());
    SaveAll();
    TTable* fragment = NewFragment(1, fTable->Columns());
    fTable->CopyColumnSizes(fragment, fHeight);
    auto* element = new TTableElement(fragment);
    element->SetHoldsRows(1);
    fTable->InsertElement(element, TRangeSpecifier(CellOffset(fDivider, 0), CellOffset(fDivider, 0)));
    fTable->FreezeRowHeights();
    TRangeSpecifier row(CellOffset(fDivider, 0), CellOffset(fDivider + 1, fTable->Columns()));
    fTable->GetRowSelection(row);
    SelectInTable(fTable, row);
    range = row;
}

void TInsertRowDividerAction::Undo(TRangeSpecifier& range) {
    SelectInTable(fTable, TRangeSpecifier(0, 0));
    fTable->DeleteRow(fDivider);
    RestoreAll();
    fTable->UpdateSize();
    SelectInTable(fTable, range);
}

TInsertColumnDividerAction::TInsertColumnDividerAction(TTable* table, int32_t divider, int32_t width)
    : TUndoableTableAction(table, kInsertColumnCommand), fDivider(divider), fWidth(width) {}


// A negative width splits the size of the column left of the divider, and any other width splits
// the size of the column at it, never going below column 0. For example, divider 3 with width -20
// shares with column 2, and divider 0 with a negative width shares with column 0.
void TInsertColumnDividerAction::Redo(TRangeSpecifier& range) {
    fDivider = std::clamp(fDivider, 0, fTable->Columns());
    int32_t shared = fWidth < 0 ? fDivider - 1 : fDivider;
    SaveAll();
    TTable* fragment = NewFragment(fTable->Rows(), 1);
    fTable->SplitColumnSize(fragment, std::max(0, shared), fWidth);
    auto* element = new TTableElement(fragment);
    element->SetHoldsRows(0);
    fTable->InsertElement(element, TRangeSpecifier(CellOffset(0, fDivider), CellOffset(0, fDivider)));
    TPoint maximum;
    fTable->GetMaxSize(maximum);
    fTable->FreezeColumnWidths(maximum.x);
    TRangeSpecifier column(CellOffset(0, fDivider), CellOffset(fTable->Rows(), fDivider + 1));
    fTable->GetColumnSelection(column);
    SelectInTable(fTable, column);
    range = column;
}

void TInsertColumnDividerAction::Undo(TRangeSpecifier& range) {
    SelectInTable(fTable, TRangeSpecifier(0, 0));
    fTable->DeleteColumn(fDivider);
    RestoreAll();
    fTable->UpdateSize();
    SelectInTable(fTable, range);
}

// Answers null with no table or a zero distance. With control held, a press on a divider inserts a
// row or column there; otherwise it moves the divider.
TCommandAction* MakeDividerAction(TTable* table, int columnDivider, int32_t divider, int32_t distance, int control) {
    if (!table || distance == 0)
        return nullptr;
    if (columnDivider)
        return control ? static_cast<TCommandAction*>(new TInsertColumnDividerAction(table, divider, distance))
                       : new TMoveColumnDividerAction(table, divider, distance);
    return control ? static_cast<TCommandAction*>(new TInsertRowDividerAction(table, divider, distance))
                   : new TMoveRowDividerAction(table, divider, distance);
}

// The caption.

TTableCaptionAction::TTableCaptionAction(TTableElement* element, TTableCaption* caption)
    : TCommandAction(element, kTableCaptionCommand), fElement(element), fCaption(caption) {}

TTableCaptionAction::~TTableCaptionAction() { delete fCaption; }

// Swap exchanges the table's caption with the held one, so a second Swap gives the old state back.
// The table takes the held caption; the removed caption is cloned into fCaption and then deleted.
// A null held caption leaves the table with none.
void TTableCaptionAction::Swap() {
    TTable* table = fElement->GetTable();
    if (!table)
        return;
    TTableCaption* taken = table->RemoveCaption();
    if (fCaption)
        table->SetCaption(fCaption);
    fCaption = nullptr;
    if (taken) {
        fCaption = static_cast<TTableCaption*>(taken->Clone());
        delete taken;
    }
    fElement->UpdateSize();
    table->Invalidate();
}

// Whether done or undone, the caption held at this point is no longer needed.
void TTableCaptionAction::Commit(int) {
    delete fCaption;
    fCaption = nullptr;
}
