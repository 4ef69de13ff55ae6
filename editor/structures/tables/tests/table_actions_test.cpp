// The undoable table edits: each, done, undone and redone, gives back byte for byte the HTML it
// started from and the HTML it made; a divider drag that went nowhere makes no edit; an Insert
// Table that cannot be made says so and inserts nothing.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "editor/foundation/services/alert.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"
#include "editor/structures/tables/table_actions.h"
#include "editor/structures/tables/table_commands.h"
#include "editor/structures/tables/table_dialog.h"
#include "editor/structures/tables/tests/table_test_support.h"

namespace {

// Four rows of four columns with a row span, a column span, a percent width, a colour, a header
// cell, a caption and a comment, so every edit must carry all of these through.
const char kTablePage[] =
    "<HTML><BODY><TABLE BORDER=1 WIDTH=400><CAPTION>Prices</CAPTION><!-- kept -->"
    "<TR><TD ROWSPAN=2>a<TD WIDTH=\"30%\">b<TD>c<TD>d"
    "<TR><TD>e<TD COLSPAN=2 BGCOLOR=\"#00ff00\">f"
    "<TR><TH>g<TD>h<TD>i<TD>j"
    "<TR><TD>k<TD>l<TD>m<TD>n</TABLE></BODY></HTML>";

// One edit: a name for failure messages, the factory that makes its action, and the range handed
// to Do.
struct TEditCase {
    const char* name;
    std::function<TCommandAction*(TTable*)> make;
    TRangeSpecifier range;
};

// A range from cell (r0, c0) to cell (r1, c1); the cases treat the end as one past the last row
// and column, as Cells(2, 0, 4, 4) covering two rows shows.
TRangeSpecifier Cells(int32_t r0, int32_t c0, int32_t r1, int32_t c1) {
    return TRangeSpecifier(CellOffset(r0, c0), CellOffset(r1, c1));
}

// The pasted block: two rows of the table itself, copied.
TCommandAction* PasteRows(TTable* table) {
    struct TPaste : TCommandAction {
        TPaste(TTable* t) : TCommandAction(t, kPasteCommand), table(t) {}
        // Copies rows 2 and 3 and inserts them at row 1; the end returned by the insert becomes
        // the range's end.
        void Do(TRangeSpecifier& range) override {
            auto* copy = static_cast<TTableElement*>(table->CopyRange(Cells(2, 0, 4, 4)));
            copy->SetHoldsRows(1);
            saved = range;
            range.end = table->InsertElement(copy, TRangeSpecifier(CellOffset(1, 0), CellOffset(1, 0)));
        }
        // Removes the range of the two inserted rows, then deletes the rows themselves, the higher
        // one first so that index 1 still names its row.
        void Undo(TRangeSpecifier&) override {
            delete table->DeleteRangeElement(Cells(1, 0, 3, 4));
            table->DeleteRow(2);
            table->DeleteRow(1);
        }
        void Redo(TRangeSpecifier& range) override { Do(range); }
        TTable* table;
        TRangeSpecifier saved;
    };
    return new TPaste(table);
}

}  // namespace

