// Column widths, row heights and the table's size, on the examples the layout is known by.

#include <gtest/gtest.h>

#include "editor/structures/tables/tests/table_test_support.h"

namespace {

// Members are built in declaration order, so maker installs the table maker before page reads the
// page; maker must stay declared first. front() assumes the page holds at least one table.
struct TSizedTable {
    explicit TSizedTable(const std::string& table) : page("<HTML><BODY>" + table + "</BODY></HTML>") {
        element = TablesOf(page).front();
        grid = element->GetTable();
    }
    // The table laid out in the available width.
    TPoint LayOut(int32_t width, int32_t height = 10000) {
        // CalcSize takes the room available in size and writes the table's laid-out size back into
        // it.
        TPoint size(width, height);
        grid->CalcSize(size);
        return size;
    }
    TTableMakerScope maker;
    TReadPage page;
    TTableElement* element;
    TTable* grid;
};

}  // namespace

// Worked cases: 5·3/4 is 3.75 and rounds to 4; 1·1/2 is 0.5 and rounds up to 1; 40000·3/100 and
// 3·40000/100 both give 1200.
TEST(TableSizing, ScaleRoundedRoundsSmallFactorsAndDividesLargeOnesFirst) {
    struct Case {
        int32_t x, y, z, scaled;
    } cases[] = {{6, 100, 100, 6}, {1, 1, 2, 1}, {5, 3, 4, 4}, {40000, 3, 100, 1200}, {3, 40000, 100, 1200}, {600, 50, 100, 300}};
    for (const Case& c : cases)
        EXPECT_EQ(ScaleRounded(c.x, c.y, c.z), c.scaled) << c.x << " " << c.y << " " << c.z;
}

// An empty cell's minimum and maximum widths both fall to kSmallestCellSize, and the table then
// lays out at its minimum width of 13, with the column 6 wide.
TEST(TableSizing, AnEmptyCellMakesTheNarrowestTable) {
    TSizedTable t("<TABLE BORDER=1><TR><TD></TD></TR></TABLE>");
    TPoint size = t.LayOut(600);
    EXPECT_EQ(t.grid->GetCell(0, 0)->GetMinWidth(), kSmallestCellSize);
    EXPECT_EQ(t.grid->GetCell(0, 0)->GetMaxWidth(), kSmallestCellSize);
    EXPECT_EQ(t.grid->GetColumnWidth(0), 6);
    EXPECT_EQ(t.grid->GetMinimumWidth(), 13);
    EXPECT_EQ(size.x, 13);
    EXPECT_GE(t.grid->GetRowHeight(0), kSmallestCellSize);
}

// The two 60% cells ask for 120% together, so each is cut back to an even share, and together they
// fill 399 of the 400.
TEST(TableSizing, PercentagesAboveAHundredAreCutToShareIt) {
    TSizedTable t("<TABLE WIDTH=400 BORDER=0 CELLSPACING=0><TR><TD WIDTH=\"60%\">a<TD WIDTH=\"60%\">b</TABLE>");
    t.LayOut(800);
    EXPECT_NEAR(t.grid->GetColumnWidth(0), t.grid->GetColumnWidth(1), 1);
    EXPECT_EQ(t.grid->GetColumnWidth(0) + t.grid->GetColumnWidth(1), 400 - 1);
}

// The table takes 50% of 600, that is 300, and its two columns share 300 − 9 − 6 − 1 + 7 = 291.
TEST(TableSizing, APercentTableTakesItsShareOfTheRoomBeforeTheOverhead) {
    TSizedTable t("<TABLE WIDTH=\"50%\" BORDER=1 CELLSPACING=2><TR><TD>a<TD>b</TABLE>");
    TPoint size = t.LayOut(600);
    EXPECT_EQ(size.x, 300);
    EXPECT_EQ(t.grid->GetColumnWidth(0) + t.grid->GetColumnWidth(1), 300 - (3 * 2 + 2 + 1) - 2 * 3 - 1 + 7);
}

// The 301 of HEIGHT leaves 300 for the three rows; the last row takes the remainder, so it is
// never shorter than the first.
TEST(TableSizing, ExtraHeightGoesToTheRowsAndTheLastTakesTheRest) {
    TSizedTable t("<TABLE HEIGHT=301 BORDER=0 CELLSPACING=0><TR><TD>a<TR><TD>b<TR><TD>c</TABLE>");
    TSizedTable plain("<TABLE BORDER=0 CELLSPACING=0><TR><TD>a<TR><TD>b<TR><TD>c</TABLE>");
    t.LayOut(600);
    plain.LayOut(600);
    int32_t rows = t.grid->GetRowHeight(0) + t.grid->GetRowHeight(1) + t.grid->GetRowHeight(2);
    EXPECT_EQ(rows, 300);
    EXPECT_GE(t.grid->GetRowHeight(2), t.grid->GetRowHeight(0));
    EXPECT_EQ(plain.grid->GetMinimumHeight(), 1 + 3 * plain.grid->GetRowHeight(0));
}

// The five lines of the spanning cell need more height than two plain rows give. Cell (1, 1) is
// "y", which the span from above pushes into column 1.
TEST(TableSizing, ARowSpanningCellTallerThanItsRowsMakesThemTaller) {
    TSizedTable t("<TABLE BORDER=0><TR><TD ROWSPAN=2>a<BR>b<BR>c<BR>d<BR>e<TD>x<TR><TD>y</TABLE>");
    TSizedTable flat("<TABLE BORDER=0><TR><TD>a<TD>x<TR><TD>b<TD>y</TABLE>");
    t.LayOut(600);
    flat.LayOut(600);
    EXPECT_GT(t.grid->GetRowHeight(0), flat.grid->GetRowHeight(0));
    EXPECT_GT(t.grid->GetRowHeight(1), flat.grid->GetRowHeight(1));
    TRect spanning, below;
    t.grid->GetCell(0, 0)->GetBounds(spanning);
    t.grid->GetCell(1, 1)->GetBounds(below);
    EXPECT_EQ(spanning.bottom, below.bottom) << "placed over both rows";
}

// The table's height is the grid's height plus the caption's height.
TEST(TableSizing, ACaptionAtTheBottomLiesRightUnderTheGrid) {
    TSizedTable t("<TABLE BORDER=1><CAPTION ALIGN=BOTTOM>Caption</CAPTION><TR><TD>a</TABLE>");
    TPoint size = t.LayOut(600);
    TRect grid, caption;
    t.grid->GetGridRect(grid);
    t.grid->GetCaption()->GetBounds(caption);
    EXPECT_EQ(caption.top, grid.bottom);
    TPoint captionSize;
    t.grid->GetCaptionSize(captionSize);
    EXPECT_EQ(size.y, grid.GetHeight() + captionSize.y);
}

// Setting a width of 300 leaves a grid width of 290. A new element for TTableDescriptor(5, 7)
// measures 110 by 110.
TEST(TableSizing, ResizingATableRewritesItsWidth) {
    TTableDescriptor d;
    TTableElement element(d);
    element.SetSize(TPoint(300, 110));
    EXPECT_EQ(element.GetTable()->GetWidth(), 300 - 8 - 2);
    TTableElement fresh(TTableDescriptor(5, 7));
    TRect b;
    fresh.GetBounds(b);
    EXPECT_EQ(b.GetWidth(), 110);
    EXPECT_EQ(b.GetHeight(), 110);
}
