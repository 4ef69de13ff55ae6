// The grid: tables made from descriptors and from parsed cells, the slots spanning cells take,
// and the edits of its shape (cut, copy, join, split, row and column deletion).

#include <gtest/gtest.h>

#include <memory>

#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"
#include "editor/structures/tables/table_commands.h"
#include "editor/structures/tables/tests/table_test_support.h"

namespace {

// Reads the width stored in the text of each cell of the row.
std::vector<int32_t> WidthsOfRow(TTable* table, int32_t row) {
    std::vector<int32_t> widths;
    for (int32_t c = 0; c < table->Columns(); ++c)
        widths.push_back(table->GetCell(row, c)->GetText()->width);
    return widths;
}

// Reads a page made of body and keeps its first table, or null pointers when the page has none.
struct TParsedTable {
    explicit TParsedTable(const std::string& body) : page("<HTML><BODY>" + body + "</BODY></HTML>") {
        std::vector<TTableElement*> all = TablesOf(page);
        element = all.empty() ? nullptr : all.front();
        table = element ? element->GetTable() : nullptr;
    }
    // maker is declared before page, so it is constructed before the page is read in the
    // initializer and destroyed after the page.
    TTableMakerScope maker;
    TReadPage page;
    TTableElement* element = nullptr;
    TTable* table = nullptr;
};

}  // namespace

TEST(TableGrid, DescriptorsShareTheWidthAmongTheCells) {
    // Each case gives the descriptor's rows, columns and cell width unit, the grid it must yield,
    // and the widths every row's cells must get. A 0 by 0 descriptor still yields one cell,
    // percent widths add up to 100, and without a unit every cell gets -1.
    struct Case {
        int32_t rows, columns, cellUnit;
        int32_t gridRows, gridColumns;
        std::vector<int32_t> widths;
    } cases[] = {
        {3, 3, kTablePercentWidth, 3, 3, {33, 33, 34}},
        {0, 0, kTablePercentWidth, 1, 1, {100}},
        {2, 3, kTablePixelWidth, 2, 3, {146, 147, 147}},
        {1, 2, kTableNoWidth, 1, 2, {-1, -1}},
    };
    for (const Case& c : cases) {
        TTableDescriptor d(c.rows, c.columns);
        d.cellWidthUnit = c.cellUnit;
        TTableElement element(d);
        TTable* table = element.GetTable();
        ASSERT_EQ(table->Rows(), c.gridRows);
        ASSERT_EQ(table->Columns(), c.gridColumns);
        for (int32_t r = 0; r < table->Rows(); ++r)
            EXPECT_EQ(WidthsOfRow(table, r), c.widths) << c.rows << "x" << c.columns;
        EXPECT_EQ(table->GetWidth(), 450);
        EXPECT_FALSE(table->IsWidthPercent());
        EXPECT_EQ(CellTextOf(table->GetCell(0, 0)), "\xA0");
    }
}

TEST(TableGrid, RemovingACellRenumbersTheSlotsAfterIt) {
    TTableElement element(TTableDescriptor(2, 3));
    TTable* table = element.GetTable();
    // Slots are numbered row by row, so (1, 2) of a three-column grid is slot 5.
    ASSERT_EQ(table->GetSlot(0, 2), 2u);
    ASSERT_EQ(table->GetSlot(1, 2), 5u);
    // Removing a cell empties its slot and shifts every later slot down by one.
    delete table->SetCell(0, 2, nullptr);
    EXPECT_EQ(table->GetSlot(0, 2), kEmptySlot);
    EXPECT_EQ(table->GetSlot(1, 2), 4u);
    EXPECT_EQ(table->GetChildCount(), 5);
}

TEST(TableGrid, ParsedCellsTakeTheSlotsABrowserGivesThem) {
    // grid is a T line followed by one line per cell giving its row, column, row span and column
    // span. A row span of 0 reaches the last row, negative spans and a column span of 0 become 1,
    // and a column span of 900 becomes 200.
    struct Case {
        const char* body;
        const char* grid;
    } cases[] = {
        {"<TABLE><TR><TD ROWSPAN=2>a<TD>b<TR><TD>c</TABLE>", "T\n0 0 2 1\n0 1 1 1\n1 1 1 1\n"},
        {"<TABLE><TR><TD COLSPAN=3>a<TD>b</TABLE>", "T\n0 0 1 3\n0 3 1 1\n"},
        {"<TABLE><TD>a<TD>b</TABLE>", "T\n0 0 1 1\n0 1 1 1\n"},
        // A ragged row is filled with cells of a no-break space.
        {"<TABLE><TR><TD>a<TD>b<TR><TD>c</TABLE>", "T\n0 0 1 1\n0 1 1 1\n1 0 1 1\n1 1 1 1\n"},
        // Spans are clamped as a browser clamps them, never sized into the grid.
        {"<TABLE><TR><TD ROWSPAN=10000>a<TD>b<TR><TD>c</TABLE>", "T\n0 0 2 1\n0 1 1 1\n1 1 1 1\n"},
        {"<TABLE><TR><TD ROWSPAN=0>a<TD>b<TR><TD>c<TR><TD>d</TABLE>",
         "T\n0 0 3 1\n0 1 1 1\n1 1 1 1\n2 1 1 1\n"},
        {"<TABLE><TR><TD ROWSPAN=-4 COLSPAN=-2>a<TD COLSPAN=0>b</TABLE>", "T\n0 0 1 1\n0 1 1 1\n"},
        {"<TABLE><TR><TD COLSPAN=900>a</TABLE>", "T\n0 0 1 200\n"},
    };
    for (const Case& c : cases) {
        TParsedTable parsed(c.body);
        ASSERT_TRUE(parsed.table) << c.body;
        EXPECT_EQ(GridListing(parsed.table), c.grid) << c.body;
    }
}

