/*
 * Tests for TContextInfo, which watches a home manager for kCurrentManagerActive and then
 * summarises the current manager's selection. The summary covers style bits, alignment, paragraph
 * and list kinds, colours, sizes and faces, or the background of selected table cells, and it
 * broadcasts kContextChanged with the URL at the selection. TTestManager sets its selection
 * directly and broadcasts kManagerSelectionChanged, which makes the context recompute. TGridTable
 * supplies table cells, and TContextRecorder keeps every message and URL the context sends. Each
 * test makes a manager current through the fixture's MakeCurrent, then selects ranges and reads
 * the context's fields.
 */
#include "editor/model/managers/context_info.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/foundation/drawing/color_table.h"
#include "editor/model/elements/table.h"
#include "editor/model/fonts/font_manager.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"
#include "editor/model/managers/manager_element.h"
#include "editor/model/managers/root_manager.h"
#include "editor/model/managers/tests/manager_test_support.h"
#include "editor/model/managers/text_flow_element.h"
#include "editor/model/text/structure_text.h"
#include "editor/model/text/text_builder.h"
#include "platform/win32/device_context.h"

namespace {

// A manager whose selection the test sets and whose link at the selection the test gives.
class TTestManager : public TManagerElement {
public:
    // Passes 0 as the flags, so none of the options such as kRightHandles is set.
    explicit TTestManager(THTMLElement* subTree) : TManagerElement(subTree, 0) {}

    // Writes the selection fields directly instead of calling SetSelectionRange, so any range can
    // be chosen without the manager being current or having a window port. The broadcast is what
    // makes the context recompute its summary.
    void Select(int32_t start, int32_t end) {
        fSelection.start = start;
        fSelection.end = end;
        BroadcastMessage(kManagerSelectionChanged, this);
    }
    // Fills in the URL from the link field and returns no bundle; the context passes this URL on
    // in kContextChanged.
    TAttributeBundle* GetLink(const TRangeSpecifier&, TURLHandle& url, TAttributeBundle*&) override {
        url = link;
        return nullptr;
    }
    // Checks every command it is asked about and keeps the range it was asked over.
    void GetCommandStatus(long, const TRangeSpecifier& range, TCommandStatus& status) override {
        // Records the range so a test can check that the context forwarded the manager's own
        // selection; the context hands back the mark of 18 and enabled value of 1 unchanged.
        asked = range;
        status.mark = 18;
        status.enabled = 1;
    }

    TURLHandle link;
    // Starts at -1, -1 so a test can tell whether the manager was asked at all.
    TRangeSpecifier asked{-1, -1};
};

// A grid of cells, each given by the test; one cell may stand at several positions.
class TGridTable : public THTMLElement, public MTableGrid {
public:
    // The grid holds rows * columns cell pointers, all null until Put fills them.
    TGridTable(int32_t inRows, int32_t inColumns) : rows(inRows), columns(inColumns), grid(rows * columns) {}

    THTMLElement* GetCellText(int32_t row, int32_t column) override {
        // Any request outside the grid fails the test, which is how AnEmptyTableAsksForNoCell
        // notices a stray request; outside the grid nullptr is returned instead of reading past
        // the vector.
        EXPECT_TRUE(row >= 0 && row < rows && column >= 0 && column < columns) << row << "," << column;
        return row >= 0 && row < rows && column >= 0 && column < columns ? grid[row * columns + column]
                                                                         : nullptr;
    }
    int32_t GetRowCount() override { return rows; }
    int32_t GetColumnCount() override { return columns; }
    // A cell of the background colour, or none; the table keeps it.
    THTMLElement* Cell(const char* bgcolor) {
        // The cell is owned by the cells vector, while grid only points at it, so one cell may
        // fill several positions without being deleted twice.
        auto* cell = new TUnitText(1, ElementKind("cell"));
        auto* bundle = new TAttributeBundle;
        if (bgcolor)
            bundle->SetText(kAttrBGCOLOR, bgcolor, kCopyText);
        cell->SetAttributes(bundle);
        cells.emplace_back(cell);
        return cell;
    }
    void Put(int32_t row, int32_t column, THTMLElement* cell) { grid[row * columns + column] = cell; }