TEST(TableActions, EveryEditUndoesAndRedoesToTheSameHTML) {
    TTableMakerScope maker;
    // These commands get their range only when Do is called, so an empty range is passed here.
    auto commandOf = [](long code) {
        return [code](TTable* table) { return table->DoCommand(code, TRangeSpecifier(), 0); };
    };
    auto attribute = [](TTable* table) {
        auto* bundle = new TAttributeBundle;
        bundle->SetAttribute(kAttrHEIGHT, kIntegerKind, 40);
        return static_cast<TCommandAction*>(new TChangeCellAttributeAction(table, bundle, 0));
    };
    TEditCase cases[] = {
        {"insert rows", commandOf(kInsertRowCommand), Cells(1, 1, 3, 2)},
        {"insert columns", commandOf(kInsertColumnCommand), Cells(0, 1, 1, 3)},
        {"delete rows", commandOf(kDeleteRowCommand), Cells(2, 0, 3, 4)},
        {"delete rows under a span", commandOf(kDeleteRowCommand), Cells(1, 0, 2, 4)},
        {"delete columns", commandOf(kDeleteColumnCommand), Cells(0, 1, 4, 3)},
        {"join", commandOf(kJoinCellsCommand), Cells(2, 1, 4, 3)},
        {"split columns", [](TTable* t) { return t->DoCommand(kSplitCellColumnsCommand, Cells(1, 2, 2, 4), 0); },
         Cells(1, 2, 2, 4)},
        {"split rows", [](TTable* t) { return t->DoCommand(kSplitCellRowsCommand, Cells(0, 0, 2, 1), 0); },
         Cells(0, 0, 2, 1)},
        {"cell type", [](TTable* t) { return t->DoCommand(kCellTypeCommand, TRangeSpecifier(), 0); }, Cells(0, 1, 2, 3)},
        {"cell height", attribute, Cells(3, 2, 4, 3)},
        {"column divider", [](TTable* t) { return MakeDividerAction(t, 1, 2, 25, 0); }, Cells(0, 0, 1, 1)},
        {"row divider", [](TTable* t) { return MakeDividerAction(t, 0, 1, 12, 0); }, Cells(0, 0, 1, 1)},
        {"inserted column divider", [](TTable* t) { return MakeDividerAction(t, 1, 2, 30, 1); }, Cells(0, 0, 1, 1)},
        {"inserted row divider", [](TTable* t) { return MakeDividerAction(t, 0, 3, 20, 1); }, Cells(0, 0, 1, 1)},
        {"paste rows", PasteRows, Cells(1, 0, 1, 0)},
    };
    // Each case starts from a freshly read page, so no edit sees another's results.
    for (const TEditCase& c : cases) {
        TReadPage page(kTablePage);
        std::vector<TTableElement*> tables = TablesOf(page);
        ASSERT_EQ(tables.size(), 1u);
        TTableElement* element = tables.front();
        TTable* table = element->GetTable();
        // Undo must restore the grid's listing of cells and spans as well as the HTML.
        const std::string before = TableHTML(element), grid = GridListing(table);
        std::unique_ptr<TCommandAction> action(c.make(table));
        ASSERT_TRUE(action) << c.name;
        TRangeSpecifier range = c.range;
        action->Do(range);
        const std::string after = TableHTML(element);
        EXPECT_NE(after, before) << c.name;
        action->Undo(range);
        EXPECT_EQ(TableHTML(element), before) << c.name;
        EXPECT_EQ(GridListing(table), grid) << c.name;
        // Redo gets a fresh copy of the case's range, since Do and Undo take range by reference
        // and may have changed it.
        TRangeSpecifier again = c.range;
        action->Redo(again);
        EXPECT_EQ(TableHTML(element), after) << c.name;
        // A second undo after the redo must again give the starting HTML.
        action->Undo(range);
        EXPECT_EQ(TableHTML(element), before) << c.name << " (second undo)";
        action->Commit(1);
    }
}

TEST(TableActions, InsertingRowsAddsAsManyAsAreSelectedBelowThem) {
    TTableMakerScope maker;
    TReadPage page(kTablePage);
    TTable* table = TablesOf(page).front()->GetTable();
    std::unique_ptr<TCommandAction> action(table->DoCommand(kInsertRowCommand, TRangeSpecifier(), 0));
    // Rows 1 to 3 of column 0 are selected, so three rows of no-break spaces are added below row
    // 3, which keeps its text.
    TRangeSpecifier range = Cells(1, 0, 4, 1);
    action->Do(range);
    EXPECT_EQ(table->Rows(), 7);
    EXPECT_EQ(CellTextOf(table->GetCell(4, 1)), "\xA0");
    EXPECT_EQ(CellTextOf(table->GetCell(3, 0)), "k");
    EXPECT_EQ(CellTextOf(table->GetCell(6, 0)), "\xA0");
    action->Undo(range);
    EXPECT_EQ(table->Rows(), 4);
    action->Commit(1);

    std::unique_ptr<TCommandAction> remove(table->DoCommand(kDeleteColumnCommand, TRangeSpecifier(), 0));
    // Columns 1 and 2 are deleted, leaving 2, and the range's start moves to the first deleted
    // column.
    TRangeSpecifier columns = Cells(0, 1, 4, 3);
    remove->Do(columns);
    EXPECT_EQ(columns.start, CellOffset(0, 1)) << "the caret at the first deleted column";
    EXPECT_EQ(table->Columns(), 2);
    remove->Undo(columns);
    EXPECT_EQ(table->Columns(), 4);
    remove->Commit(1);
}

