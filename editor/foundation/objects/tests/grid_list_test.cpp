/*
 * Tests TGridList, a grid of pointer cells stored row by row, whose count is rows times columns.
 * Numbered fills a grid with distinct fake pointers and Cells flattens it, so each test compares
 * whole layouts after rows or columns are inserted or removed. Bad indices must throw code 2 and
 * leave the grid unchanged, and FindCell, copying and equality are checked too.
 */
#include "editor/foundation/objects/grid_list.h"

#include <gtest/gtest.h>

#include <vector>

#include "testing/thrown_code.h"

namespace {

// Multiplying by 8 gives distinct, aligned, non-null pointers for any n from 1; P(0) is null,
// which is why Numbered starts at 1.
void* P(long n) { return reinterpret_cast<void*>(n * 8); }

std::vector<void*> Cells(const TGridList& grid) {
    std::vector<void*> out;
    for (unsigned long i = 0; i < grid.GetCount(); ++i) out.push_back(grid.GetAt(i));
    return out;
}

// Cell i holds P(i + 1), so a 2 by 3 grid reads P(1) to P(6) row by row, and cells added later
// stay null.
TGridList Numbered(int rows, int columns) {
    TGridList grid(rows, columns);
    for (unsigned long i = 0; i < grid.GetCount(); ++i) grid.SetAt(P(i + 1), i);
    return grid;
}

TEST(TGridList, ColumnsInsertAndRemoveInPlace) {
    TGridList grid = Numbered(2, 3);
    grid.InsertColumn(1);
    EXPECT_EQ(grid.GetColumns(), 4);
    EXPECT_EQ(Cells(grid), (std::vector<void*>{P(1), nullptr, P(2), P(3), P(4), nullptr, P(5), P(6)}));
    grid.RemoveColumn(1);
    EXPECT_EQ(grid, Numbered(2, 3));

    // An index equal to the column count appends a column, while index 4 on three columns throws.
    grid.InsertColumn(3);  // a new last column
    EXPECT_EQ(Cells(grid), (std::vector<void*>{P(1), P(2), P(3), nullptr, P(4), P(5), P(6), nullptr}));
    grid.RemoveColumn(0);
    EXPECT_EQ(Cells(grid), (std::vector<void*>{P(2), P(3), nullptr, P(5), P(6), nullptr}));
}

TEST(TGridList, RowsInsertAndRemove) {
    TGridList grid = Numbered(2, 2);
    grid.InsertRow(1);
    EXPECT_EQ(grid.GetRows(), 3);
    EXPECT_EQ(Cells(grid), (std::vector<void*>{P(1), P(2), nullptr, nullptr, P(3), P(4)}));
    grid.RemoveRow(0);
    EXPECT_EQ(Cells(grid), (std::vector<void*>{nullptr, nullptr, P(3), P(4)}));
    grid.InsertRow(2);
    EXPECT_EQ(grid.GetRows(), 3);
    EXPECT_EQ(grid.GetAt(5), nullptr);
}

TEST(TGridList, RemovingTheLastColumnEmptiesTheGrid) {
    TGridList grid = Numbered(3, 1);
    grid.RemoveColumn(0);
    EXPECT_EQ(grid.GetColumns(), 0);
    EXPECT_EQ(grid.GetCount(), 0u);
    int row = -1, column = -1;
    EXPECT_EQ(grid.FindCell(P(1), row, column), 0);
}

TEST(TGridList, OutOfRangeRowsAndColumnsThrowTwo) {
    TGridList grid = Numbered(2, 3);
    EXPECT_EQ(ThrownCode([&] { grid.RemoveRow(2); }), 2);
    EXPECT_EQ(ThrownCode([&] { grid.RemoveRow(-1); }), 2);
    EXPECT_EQ(ThrownCode([&] { grid.RemoveColumn(3); }), 2);
    EXPECT_EQ(ThrownCode([&] { grid.InsertColumn(4); }), 2);
    EXPECT_EQ(ThrownCode([&] { grid.InsertRow(3); }), 2);
    EXPECT_EQ(ThrownCode([] { TGridList bad(-1, 2); }), 2);
    EXPECT_EQ(grid, Numbered(2, 3));
}

TEST(TGridList, FindCellAndEquality) {
    TGridList grid = Numbered(3, 3);
    int row = -1, column = -1;
    // On three columns, index 7 is row 7 / 3 = 2 and column 7 % 3 = 1.
    EXPECT_EQ(grid.FindCell(P(8), row, column), 1);  // index 7
    EXPECT_EQ(row, 2);
    EXPECT_EQ(column, 1);
    // A miss answers 0 and leaves row as the last hit set it.
    EXPECT_EQ(grid.FindCell(P(99), row, column), 0);
    EXPECT_EQ(row, 2);

    // Nine equal cells in the same order still compare unequal, because the shape is part of
    // equality.
    TGridList wide = Numbered(1, 9);  // the same cells in another shape
    EXPECT_TRUE(wide != grid);
    TGridList copy(grid);
    EXPECT_TRUE(copy == grid);
    wide = grid;
    EXPECT_TRUE(wide == grid);
    EXPECT_EQ(wide.GetRows(), 3);
}

}  // namespace