    THTMLElement* Clone() const override { return nullptr; }
    THTMLElement* CopyRange(const TRangeSpecifier&) override { return nullptr; }
    int32_t DeleteRange(TRangeSpecifier&) override { return 0; }
    TElementKind GetKind() const override { return ElementKind("tabl"); }
    void PointToRange(const TPoint&, TRangeSpecifier&) override {}
    void RangeToRect(const TRangeSpecifier&, TRect& rect) override { GetBounds(rect); }
    TRegion* RangeToRegion(const TRangeSpecifier&) override { return nullptr; }
    // Packs rows into the high 16 bits and columns into the low ones, the same packing as CellAt;
    // a 2 by 3 table has length 0x20003.
    int32_t GetLength() const override { return rows << 16 | columns; }
    void CalcSize(TPoint& size) override { size = TPoint(10, 10); }
    void WriteTagStart(THTMLWriter&) override {}

private:
    int32_t rows, columns;
    std::vector<THTMLElement*> grid;
    std::vector<std::unique_ptr<THTMLElement>> cells;
};

// What the context broadcasts, with the URL it gives each time.
class TContextRecorder : public MListener {
public:
    // Keeps every message, but only kContextChanged carries a TURLHandle, so only then is the
    // parameter cast and a URL recorded.
    void ListenToMessage(long message, void* parameter) override {
        messages.push_back(message);
        if (message != kContextChanged)
            return;
        const auto* url = static_cast<const TURLHandle*>(parameter);
        // A handle with no URL is recorded as an empty string, so the URL list still gains one
        // entry for each kContextChanged.
        urls.push_back(url->GetURL() ? url->GetAsString() : "");
    }
    std::vector<long> messages;
    std::vector<std::string> urls;
};

// A table position as the context reads it, with the row in the high 16 bits and the column in the
// low ones; CellAt(2, 1) is 0x20001.
int32_t CellAt(int32_t row, int32_t column) { return row << 16 | column; }

class ContextInfo : public testing::Test {
protected:
    // The home manager has no sub-tree and serves only as the broadcaster the context listens to.
    // The recorder is added here, so every test sees all kContextChanged messages from the first
    // switch onwards.
    ContextInfo() : home(nullptr, 0), context(&home) {
        EnsureGuiApplication();
        context.AddListener(&recorder);
    }

    // Makes the manager current as the root does after a switch.
    void MakeCurrent(TManagerElement* manager) { home.BroadcastMessage(kCurrentManagerActive, manager); }