TEST(TableGrid, CutLeavesEmptyCellsOfTheSameShape) {
    TTableElement element(TTableDescriptor(3, 3));
    TTable* table = element.GetTable();
    TTableCell* middle = table->GetCell(1, 1);
    // The cut returns a table holding the cut cells themselves. In their place the source gets
    // empty cells, and its slot numbers stay as they were.
    std::unique_ptr<TTableElement> cut(table->DeleteRangeElement(TRangeSpecifier(CellOffset(1, 1), CellOffset(2, 2))));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->GetTable()->GetCell(0, 0), middle);
    EXPECT_NE(table->GetCell(1, 1), middle);
    EXPECT_EQ(table->GetCell(1, 1)->GetTextLength(), 0);
    EXPECT_EQ(table->GetSlot(1, 1), 4u);
}

TEST(TableGrid, CutThroughASpanningCellMarksTheSlotsItLeaves) {
    TParsedTable parsed("<TABLE><TR><TD ROWSPAN=2>a<TD>b<TR><TD>c</TABLE>");
    TTable* table = parsed.table;
    // The cut starts in row 1, below where the row-spanning cell begins, so that cell stays in the
    // source with its text, and the cut table marks its slot as kEmptySlot with 1 set.
    std::unique_ptr<TTableElement> cut(table->DeleteRangeElement(TRangeSpecifier(CellOffset(1, 0), CellOffset(2, 2))));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->GetTable()->GetSlot(0, 0), kEmptySlot | 1u);
    EXPECT_EQ(CellTextOf(table->GetCell(0, 0)), "a");
    std::unique_ptr<THTMLElement> copy(table->CopyRange(TRangeSpecifier(CellOffset(1, 0), CellOffset(2, 2))));
    TTable* copied = static_cast<TTableElement*>(copy.get())->GetTable();
    EXPECT_EQ(copied->GetCell(0, 0)->GetRowSpan(), 2) << "a copy keeps the whole spanning cell";
}

TEST(TableGrid, JoiningRunsTheTextsTogetherAndSplittingPartsThem) {
    TParsedTable parsed("<TABLE><TR><TD>a<TD>&nbsp;<TR><TD>b<TD></TABLE>");
    TTable* table = parsed.table;
    // Joining the whole 2 by 2 block leaves one cell spanning it; the texts a, a no-break space, b
    // and an empty one join to "a b".
    TTableCell* joined = table->JoinCells(TRangeSpecifier(0, CellOffset(2, 2)));
    ASSERT_TRUE(joined);
    EXPECT_EQ(CellTextOf(joined), "a b");
    EXPECT_EQ(joined->GetRowSpan(), 2);
    EXPECT_EQ(joined->GetColumnSpan(), 2);
    EXPECT_EQ(table->GetChildCount(), 1);

    TParsedTable wide("<TABLE><TR><TD COLSPAN=3>abcde</TABLE>");
    // Splitting the three-column cell with 2 and 1 leaves a one-column cell holding "ab" and a
    // two-column cell holding "cde"; the returned object is deleted.
    delete wide.table->SplitCell(wide.table->GetCell(0, 0), 2, 1);
    EXPECT_EQ(GridListing(wide.table), "T\n0 0 1 1\n0 1 1 2\n");
    EXPECT_EQ(CellTextOf(wide.table->GetCell(0, 0)), "ab");
    EXPECT_EQ(CellTextOf(wide.table->GetCell(0, 1)), "cde");
}

TEST(TableGrid, DeletingARowShortensTheCellsThatCrossIt) {
    TParsedTable parsed("<TABLE><TR><TD ROWSPAN=3>a<TD>b<TR><TD>c<TR><TD>d</TABLE>");
    // Deleting row 1 shortens the three-row span of a to two rows.
    parsed.table->DeleteRow(1);
    EXPECT_EQ(GridListing(parsed.table), "T\n0 0 2 1\n0 1 1 1\n1 1 1 1\n");
    TTableElement element(TTableDescriptor(2, 3));
    TCommandStatus status;
    // Deleting columns is disabled when the range covers every column and enabled when one column
    // is left out.
    element.GetTable()->GetCommandStatus(kDeleteColumnCommand, TRangeSpecifier(0, CellOffset(2, 3)), status);
    EXPECT_EQ(status.enabled, 0) << "every column selected";
    element.GetTable()->GetCommandStatus(kDeleteColumnCommand, TRangeSpecifier(0, CellOffset(2, 2)), status);
    EXPECT_EQ(status.enabled, 1);
}

TEST(TableGrid, AColumnCrossedBySpanningCellsSelectsOnlyItsFirstRow) {
    TParsedTable parsed("<TABLE><TR><TD>a<TD>b<TR><TD COLSPAN=2>c</TABLE>");
    TRangeSpecifier range(0, CellOffset(1, 1));
    // GetColumnSelection leaves this range unchanged, while GetRowSelection widens it to the whole
    // first row.
    parsed.table->GetColumnSelection(range);
    EXPECT_EQ(range.start, 0);
    EXPECT_EQ(range.end, CellOffset(1, 1));
    TRangeSpecifier rows(0, CellOffset(1, 1));
    parsed.table->GetRowSelection(rows);
    EXPECT_EQ(rows.end, CellOffset(1, 2));
}
