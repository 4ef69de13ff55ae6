/*
 * Keeps a row-major grid over the TList, holding fRows and fColumns in step with the element
 * count. A row operation inserts or removes a run of fColumns elements in one place, and a column
 * operation touches one element per row, a stride apart.
 */
#include "editor/foundation/objects/grid_list.h"

#include "editor/foundation/objects/thrown_codes.h"

TGridList::TGridList(int rows, int columns) : TList(3), fRows(rows), fColumns(columns) {
    if (rows < 0 || columns < 0) throw kThrownUnsupportedOrOutOfRange;
    SetCount(static_cast<unsigned long>(rows) * static_cast<unsigned long>(columns));
}

TGridList& TGridList::operator=(const TGridList& other) {
    // A grid equal to this one, itself included, is left as it is.
    if (*this == other) return *this;
    TList::operator=(other);
    fRows = other.fRows;
    fColumns = other.fColumns;
    return *this;
}

int TGridList::operator==(const TGridList& other) const {
    return fRows == other.fRows && fColumns == other.fColumns && TList::operator==(other);
}

// Row may equal fRows, which appends a row. In a 2×3 grid, row 1 puts NULLs at 3, 4 and 5.
void TGridList::InsertRow(int row) {
    if (row < 0 || row > fRows) throw kThrownUnsupportedOrOutOfRange;
    unsigned long start = static_cast<unsigned long>(row) * fColumns;
    for (int c = 0; c < fColumns; ++c) InsertAt(nullptr, start + c);
    ++fRows;
}

// fColumns grows first so that the stride counts the cells already added in earlier rows. In a 2×3
// grid, column 1 inserts at 1 and then at 5.
void TGridList::InsertColumn(int column) {
    if (column < 0 || column > fColumns) throw kThrownUnsupportedOrOutOfRange;
    ++fColumns;
    for (int r = 0; r < fRows; ++r)
        InsertAt(nullptr, static_cast<unsigned long>(column) + static_cast<unsigned long>(r) * fColumns);
}

void TGridList::RemoveRow(int row) {
    if (row < 0 || row >= fRows) throw kThrownUnsupportedOrOutOfRange;
    if (fColumns > 0) RemoveRange(static_cast<unsigned long>(row) * fColumns, fColumns);
    --fRows;
}

void TGridList::RemoveColumn(int column) {
    if (column < 0 || column >= fColumns) throw kThrownUnsupportedOrOutOfRange;
    // Each removal pulls the later cells down by one, so stepping by the reduced count lands on
    // the next row's cell. In a 2×3 grid, removing column 1 takes index 1 and then index 3, which
    // was 4 before.
    --fColumns;
    // With the last column gone every cell goes; the step of 0 then removes them one by one.
    for (unsigned long index = column; index < GetCount(); index += fColumns) RemoveAt(index);
}

// When 0 is answered, row and column are left untouched.
int TGridList::FindCell(void* cell, int& row, int& column) const {
    int found;
    unsigned long index = FindIndexOf(cell, found);
    if (!found || fColumns == 0) return 0;
    row = static_cast<int>(index / fColumns);
    column = static_cast<int>(index % fColumns);
    return 1;
}