    TManagerElement home;
    TContextInfo context;
    TContextRecorder recorder;
};

// "plain BOLD" left; "centred" and a teal "teal" centred; a bold heading; two items of a list
// of kind 2; one of a definition list whose terms and definitions share its kind.
TStructureText* SummaryText() {
    // The builder's char and paragraph styles start from the defaults, and the offsets in the
    // comments below follow from the text appended.
    TTextBuilder builder(new TStructureText(4), TStyleRefPair(GetDefaultCharStyle()),
                         TStyleRefPair(GetDefaultParaStyle()));
    // Keeps white space as written, so "plain " holds its trailing space and "BOLD" starts at
    // offset 6.
    builder.SetCollapseWhiteSpace(0);
    // Sets the kind, alignment and list data used by the paragraphs that follow, until it is
    // called again.
    auto paragraph = [&](int32_t kind, int32_t alignment, int32_t listData) {
        builder.SetParaValue(kParaKindValue, kind);
        builder.SetParaValue(kAlignmentValue, alignment);
        builder.SetListData(listData);
    };
    // Sets the style bits and colour before appending. A null colour is passed for plain runs so
    // they go back to the default after the teal one.
    auto run = [&](int32_t bits, const char* text, TColorEntry* colour = nullptr) {
        builder.SetStyleBits(bits);
        builder.SetColor(colour);
        builder.AppendText(text, -1, 0);
    };
    paragraph(kParagraphKind, kLeftAlign, 0);
    run(0, "plain ");
    run(kBoldStyle, "BOLD");  // 6 .. 10
    // Each newline takes one offset: "BOLD" ends at 10, the newline sits at 10, and "centred"
    // starts at 11.
    builder.AppendChar('\n');
    paragraph(kParagraphKind, kCentreAlign, 0);
    run(0, "centred");                                                    // 11 .. 18
    run(0, "teal", TColorTable::FindOrAddColor(TRGBColor(0, 128, 128)));  // 18 .. 22
    builder.AppendChar('\n');
    paragraph(kHeading1Kind, kLeftAlign, 0);
    run(kBoldStyle, "head");  // 23 .. 27
    builder.AppendChar('\n');
    paragraph(kListItemKind, kLeftAlign, 0x0102);
    run(0, "item");  // 28 .. 32
    builder.AppendChar('\n');
    // No paragraph call comes before this item, so it keeps the list data 0x0102 and both items
    // share one list kind.
    run(0, "item");  // 33 .. 37
    builder.AppendChar('\n');
    paragraph(kListItemKind, kLeftAlign, 0x0606);
    run(0, "term");  // 38 .. 42
    builder.AppendChar('\n');
    paragraph(kParagraphKind, kLeftAlign, 0);
    builder.SetPointSize(HTMLSizeToPoints(6));
    // HTMLSizeToPoints(6) against the base size 4 is read back as a relative size of 2.
    run(0, "big");  // 43 .. 46, two steps above the base size 4
    // Back to size 4 so "face" has a relative size of 0, which lets the font cases tell mixed
    // sizes from one size.
    builder.SetPointSize(HTMLSizeToPoints(4));
    TAttribute face(kAttrFACE);
    face.SetText("Courier", kCopyText);
    // The face attribute applies to the run appended next, so "face" at 46 .. 50 reads back as
    // "Courier".
    builder.SetLinkAttribute(&face);
    run(0, "face");  // 46 .. 50
    builder.AppendChar('\n');
    // The built text is detached and returned; the caller passes it to a TTextFlowElement.
    return builder.DetachText();
}

// Either a null entry or the table's entry from GetEntry() counts as the default colour.
bool IsDefaultColour(TColorEntry* colour) { return colour == nullptr || colour == TColorTable::GetEntry(); }

}  // namespace

