/*
 * Tests how a manager element turns presses, cursor and status queries, scrolling, commands,
 * drops, searches and saved view states into calls on its content, its root and the installed
 * tracker and action makers. Each ManagerTest case starts from the fixture tree in
 * manager_test_support.h: a root, a three-unit front text and a nested manager around a four-unit
 * text. Each case drives a manager and then reads back the counters and vectors kept by the
 * recording texts, trackers, window and action maker. Expected offsets and rectangles follow from
 * the text's ten-pixel units, with the nested text's left edge at x 54 and its top at the
 * manager's top plus 4. Makers and sources installed during a test point at locals, so each test
 * uninstalls them before it returns.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "editor/foundation/objects/thrown_codes.h"
#include "editor/foundation/services/input_event.h"
#include "editor/model/elements/tests/element_test_support.h"
#include "editor/model/managers/drag_support.h"
#include "editor/model/managers/manager_element.h"
#include "editor/model/managers/minature_element.h"
#include "editor/model/managers/saved_view_state.h"
#include "editor/model/managers/tests/manager_test_support.h"
#include "testing/thrown_code.h"

namespace {

// Builds a press at (x, y) with only the left button held unless other modifier bits are passed.
TMouseEvent Press(int x, int y, int modifiers = TModifierState::kLeftButton) {
    return TMouseEvent(modifiers, TPoint(x, y), 0);
}

// Left button plus Shift, the modifiers the tests below expect to produce an extending selection
// (kSelectExtending).
constexpr int kShift = TModifierState::kLeftButton | TModifierState::kShiftKey;

// A dragger that holds the button for a while before it answers that nothing moved.
class TSlowTrackers : public TRecordingTrackers {
public:
    // Waits 600 ms before making the recording dragger, so the button is held long enough that the
    // manager keeps the selection instead of placing a caret when nothing was dragged.
    TTracker* MakeDragger(THTMLDraggable* draggable, const TMouseEvent& event, TDrawingPort* port) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        return TRecordingTrackers::MakeDragger(draggable, event, port);
    }
};

// Drag data described by the formats it offers.
class TFakeDrag : public TDragInfo {
public:
    // A format counts when it is listed in formats and, if only data from this process is asked
    // for, local is set. Example: formats {kRichText} with local 0 answers 0 when asked with
    // fromThisProcess 1, and 1 when asked with 0.
    int OffersFormat(TDragFormat format, int fromThisProcess) override {
        for (TDragFormat f : formats)
            if (f == format)
                return !fromThisProcess || local;
        return 0;
    }
    int IsFromThisProcess() override { return local; }
    int32_t CountFormats() override { return int32_t(formats.size()); }
    // Goes through the same check with fromThisProcess 1, so a drag with local 0 carries no
    // element even when element is set.
    THTMLElement* GetData(TDragFormat format) override { return OffersFormat(format, 1) ? element : nullptr; }
    int IsFromPasteBoard(THTMLElement*) override { return fromPasteBoard; }

    std::vector<TDragFormat> formats;
    int local = 1;
    int fromPasteBoard = 0;
    THTMLElement* element = nullptr;
};

// A miniature of a box.
class TBoxMiniature : public TMinatureElement {
public:
    TBoxMiniature() : TMinatureElement(500) {}
    THTMLElement* Clone() const override { return new TBoxMiniature; }
    void WriteTagStart(THTMLWriter&) override {}
    // Shows the box it holds; const_cast lets this const getter hand the member out as a mutable
    // element.
    THTMLElement* GetShownElement() const override { return const_cast<TBoxElement*>(&shown); }
    // Cloning by kind is passed through to the shown box instead of being answered by the
    // miniature itself.
    THTMLElement* CloneIfKind(TElementKind kind) override { return shown.CloneIfKind(kind); }
    TBoxElement shown;
};

}  // namespace

// With selection 1..3 covering x 64 to 84 of the text, a press at x 70 falls inside it. The
// manager tracks handles on its content and makes a dragger instead of passing the press on. The
// caret lands at (70 - 54 + 5) / 10 = 2.
TEST_F(ManagerTest, APressOnTheSelectionTracksItsHandlesAndAQuickOnePlacesTheCaret) {
    nested->MakeCurrent();
    nested->SetSelection(TRangeSpecifier(1, 3));
    EXPECT_EQ(nested->MouseDown(Press(70, 5), 1), nullptr);
    EXPECT_EQ(inner->handleTracks, 1);
    EXPECT_EQ(inner->presses, 0);
    ASSERT_EQ(trackers.made.size(), 1u);
    EXPECT_TRUE(trackers.made[0].dragger);
    // Nothing was dragged and the button came up at once: a caret at the press.
    EXPECT_EQ(nested->GetSelectionSpecifier().start, 2);
    EXPECT_EQ(nested->GetSelectionSpecifier().end, 2);
}

// The same press as the test above, made through TSlowTrackers. The fixture's trackers are
// reinstalled at the end because slow is a local that dies with the test.
TEST_F(ManagerTest, ALongPressThatDoesNotDragKeepsTheSelection) {
    TSlowTrackers slow;
    TTrackerMaker::Install(&slow);
    nested->MakeCurrent();
    nested->SetSelection(TRangeSpecifier(1, 3));
    nested->MouseDown(Press(70, 5), 1);
    EXPECT_EQ(nested->GetSelectionSpecifier().start, 1);
    EXPECT_EQ(nested->GetSelectionSpecifier().end, 3);
    TTrackerMaker::Install(&trackers);
}

// Each case presses at x 80, outside any selection. The content sees the press first, and because
// it answers nullptr the manager goes on to make a scrolling tracker whose selectable records the
// mode, click count and manager.
TEST_F(ManagerTest, APressElsewhereGoesToTheContentThenSelects) {
    nested->MakeCurrent();
    struct Case {
        int modifiers, clicks;
        int32_t mode, trackedClicks;
    } cases[] = {{TModifierState::kLeftButton, 1, kSelectByPress, 1},
                 {kShift, 1, kSelectExtending, 1},
                 {TModifierState::kLeftButton, (5 << 16) | 2, kSelectByClicks, 2}};
    // The third case passes clicks as (5 << 16) | 2. Only the 2 reaches the tracker as its click
    // count, and TrackPointToRange on the content also records 2.
    for (const Case& c : cases) {
        // Cleared each round so made[0] is always this press's tracker.
        trackers.made.clear();
        inner->presses = 0;
        EXPECT_EQ(nested->MouseDown(Press(80, 5, c.modifiers), c.clicks), nullptr);
        EXPECT_EQ(inner->presses, 1);
        ASSERT_EQ(trackers.made.size(), 1u) << c.clicks;
        EXPECT_FALSE(trackers.made[0].dragger);
        EXPECT_EQ(trackers.made[0].mode, c.mode);
        EXPECT_EQ(trackers.made[0].clickCount, c.trackedClicks);
        EXPECT_EQ(trackers.made[0].manager, nested);
    }
    EXPECT_EQ(inner->trackedClicks, 2);
    EXPECT_EQ(nested->GetSelectionSpecifier().end, 4);  // the clicks selected the line
    // An action of the content ends the press.
    nested->SetSelection(TRangeSpecifier(0, 0));
    // With pressAnswer set, inner's MouseDown returns a TNullCommandAction. The manager returns
    // that action and makes no tracker.
    inner->pressAnswer = 1;
    trackers.made.clear();
    std::unique_ptr<TCommandAction> action(nested->MouseDown(Press(80, 5), 1));
    EXPECT_NE(action, nullptr);
    EXPECT_TRUE(trackers.made.empty());
}

// Root presses at (70, 9) fall on the nested manager's box. On the nested manager, (70, 1) lies in
// the band above its text, which starts at y 4, while (70, 6) lies on the text.
TEST_F(ManagerTest, ThePressOfANestedManagerDependsOnWhereItFalls) {
    // Not current: a single click selects the nested manager as an object of its parent.
    std::unique_ptr<TCommandAction> action(root->MouseDown(Press(70, 9), 1));
    EXPECT_NE(action, nullptr);
    EXPECT_EQ(inner->browseClicks, 1);
    // 3 to 7: the flow's PointToRange hits the nested manager and returns its offset 3, after the
    // three-unit front text, through 3 plus its length of 4.
    EXPECT_EQ(root->GetSelectionSpecifier().start, 3);
    EXPECT_EQ(root->GetSelectionSpecifier().end, 7);
    // Current: its border band selects it in its parent, its inside goes to its content.
    nested->MakeCurrent();
    action.reset(nested->MouseDown(Press(70, 1), 1));
    EXPECT_NE(action, nullptr);
    EXPECT_TRUE(root->IsCurrentManager());
    EXPECT_EQ(root->GetSelectionSpecifier().start, 3);
    EXPECT_EQ(root->GetSelectionSpecifier().end, 7);
    EXPECT_EQ(inner->presses, 0);
    nested->MakeCurrent();
    action.reset(nested->MouseDown(Press(70, 6), 1));
    EXPECT_EQ(inner->presses, 1);
    // A press on a handle resizes (nothing here, with no resize tracker installed).
    action.reset(nested->MouseDown(Press(94, 8), 1));
    EXPECT_NE(action, nullptr);
    EXPECT_EQ(inner->presses, 1);
    // More clicks make it current and select inside it.
    root->MakeCurrent();
    trackers.made.clear();
    // A double click from the root makes the nested manager current, and the one tracker made
    // belongs to it, not to the root.
    action.reset(root->MouseDown(Press(70, 9), 2));
    EXPECT_TRUE(nested->IsCurrentManager());
    ASSERT_EQ(trackers.made.size(), 1u);
    EXPECT_EQ(trackers.made[0].manager, nested);
}

// editMode 0 puts the root in browse mode. Presses then reach the content only of managers whose
// live content is set; the root's own is set in TTestRoot's constructor.
TEST_F(ManagerTest, InBrowseModePressesGoToLiveContent) {
    root->editMode = 0;
    EXPECT_EQ(root->MouseDown(Press(70, 9), 1), nullptr);
    EXPECT_EQ(inner->presses, 0);  // the nested manager has no live content
    ASSERT_EQ(trackers.made.size(), 1u);
    EXPECT_EQ(trackers.made[0].mode, -1);  // the root scrolls over a plain trackable
    nested->SetLiveContent(1);
    root->MouseDown(Press(70, 9), 1);
    EXPECT_EQ(inner->presses, 1);
    // A nested manager without live content takes no cursor; with it its content does.
    inner->cursorAnswer = 1;
    // (70, 9) is over the text, so inner is asked and gives cursorAnswer 1. (51, 1) is in the band
    // around it, so inner is not asked and cursorsAsked stays 1.
    EXPECT_EQ(nested->AdjustCursor(TPoint(70, 9)), 1);
    EXPECT_EQ(nested->AdjustCursor(TPoint(51, 1)), 0);
    EXPECT_EQ(inner->cursorsAsked, 1);
}

// DragSelection returns 1 when it takes the press. While the manager is active, Shift inside the
// selection starts an extending selection tracker. After DeactivateManager that same press is
// refused, and so is a plain press outside the selection. A plain press inside succeeds once the
// dragger's Track answers dragAnswer 1.
TEST_F(ManagerTest, ShiftDraggingInsideTheSelectionExtendsItOnlyWhenActive) {
    nested->MakeCurrent();
    nested->SetSelection(TRangeSpecifier(1, 3));
    EXPECT_EQ(nested->DragSelection(Press(70, 5, kShift)), 1);
    ASSERT_EQ(trackers.made.size(), 1u);
    EXPECT_EQ(trackers.made[0].mode, kSelectExtending);
    nested->DeactivateManager();
    EXPECT_EQ(nested->DragSelection(Press(70, 5, kShift)), 0);
    EXPECT_EQ(nested->DragSelection(Press(90, 5)), 0);  // outside the selection
    trackers.dragAnswer = 1;
    EXPECT_EQ(nested->DragSelection(Press(70, 5)), 1);
}

// Selection 1..2 covers x 64 to 74. At x 66 the manager sets the cursor itself without asking
// inner; at x 80 it asks inner.
TEST_F(ManagerTest, CursorsAndStatusOfTheCurrentManager) {
    nested->MakeCurrent();
    nested->SetSelection(TRangeSpecifier(1, 2));
    EXPECT_EQ(nested->AdjustCursor(TPoint(66, 5)), 1);  // the arrow over the selection
    EXPECT_EQ(inner->cursorsAsked, 0);
    EXPECT_EQ(nested->AdjustCursor(TPoint(80, 5)), 1);
    EXPECT_EQ(inner->cursorsAsked, 1);
    // A body whose selection is one embedded element lets the body decide.
    inner->kind = ElementKind("body");
    inner->embeddedAt = 1;
    inner->cursorAnswer = 1;
    EXPECT_EQ(nested->AdjustCursor(TPoint(66, 5)), 1);
    EXPECT_EQ(inner->cursorsAsked, 2);
    // At (60, 5) the point is over the text and inner's 7 is returned. At x 51 it is in the band
    // around the text and 0 is returned.
    EXPECT_EQ(nested->GetStatusText(TPoint(60, 5)), 7);
    EXPECT_EQ(nested->GetStatusText(TPoint(51, 5)), 0);
}

// With the root 400 high in a 100-high window, only downward scrolling has room. Right and up
// answer 0 and record no position, while (0, 10) scrolls to (0, 10).
TEST_F(ManagerTest, ScrollingByADirectionStopsAtTheContentEdge) {
    root->SetBounds(TRect(0, 0, 200, 400));
    EXPECT_EQ(nested->ScrollBy(TPoint(1, 0)), 0);  // the right edge is in view
    EXPECT_EQ(nested->ScrollBy(TPoint(0, -1)), 0);
    EXPECT_TRUE(window.positions.empty());
    EXPECT_EQ(nested->ScrollBy(TPoint(0, 10)), 1);
    EXPECT_EQ(window.positions, (std::vector<TPoint>{TPoint(0, 10)}));
}

// The text's top is 204, so selection 1..2 spans y 204 to 214. Its bottom lies below the 100-high
// window, which gives the position 214 - 100 = 114. In browse mode the call answers 0 and does not
// scroll.
TEST_F(ManagerTest, TheSelectionIsScrolledIntoView) {
    root->SetBounds(TRect(0, 0, 200, 400));
    nested->SetBounds(TRect(50, 200, 98, 218));
    nested->MakeCurrent();
    nested->SetSelection(TRangeSpecifier(1, 2));
    root->editMode = 0;
    EXPECT_EQ(nested->ScrollSelectionIntoView(), 0);
    root->editMode = 1;
    nested->ScrollSelectionIntoView();
    EXPECT_EQ(window.positions, (std::vector<TPoint>{TPoint(0, 114)}));
}

// The text's top is 94, so range 0..1 spans y 94 to 104 and the window scrolls to 104 - 100 = 4.
// The change also sends one message to listeners.
TEST_F(ManagerTest, ChangingTheSelectionKeepsItsMovingEndInView) {
    root->SetBounds(TRect(0, 0, 200, 400));
    nested->SetBounds(TRect(50, 90, 98, 108));  // partly below the window
    nested->MakeCurrent();
    TMessageLog log;
    nested->AddListener(&log);
    nested->ChangeSelection(TRangeSpecifier(0, 1));
    EXPECT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(window.positions, (std::vector<TPoint>{TPoint(0, 4)}));
    nested->ChangeSelection(TRangeSpecifier(0, 1, 1));  // same start and end: nothing
    EXPECT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(window.positions.size(), 1u);
    // The log is a local, so it is removed before it goes out of scope.
    nested->RemoveListener(&log);
}

// DoCommand passes each listed command to the installed action maker with the nested manager as
// target. The argument is the passed 9 for the plug-in filters, 1 for commands 2056 and 2060, and
// 0 otherwise. inner never sees any of these commands.
TEST_F(ManagerTest, CommandsTurnIntoTheirActions) {
    TRecordingActionMaker maker;
    TManagerActionMaker::Install(&maker);
    nested->MakeCurrent();
    using Kind = TManagerActionKind;
    struct Case {
        long command;
        Kind kind;
        intptr_t argument;
    } cases[] = {{12, Kind::kCut, 0},
                 {13, Kind::kCopy, 0},
                 {14, Kind::kPaste, 0},
                 {15, Kind::kClear, 0},
                 {32, Kind::kPlugInFilterSelection, 9},
                 {36, Kind::kPlugInFilterSelection, 9},
                 {34, Kind::kPlugInFilterCreator, 9},
                 {35, Kind::kPlugInFilterInserter, 9},
                 {2053, Kind::kFind, 0},
                 {2054, Kind::kReplaceAll, 0},
                 {2055, Kind::kReplaceFind, 0},
                 {2056, Kind::kReplaceFind, 1},
                 {2058, Kind::kSpell, 0},
                 {2059, Kind::kAddWord, 0},
                 {2060, Kind::kChangeSpell, 1},
                 {2065, Kind::kIgnoreAll, 0},
                 {2066, Kind::kChangeAll, 0},
                 {2067, Kind::kSiteChangeAll, 0}};
    for (const Case& c : cases) {
        std::unique_ptr<TCommandAction> action(nested->DoCommand(c.command, TRangeSpecifier(0, 0), 9));
        auto* recorded = dynamic_cast<TRecordedAction*>(action.get());
        ASSERT_NE(recorded, nullptr) << c.command;
        EXPECT_EQ(recorded->kind, c.kind) << c.command;
        EXPECT_EQ(recorded->GetTarget(), nested) << c.command;
        EXPECT_EQ(recorded->GetCommand(), c.command);
        EXPECT_EQ(recorded->argument, c.argument) << c.command;
    }
    EXPECT_TRUE(inner->commands.empty());
    // The global filter works on the whole page: the root becomes current first.
    std::unique_ptr<TCommandAction> action(nested->DoCommand(31, TRangeSpecifier(0, 0), 5));
    auto* global = dynamic_cast<TRecordedAction*>(action.get());
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(global->kind, Kind::kPlugInFilterGlobal);
    EXPECT_EQ(global->GetTarget(), root.get());
    EXPECT_EQ(global->argument, 5);
    EXPECT_TRUE(root->IsCurrentManager());
    // Select all, whatever range is given.
    nested->MakeCurrent();
    action.reset(nested->DoCommand(16, TRangeSpecifier(1, 1), 0));
    EXPECT_NE(action, nullptr);
    EXPECT_EQ(nested->GetSelectionSpecifier().start, 0);
    // 0 to 4 spans the whole four-unit text.
    EXPECT_EQ(nested->GetSelectionSpecifier().end, 4);
    // With no action maker installed, DoCommand returns nullptr for command 12, which maps to kCut
    // in the table above.
    TManagerActionMaker::Install(nullptr);
    EXPECT_EQ(nested->DoCommand(12, TRangeSpecifier(0, 0), 0), nullptr);
}

// Editing commands are enabled only on the current manager in edit mode. Command 12 stays disabled
// on an empty range, and 14 needs a scrap element the content accepts. A command the manager does
// not answer goes to the content, whose status mark is 18.
TEST_F(ManagerTest, CommandStatusInEditModeOnTheCurrentManager) {
    // A scrap that offers one element, and only as local HTML.
    struct TOneElementScrap : TScrap {
        THTMLElement* PeekScrapElement(TDragFormat format) override {
            return format == TDragFormat::kLocalHTML ? element : nullptr;
        }
        THTMLElement* element = nullptr;
    } scrap;
    TScrap::Install(&scrap);
    TUnitText text(1), other(1, ElementKind("tabl"));
    auto enabled = [&](long command, TRangeSpecifier range) {
        TCommandStatus status;
        nested->GetCommandStatus(command, range, status);
        return status.enabled;
    };
    EXPECT_EQ(enabled(16, TRangeSpecifier(0, 0)), 0);  // not current
    nested->MakeCurrent();
    EXPECT_EQ(enabled(12, TRangeSpecifier(0, 0)), 0);
    EXPECT_EQ(enabled(13, TRangeSpecifier(0, 1)), 1);
    EXPECT_EQ(enabled(15, TRangeSpecifier(2, 3)), 1);
    EXPECT_EQ(enabled(16, TRangeSpecifier(0, 0)), 1);
    EXPECT_EQ(enabled(2997, TRangeSpecifier(0, 0)), 1);
    EXPECT_EQ(enabled(14, TRangeSpecifier(0, 0)), 0);  // nothing on the scrap
    // Content that accepts only the text kind, so 14 is enabled for the text scrap element and
    // disabled for the tabl one.
    struct TTextOnly : TUnitText {
        using TUnitText::TUnitText;
        int CanAccept(TElementKind kind) override { return kind == ElementKind("text"); }
    };
    // inner is swapped for picky. Once removed from the tree it is deleted at the end of the test.
    nested->RemoveChild(inner);
    auto* picky = new TTextOnly(4);
    nested->AddChild(picky);
    scrap.element = &text;
    EXPECT_EQ(enabled(14, TRangeSpecifier(0, 0)), 1);
    scrap.element = &other;
    EXPECT_EQ(enabled(14, TRangeSpecifier(0, 0)), 0);
    TCommandStatus status;
    nested->GetCommandStatus(900, TRangeSpecifier(0, 0), status);
    EXPECT_EQ(status.mark, 18);  // the sub-tree's
    root->editMode = 0;
    EXPECT_EQ(enabled(16, TRangeSpecifier(0, 0)), 0);
    // The scrap is a local, so it is uninstalled before the test returns.
    TScrap::Install(nullptr);
    delete inner;
}

// With selection 1..3 and flag 1, a drop whose source is the manager itself is refused at offsets
// 1 to 3 and taken at the edges 0 and 4. A drop from the root, or with flag 0, is taken, and so is
// one made after the root becomes current.
TEST_F(ManagerTest, ASelectionIsNeverDroppedIntoItself) {
    nested->MakeCurrent();
    nested->SetSelection(TRangeSpecifier(1, 3));
    struct Case {
        int32_t offset;
        TManagerElement* source;
        int flag, accepted;
    } cases[] = {{0, nested, 1, 1}, {1, nested, 1, 0},     {2, nested, 1, 0}, {3, nested, 1, 0},
                 {4, nested, 1, 1}, {2, root.get(), 1, 1}, {2, nested, 0, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(nested->CanDropAt(TRangeSpecifier(c.offset, c.offset), c.source, c.flag), c.accepted)
            << c.offset;
    root->MakeCurrent();
    EXPECT_EQ(nested->CanDropAt(TRangeSpecifier(2, 2), nested, 1), 1);
}

// GetDropEffect looks at the drag's formats, whether the drag comes from this process, whether its
// element is from the pasteboard, and which tree the element belongs to.
TEST_F(ManagerTest, TheDropEffectFollowsWhereTheDataComesFrom) {
    // A second root holding a two-unit text, so a drag can carry an element from outside the
    // fixture tree.
    TTestRoot otherRoot(&port);
    auto* otherText = new TUnitText(2);
    otherRoot.AddChild(otherText);
    TFakeDrag drag;
    EXPECT_EQ(nested->GetDropEffect(nullptr), kDropRefused);
    EXPECT_EQ(nested->GetDropEffect(&drag), kDropRefused);
    drag.formats = {TDragFormat::kRichText};
    drag.local = 0;
    EXPECT_EQ(nested->GetDropEffect(&drag), kDropRefused);  // rich text counts only from here
    drag.formats = {TDragFormat::kText};
    EXPECT_EQ(nested->GetDropEffect(&drag), kDropCopy);
    drag.local = 1;
    drag.formats = {TDragFormat::kLocalColor, TDragFormat::kSecretDecoderRing};
    EXPECT_EQ(nested->GetDropEffect(&drag), kDropCopy);
    drag.formats = {TDragFormat::kLocalHTML, TDragFormat::kText};
    EXPECT_EQ(nested->GetDropEffect(&drag), kDropLocalData);  // no element carried
    drag.element = otherText;
    EXPECT_EQ(nested->GetDropEffect(&drag), kDropCopy);  // from another window
    drag.fromPasteBoard = 1;
    EXPECT_EQ(nested->GetDropEffect(&drag), kDropMove);
    drag.fromPasteBoard = 0;
    drag.element = front;
    EXPECT_EQ(nested->GetDropEffect(&drag), kDropMove);  // within the window, Control up
    // Anchor and HTML formats with an element from the other tree give a copy.
    drag.formats = {TDragFormat::kLocalAnchor, TDragFormat::kLocalHTML};
    drag.element = otherText;
    EXPECT_EQ(nested->GetDropEffect(&drag), kDropCopy);
}

// Carets are recorded as {offset, offset, show}. x 66 and 67 both round to offset 1, and x 85
// rounds to (85 - 54 + 5) / 10 = 3. The second show, the move to the same offset and the second
// hide draw nothing, so only four carets are drawn.
TEST_F(ManagerTest, TheDropCaretIsDrawnOnceAndTakenAway) {
    nested->ShowDropCaret(&port, TPoint(66, 5));
    EXPECT_TRUE(nested->IsDropCaretShown());
    nested->ShowDropCaret(&port, TPoint(66, 5));  // shown already
    nested->MoveDropCaret(&port, TPoint(67, 5));  // the same offset
    nested->MoveDropCaret(&port, TPoint(85, 5));
    nested->HideDropCaret(&port);
    nested->HideDropCaret(&port);
    EXPECT_EQ(inner->carets, (std::vector<TDrawnSelection>{{1, 1, 1}, {1, 1, 0}, {3, 3, 1}, {3, 3, 0}}));
    EXPECT_FALSE(nested->IsDropCaretShown());
    // A drop point is accepted at the top-left corner of the nested bounds, but not at x 98, their
    // right edge.
    EXPECT_TRUE(nested->AcceptsDropPoint(TPoint(50, 0)));
    EXPECT_FALSE(nested->AcceptsDropPoint(TPoint(98, 5)));
    std::unique_ptr<TDropSite> site(nested->MakeDropSite());
    EXPECT_EQ(site->GetManager(), nested);
}

// UnwrapPastedElement returns nullptr for nullptr and a plain element as itself. For a miniature
// it returns a new element, held here by the test, that is of kind graf and is not a miniature.
TEST(ManagerElement, APastedMiniatureGivesWayToWhatItShows) {
    // The icon source is a local, so it is installed for the test and uninstalled at its end.
    TSixteenSquareIcons icons;
    TIconBitmapSource::Install(&icons);
    TManagerElement m(nullptr, 0);
    EXPECT_EQ(m.UnwrapPastedElement(nullptr), nullptr);
    TUnitText text(1);
    EXPECT_EQ(m.UnwrapPastedElement(&text), &text);
    std::unique_ptr<THTMLElement> unwrapped(m.UnwrapPastedElement(new TBoxMiniature));
    ASSERT_NE(unwrapped, nullptr);
    EXPECT_EQ(unwrapped->GetKind(), ElementKind("graf"));
    EXPECT_EQ(dynamic_cast<TMinatureElement*>(unwrapped.get()), nullptr);
    TIconBitmapSource::Install(nullptr);
}

// searchedFrom lists the offsets the content was searched from. foundAt -1 makes every search fail
// until it is set.
TEST_F(ManagerTest, ASearchWrapsAroundOnceAtItsRoot) {
    TSearchPattern pattern;
    TSearchOptions options;
    TSearchPosition position;
    position.root = nested;
    // Nothing after the middle and no wrapping asked: the search stops at the end.
    EXPECT_EQ(nested->FindText(pattern, options, TInsertionSpecifier(2), position), nullptr);
    EXPECT_EQ(inner->searchedFrom, (std::vector<int32_t>{2}));
    // With wrap-around it starts again from the beginning, once.
    inner->searchedFrom.clear();
    options.wrapAround = 1;
    std::unique_ptr<TMatch> match(nested->FindText(pattern, options, TInsertionSpecifier(2), position));
    EXPECT_EQ(match, nullptr);
    EXPECT_EQ(inner->searchedFrom, (std::vector<int32_t>{2, 0}));
    EXPECT_EQ(position.wrapped, 1);
    // With foundAt 1, the search from 2 fails and the wrapped search from 0 finds range 1..2.
    inner->foundAt = 1;
    inner->searchedFrom.clear();
    position.wrapped = 0;
    match.reset(nested->FindText(pattern, options, TInsertionSpecifier(2), position));
    ASSERT_NE(match, nullptr);
    EXPECT_EQ(match->range.start, 1);
    EXPECT_EQ(match->manager, nested);
    // A manager that is not the search's root leaves wrapping to it; a stopped search asks nothing.
    position = TSearchPosition();
    position.root = root.get();
    inner->searchedFrom.clear();
    std::unique_ptr<TSpellMatch> word(nested->FindMisspelling(options, TInsertionSpecifier(2), position));
    EXPECT_EQ(word, nullptr);
    EXPECT_EQ(inner->searchedFrom, (std::vector<int32_t>{2}));
    position.stop = 1;
    position.root = nested;
    // stop is set, so nothing is searched and searchedFrom keeps its one entry.
    position.noWrap = 1;
    EXPECT_EQ(nested->FindMisspelling(options, TInsertionSpecifier(0), position), nullptr);
    EXPECT_EQ(inner->searchedFrom.size(), 1u);
}

// A null manager throws kThrownMissingOrBadState. Otherwise the root's state is taken on
// construction, so restores give back 5 even after viewState becomes 6. Restore may be called
// twice, and the state is freed once, when the saved state is destroyed.
TEST_F(ManagerTest, ASavedViewStateIsTheRootsAndRestoresAgain) {
    EXPECT_EQ(ThrownCode([] { TSavedViewState state(nullptr); }), kThrownMissingOrBadState);
    root->viewState = 5;
    {
        TSavedViewState state(nested);
        EXPECT_EQ(state.GetManager(), nested);
        root->viewState = 6;
        state.Restore();
        state.Restore();
        EXPECT_EQ(root->restored, (std::vector<int>{5, 5}));
        EXPECT_EQ(root->freed, 0);
    }
    EXPECT_EQ(root->freed, 1);
}