TEST(TableActions, ADividerDragOfNoDistanceMakesNoEdit) {
    TTableMakerScope maker;
    TReadPage page(kTablePage);
    TTable* table = TablesOf(page).front()->GetTable();
    // A drag of distance 0 gives no action for either value of the second argument and either
    // value of the last.
    for (int column : {0, 1})
        for (int control : {0, 1})
            EXPECT_EQ(MakeDividerAction(table, column, 1, 0, control), nullptr);
    // This action exists, but doing it must leave the HTML unchanged.
    std::unique_ptr<TCommandAction> outside(MakeDividerAction(table, 0, 0, 10, 0));
    const std::string before = TableHTML(TablesOf(page).front());
    TRangeSpecifier range;
    outside->Do(range);
    EXPECT_EQ(TableHTML(TablesOf(page).front()), before) << "divider 0 lies above the table";
}

TEST(TableActions, AnInsertTableThatCannotBeMadeIsReportedAndInsertsNothing) {
    // static so that the presenter lambda can reach it without a capture.
    static std::vector<std::string> shown;
    shown.clear();
    SetAlertPresenter([](const char* text, int, int, int) { shown.push_back(text ? text : ""); });
    // A 32768 by 32768 table gives no element and exactly one alert.
    TTableDescriptor huge(1 << 15, 1 << 15);
    EXPECT_EQ(MakeInsertedTable(huge), nullptr);
    EXPECT_EQ(shown.size(), 1u);
    // A 2 by 2 table is made and shows no further alert.
    std::unique_ptr<TTableElement> made(MakeInsertedTable(TTableDescriptor(2, 2)));
    EXPECT_TRUE(made);
    EXPECT_EQ(shown.size(), 1u);
    // The presenter is cleared so later code does not write into shown.
    SetAlertPresenter(static_cast<TAlertPresenter>(nullptr));
}

TEST(TableActions, TheDialogKeepsItsValuesWithinTheirRanges) {
    TTableDialogValues values(TTableDescriptor{});
    EXPECT_EQ(values.widthChoice, kPixelsChoice);
    // In percent mode a width of 150 is brought back to 100, and pixel cell widths are not
    // offered.
    values.WidthUnitChanged(kPercentChoice);
    values.width = "150";
    values.WidthChanged();
    EXPECT_EQ(values.width, "100");
    EXPECT_FALSE(values.cellPixelsOffered);
    values.WidthUnitChanged(kPixelsChoice);
    EXPECT_TRUE(values.cellPixelsOffered);
    // Zero rows cannot be accepted, and Store refuses more than 99 rows.
    values.rows = "0";
    EXPECT_FALSE(values.CanAccept());
    values.rows = "120";
    TTableDescriptor into;
    EXPECT_FALSE(values.Store(into)) << "rows above 99";
    values.rows = "4";
    ASSERT_TRUE(values.Store(into));
    EXPECT_EQ(into.rows, 4);
    // A popup grid made with 8 has cells 16 high. Tracking far to the right stops at 10 columns,
    // and a point outside the grid chooses nothing.
    TTablePopupGrid popup(8);
    EXPECT_EQ(popup.cellHeight, 16);
    popup.Track(5000, 20);
    EXPECT_EQ(popup.columns, 10);
    EXPECT_EQ(popup.rows, 2);
    popup.Track(-5, 3);
    EXPECT_FALSE(popup.Chosen(true)) << "outside the grid the dialog opens instead";
}