TEST_F(ContextInfo, TheTextSelectionIsSummarised) {
    // The manager takes the flow element as its sub-tree.
    TTestManager manager(new TTextFlowElement(SummaryText()));
    // The link is set before the switch, so even the first kContextChanged carries it.
    manager.link = TURLHandle("http://example.com/a.html", nullptr);
    MakeCurrent(&manager);
    EXPECT_EQ(context.GetCurrentManager(), &manager);
    EXPECT_EQ(context.baseSize, 4);

    // FindOrAddColor is expected to give back the same entry SummaryText used, so it can be
    // compared by pointer.
    TColorEntry* teal = TColorTable::FindOrAddColor(TRGBColor(0, 128, 128));
    // For {2, 14}, the range covers "plain BOLD" and part of "centred". Bold is neither everywhere
    // nor nowhere, so everywhere is 0 and nowhere lacks kBoldStyle, and the left and centre
    // alignments are ORed. A nowhere of -1 means no style bit appears in the range. For {16, 20},
    // "ed" is plain and "te" teal, so the colours are mixed.
    const struct {
        int32_t start, end;
        int32_t everywhere, nowhere, alignment, kind, mixedKinds, list;
        TColorEntry* colour;
        int mixedColours;
    } cases[] = {
        {7, 9, kBoldStyle, ~kBoldStyle, kLeftAlign, kParagraphKind, 0, 0, nullptr, 0},
        {2, 9, 0, ~kBoldStyle, kLeftAlign, kParagraphKind, 0, 0, nullptr, 0},
        {2, 14, 0, ~kBoldStyle, kLeftAlign | kCentreAlign, kParagraphKind, 0, 0, nullptr, 0},
        {19, 21, 0, -1, kCentreAlign, kParagraphKind, 0, 0, teal, 0},
        {16, 20, 0, -1, kCentreAlign, kParagraphKind, 0, 0, nullptr, 1},
        {15, 25, 0, ~kBoldStyle, kCentreAlign | kLeftAlign, kParagraphKind, 1, 0, nullptr, 1},
        {24, 25, kBoldStyle, ~kBoldStyle, kLeftAlign, kHeading1Kind, 0, 0, nullptr, 0},
        {29, 35, 0, -1, kLeftAlign, kListItemKind, 0, 2, nullptr, 0},
        {39, 40, 0, -1, kLeftAlign, kListItemKind, 0, 5, nullptr, 0},
    };
    // The cases run one after another on the same manager, each selection replacing the last.
    for (const auto& c : cases) {
        manager.Select(c.start, c.end);
        EXPECT_EQ(context.selection.start, c.start);
        EXPECT_EQ(context.selection.end, c.end);
        EXPECT_EQ(context.bitsEverywhere, c.everywhere) << c.start;
        // Only the low 16 bits of bitsNowhere are compared.
        EXPECT_EQ(context.bitsNowhere & 0xFFFF, c.nowhere & 0xFFFF) << c.start;
        EXPECT_EQ(context.alignmentBits, c.alignment) << c.start;
        EXPECT_EQ(context.paragraphKind, c.kind) << c.start;
        EXPECT_EQ(context.mixedParagraphKinds, c.mixedKinds) << c.start;
        EXPECT_EQ(context.listKind, c.list) << c.start;
        // A text manager always shows character formatting, whatever the range.
        EXPECT_NE(context.formatting, 0) << c.start;
        EXPECT_EQ(context.mixedColours, c.mixedColours) << c.start;
        // With mixed colours the reported colour is not checked; otherwise it must be the expected
        // entry or the default.
        if (c.colour)
            EXPECT_EQ(context.colour, c.colour) << c.start;
        else if (!c.mixedColours)
            EXPECT_TRUE(IsDefaultColour(context.colour)) << c.start;
    }
    // {44, 45} lies inside "big" and {47, 48} inside "face", while {44, 48} spans both, so the
    // sizes and faces are mixed and the face is left unchecked.
    const struct {
        int32_t start, end;
        int relative, mixedSizes;
        const char* face;
        int mixedFaces;
    } fonts[] = {
        {44, 45, 2, 0, nullptr, 0},
        {47, 48, 0, 0, "Courier", 0},
        {44, 48, 2, 1, nullptr, 1},
    };
    for (const auto& f : fonts) {
        manager.Select(f.start, f.end);
        EXPECT_EQ(context.relativeSize, f.relative) << f.start << "-" << f.end;
        EXPECT_EQ(context.mixedSizes, f.mixedSizes) << f.start << "-" << f.end;
        EXPECT_EQ(context.mixedFaces, f.mixedFaces) << f.start << "-" << f.end;
        std::string face;
        // faceName holds 16-bit units that are narrowed one by one to char; the loop stops at a
        // null pointer or a zero unit.
        for (const unsigned short* c = context.faceName; c && *c; ++c)
            face += char(*c);
        if (f.face)
            EXPECT_EQ(face, f.face) << f.start << "-" << f.end;
    }
    // One broadcast when the manager became current and one for each selection, each with the link.
    ASSERT_EQ(recorder.urls.size(), std::size(cases) + std::size(fonts) + 1);
    EXPECT_EQ(recorder.urls.back(), "http://example.com/a.html");
}

TEST_F(ContextInfo, ATableGivesTheCommonBackgroundOfItsSelectedCells) {
    // The table becomes the manager's sub-tree, and its cells are owned by the table.
    auto* table = new TGridTable(2, 3);
    // Placed at two positions, so a selection over both must count it once and not report mixed
    // colours.
    THTMLElement* wide = table->Cell("#ff0000");  // spans the first row's first two columns
    table->Put(0, 0, wide);
    table->Put(0, 1, wide);
    // The named colour "red" and the upper-case "#FF0000" are expected to give the same entry as
    // "#ff0000", as the second and first cases show.
    table->Put(0, 2, table->Cell("red"));
    table->Put(1, 0, table->Cell("#FF0000"));
    table->Put(1, 1, table->Cell("#0000ff"));
    table->Put(1, 2, table->Cell(nullptr));
    TTestManager manager(table);
    MakeCurrent(&manager);
    // A table offers no character formatting.
    EXPECT_EQ(context.formatting, 0);
    TColorEntry* red = TColorTable::FindOrAddColor(TRGBColor(255, 0, 0));
    TColorEntry* blue = TColorTable::FindOrAddColor(TRGBColor(0, 0, 255));

    // Ends are exclusive in both rows and columns. {CellAt(0, 0), CellAt(2, 1)} takes rows 0 and 1
    // of column 0: the wide red cell and "#FF0000". {CellAt(0, 1), CellAt(2, 2)} takes the wide
    // cell over the blue one, so the colours are mixed and the first one is reported. The last
    // case lies beyond the grid and falls on cell (1, 2), which has no colour.
    const struct {
        int32_t start, end;
        TColorEntry* colour;
        int mixed;
    } cases[] = {
        {CellAt(0, 0), CellAt(2, 1), red, 0},   // the wide cell and the red one below it
        {CellAt(0, 0), CellAt(1, 3), red, 0},   // the wide cell once, then "red"
        {CellAt(1, 1), CellAt(2, 2), blue, 0},  // one cell
        {CellAt(0, 1), CellAt(2, 2), red, 1},   // red over blue: the first cell's colour
        {CellAt(1, 2), CellAt(2, 3), nullptr, 0},
        {CellAt(1, 1), CellAt(1, 1), nullptr, 0},   // nothing selected
        {CellAt(7, 9), CellAt(9, 12), nullptr, 0},  // beyond the grid: the last cell
    };
    for (const auto& c : cases) {
        manager.Select(c.start, c.end);
        EXPECT_EQ(context.colour, c.colour) << std::hex << c.start << "-" << c.end;
        EXPECT_EQ(context.mixedColours, c.mixed) << std::hex << c.start << "-" << c.end;
    }
    EXPECT_TRUE(context.IsCurrentKind(ElementKind("tabl")));
}

// An empty grid has no cell to clamp a selection to: no position outside it is asked for.
TEST_F(ContextInfo, AnEmptyTableAsksForNoCell) {
    // A 0 by 0 grid, so any GetCellText call fails the check inside TGridTable.
    TTestManager manager(new TGridTable(0, 0));
    MakeCurrent(&manager);
    manager.Select(CellAt(0, 0), CellAt(2, 2));
    EXPECT_EQ(context.colour, nullptr);
    EXPECT_EQ(context.mixedColours, 0);
}

TEST_F(ContextInfo, ImagesFormFieldsAndSourceAreCurrentWithoutCharacterFormatting) {
    TTestManager text(new TTextFlowElement(SummaryText()));
    // Each kind is accepted as current but carries no character formatting.
    for (TElementKind kind : {ElementKind("imag"), ElementKind("inim"), ElementKind("hsrc"),
                              ElementKind("txtf"), ElementKind("popm"), ElementKind("subb")}) {
        // The text is made current first, so formatting is nonzero and its drop to 0 comes from
        // the switch.
        MakeCurrent(&text);
        ASSERT_NE(context.formatting, 0) << kind;
        TTestManager manager(new TUnitText(3, kind));
        MakeCurrent(&manager);
        EXPECT_EQ(context.GetCurrentManager(), &manager) << kind;
        EXPECT_EQ(context.formatting, 0) << kind;
        manager.Select(1, 2);
        // The context forwards the command to the current manager over that manager's selection,
        // which TTestManager records in asked.
        TCommandStatus status = context.GetCommandStatus(13);
        EXPECT_EQ(status.mark, 18) << kind;
        EXPECT_EQ(status.enabled, 1) << kind;
        EXPECT_EQ(manager.asked.start, 1) << kind;
        EXPECT_EQ(manager.asked.end, 2) << kind;
        EXPECT_TRUE(context.IsCurrentKind(kind)) << kind;
        // The switch to none happens before manager is destroyed at the end of the iteration.
        MakeCurrent(nullptr);
    }
}

// A manager of another kind (an applet, a check box, a plain text without an embedding text)
// makes the context forget the summary and leaves it without a current manager.
TEST_F(ContextInfo, AnyOtherManagerResetsTheSummary) {
    TTestManager text(new TTextFlowElement(SummaryText()));
    // None of these kinds is taken as a current manager.
    for (TElementKind kind : {ElementKind("aplt"), ElementKind("chbx"), ElementKind("text")}) {
        MakeCurrent(&text);
        text.Select(7, 9);
        ASSERT_EQ(context.bitsEverywhere, kBoldStyle);
        TTestManager other(new TUnitText(3, kind));
        MakeCurrent(&other);
        EXPECT_EQ(context.GetCurrentManager(), nullptr) << kind;
        EXPECT_EQ(context.bitsEverywhere, 0) << kind;
        // The test expects a reset to leave alignmentBits at 1 and formatting at 0.
        EXPECT_EQ(context.alignmentBits, 1) << kind;
        EXPECT_EQ(context.formatting, 0) << kind;
        EXPECT_EQ(context.baseSize, 4) << kind;  // kept by a reset
        TCommandStatus status = context.GetCommandStatus(13);
        // Without a current manager a command reads as mark -1 and disabled, and no kind is
        // accepted.
        EXPECT_EQ(status.mark, -1) << kind;
        EXPECT_EQ(status.enabled, 0) << kind;
        EXPECT_FALSE(context.CanAcceptKind(ElementKind("imag"))) << kind;
        EXPECT_FALSE(context.IsCurrentKind(kind)) << kind;
        // The forgotten manager is not listened to: its selection changes tell nothing.
        size_t told = recorder.urls.size();
        // text was current before the reset, so its selection change shows whether the context
        // still listens to it.
        text.Select(0, 1);
        EXPECT_EQ(recorder.urls.size(), told) << kind;
    }
}

TEST_F(ContextInfo, URLNoticesArePassedOnAndTheSummaryStays) {
    TTestManager manager(new TTextFlowElement(SummaryText()));
    MakeCurrent(&manager);
    manager.Select(7, 9);
    TURLHandle notice("http://example.com/notice.html", nullptr);
    // The notice is sent through home, the broadcaster the context listens to.
    home.BroadcastMessage(kURLNotice, &notice);
    EXPECT_EQ(recorder.urls.back(), "http://example.com/notice.html");
    EXPECT_EQ(context.bitsEverywhere, kBoldStyle);
    // Without a manager the summary keeps its values, and a mode switch tells nothing.
    MakeCurrent(nullptr);
    size_t told = recorder.urls.size();
    // With no current manager, a mode switch sends no kContextChanged.
    home.BroadcastMessage(kEditModeSwitched, &home);
    EXPECT_EQ(recorder.urls.size(), told);
    EXPECT_EQ(context.bitsEverywhere, kBoldStyle);
}

TEST_F(ContextInfo, AManagerThatGoesIsForgotten) {
    {
        // The manager lives only inside this block.
        TTestManager manager(new TTextFlowElement(SummaryText()));
        MakeCurrent(&manager);
        EXPECT_EQ(context.GetCurrentManager(), &manager);
    }
    // Destroying the manager leaves the context without a current one, and commands read as mark
    // -1.
    EXPECT_EQ(context.GetCurrentManager(), nullptr);
    EXPECT_EQ(context.GetCommandStatus(13).mark, -1);
}

TEST(ContextInfoLife, AContextThatGoesTellsItsListeners) {
    TContextRecorder recorder;
    {
        // root is declared before context, so the context is destroyed first while root still
        // exists.
        TManagerElement root(nullptr, 0);
        TContextInfo context(&root);
        context.AddListener(&recorder);
    }
    // Destroying the context sends kBroadcasterDying once and nothing else; the recorder outlives
    // it, so it can check this.
    EXPECT_EQ(recorder.messages, std::vector<long>{kBroadcasterDying});
}
