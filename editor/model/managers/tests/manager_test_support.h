/*
 * Provides the tree and recording classes behind ManagerTest. SetUp builds a root, a flow and two
 * texts, installs TRecordingTrackers and activates the root; tests then drive the managers and
 * read the counters, vectors and scroll positions these classes keep. TTestRoot answers root
 * queries itself and switches the current manager in a fixed order. TUnitText maps points and
 * ranges on a ten-pixel grid, so expected offsets and rectangles can be worked out by hand.
 * TearDown releases the tree and clears the installed tracker maker.
 */
#pragma once
// A small managed tree for the manager tests: a root that keeps the current manager and the
// mode, a text of ten-pixel units that records what it is asked, a flow of children side by
// side, a window whose scrolling is recorded, and makers of trackers and actions that record
// what the managers ask of them.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "editor/foundation/drawing/port_view.h"
#include "editor/foundation/drawing/region.h"
#include "editor/foundation/drawing/view_port.h"
#include "editor/model/elements/command_action.h"
#include "editor/model/elements/container_element.h"
#include "editor/model/elements/search_records.h"
#include "editor/model/elements/text_element.h"
#include "editor/model/elements/tracker.h"
#include "editor/model/elements/trackable.h"
#include "editor/model/managers/manager_actions.h"
#include "editor/model/managers/manager_element.h"
#include "platform/mfc/window.h"

// What a root manager does for the managers below it, in its plainest form.
class TTestRoot : public TManagerElement {
public:
    // fInset and fLiveContent are the base's fields. The live content set here is what lets
    // browse-mode presses pass through the root.
    explicit TTestRoot(TDrawingPort* port) : TManagerElement(nullptr, 0), fPort(port) {
        fInset = 0;
        fLiveContent = 1;
    }

    TManagerElement* GetRootManager() override { return this; }
    TManagerElement* GetCurrentManager() override { return current; }
    // The old manager stops being current, is notified with 0, and is deactivated if it was
    // active. The new manager is then notified with 1, stored as current and told to become
    // current, and it is activated only when the old one was active. Asking for the manager that
    // is already current does nothing. current starts as the root and is dereferenced as old, so
    // it must not be null.
    void SetCurrentManager(TManagerElement* manager) override {
        if (manager == current)
            return;
        TManagerElement* old = current;
        old->StopBeingCurrent();
        bool wasActive = old->IsActive();
        old->NotifyCurrent(0);
        if (wasActive)
            old->DeactivateManager();
        manager->NotifyCurrent(1);
        current = manager;
        manager->BecomeCurrent();
        if (wasActive)
            manager->ActivateManager();
    }
    int IsEditMode() override { return editMode; }
    TDrawingPort* GetWindowPort() override { return fPort; }
    TDrawingPort* GetDrawingPort() override { return fPort; }
    void GetVisibleArea(TRect& rect) override { fPort->GetVisibleRect(rect); }
    // Each saved state is a new int holding viewState. SetViewState records the value it is given,
    // and FreeViewState counts and deletes it, so restored and freed show how TSavedViewState uses
    // the state.
    void* GetViewState() override { return new int(viewState); }
    void SetViewState(void* state) override { restored.push_back(*static_cast<int*>(state)); }
    void FreeViewState(void* state) override {
        ++freed;
        delete static_cast<int*>(state);
    }
    // Removes every entry equal to the manager, duplicates included.
    void RegisterManager(TManagerElement* manager) override { registered.push_back(manager); }
    void UnregisterManager(TManagerElement* manager) override {
        registered.erase(std::remove(registered.begin(), registered.end(), manager), registered.end());
    }

    TManagerElement* current = this;
    int editMode = 1;
    int viewState = 0;
    std::vector<int> restored;
    int freed = 0;
    std::vector<TManagerElement*> registered;

private:
    TDrawingPort* fPort;
};

// Start, end and mode of a drawn selection or caret; for carets the third field holds the show
// flag.
struct TDrawnSelection {
    int32_t start, end, mode;
    bool operator==(const TDrawnSelection& other) const {
        return start == other.start && end == other.end && mode == other.mode;
    }
};

// A line of units ten pixels wide and high from the left of its bounds. It is its own caret
// element and records the selections, carets and presses it gets.
class TUnitText : public TTextElement {
public:
    explicit TUnitText(int32_t inLength, TElementKind inKind = ElementKind("text"))
        : length(inLength), kind(inKind) {}

    // Copies every field, the counters and answers included.
    THTMLElement* Clone() const override { return new TUnitText(*this); }
    // The copy has the range's length and the default text kind, whatever this text's kind is.
    THTMLElement* CopyRange(const TRangeSpecifier& range) override {
        return new TUnitText(range.end - range.start);
    }
    // Shrinks the length by the range's size and returns that size. For example, range 1..3 on
    // length 4 leaves 2 and returns 2.
    int32_t DeleteRange(TRangeSpecifier& range) override {
        length -= range.end - range.start;
        return range.end - range.start;
    }
    TElementKind GetKind() const override { return kind; }
    // It stands in for elements of every kind, which answer their own kind alone.
    int IsKind(TElementKind inKind) const override { return inKind == kind; }
    int32_t GetLength() const override { return length; }
    void CalcSize(TPoint& size) override { size = TPoint(10 * length, 10); }
    void WriteTagStart(THTMLWriter&) override {}
    // The nearest unit boundary.
    void PointToRange(const TPoint& point, TRangeSpecifier& range) override {
        TRect b;
        GetBounds(b);
        // Adding 5 before the integer division rounds to the nearest boundary. With a left edge of
        // 54, x 66 gives (12 + 5) / 10 = 1 and x 70 gives 2. The clamp keeps points beyond either
        // end at 0 or length.
        int32_t offset = std::clamp((point.x - b.left + 5) / 10, 0, length);
        range = TRangeSpecifier(offset, offset);
    }
    // Several clicks select the whole line.
    void TrackPointToRange(const TPoint&, int clickCount, TRangeSpecifier& range) override {
        // Every tracked point selects 0 to length; the click count is only recorded.
        range = TRangeSpecifier(0, length);
        trackedClicks = clickCount;
    }
    void RangeToRect(const TRangeSpecifier& range, TRect& rect) override {
        TRect b;
        GetBounds(b);
        // An empty range still gets a one-pixel-wide rect: range 2..2 gives left + 20 to left +
        // 21.
        rect = TRect(b.left + 10 * range.start, b.top,
                     b.left + std::max(10 * range.end, 10 * range.start + 1), b.top + 10);
    }
    TRegion* RangeToRegion(const TRangeSpecifier& range) override {
        // Counts each call and returns a new region for the range's rect.
        ++regionsMade;
        TRect rect;
        RangeToRect(range, rect);
        return new TRegion(rect);
    }
    void Draw(TDrawingPort*, const TRegion&, const TSelectionSpecifier& selection) override {
        drawnWith = {selection.start, selection.end, selection.drawingMode};
    }
    void DrawSelection(TDrawingPort*, const TSelectionSpecifier& selection) override {
        selections.push_back({selection.start, selection.end, selection.drawingMode});
    }
    TTextElement* GetTextElement(const TInsertionSpecifier&) override { return this; }
    // Reports itself as the embedded element at offset embeddedAt. The default of -1 gives no
    // embedded element for any offset from 0 up.
    THTMLElement* GetElementAt(int32_t offset) override { return offset == embeddedAt ? this : nullptr; }
    void SetCaretState(const TRangeSpecifier& range) override { caretStates.push_back(range.start); }
    void HideCaret(TDrawingPort*) override { ++caretsHidden; }
    void DrawCaret(TDrawingPort*, const TRangeSpecifier& range, int show) override {
        carets.push_back({range.start, range.end, show});
    }
    TCommandAction* MouseDown(const TMouseEvent&, int) override {
        ++presses;
        return pressAnswer ? new TNullCommandAction : nullptr;
    }
    TCommandAction* BrowseClick(const TMouseEvent&, int) override {
        ++browseClicks;
        return nullptr;
    }
    TCommandAction* TrackHandles(const TMouseEvent&, const TSelectionSpecifier&) override {
        ++handleTracks;
        return nullptr;
    }
    // Counts the query, then returns cursorAnswer.
    int AdjustCursor(const TPoint&) override { return ++cursorsAsked, cursorAnswer; }
    int GetStatusText(const TPoint&) override { return 7; }
    // Records the command and range and returns a plain TCommandAction aimed at this text.
    TCommandAction* DoCommand(long command, const TRangeSpecifier& range, intptr_t) override {
        commands.push_back(command);
        commandRange = range;
        return new TCommandAction(this, command);
    }
    // Sets only the mark, to 18, and leaves enabled as the caller set it.
    void GetCommandStatus(long, const TRangeSpecifier&, TCommandStatus& status) override { status.mark = 18; }
    void ApplyStyleChange(const TAttribute*, const TRangeSpecifier& range, TUndoList*) override {
        styledRange = range;
    }
    // Texts of one length match.
    int Matches(THTMLElement* other, int32_t) override { return other->GetLength() == length; }
    TMatch* FindText(const TSearchPattern&, const TSearchOptions&, const TInsertionSpecifier& from,
                     TSearchPosition&) override {
        searchedFrom.push_back(from.offset);
        // A match is found when the search starts at or before foundAt, as range
        // foundAt..foundAt+1. The default of -1 fails every start from 0 up.
        return from.offset <= foundAt ? new TMatch(GetManager(), TRangeSpecifier(foundAt, foundAt + 1))
                                      : nullptr;
    }
    TSpellMatch* FindMisspelling(const TSearchOptions&, const TInsertionSpecifier& from,
                                 TSearchPosition&) override {
        searchedFrom.push_back(from.offset);
        return from.offset <= foundAt ? new TSpellMatch(GetManager(), TRangeSpecifier(foundAt, foundAt + 1))
                                      : nullptr;
    }

    int32_t length;
    TElementKind kind;
    int32_t embeddedAt = -1;
    int32_t foundAt = -1;
    // Answers the tests choose: a non-zero pressAnswer makes MouseDown return an action, and
    // cursorAnswer is what AdjustCursor returns.
    int pressAnswer = 0, cursorAnswer = 0;
    // Call counters that the tests read back.
    int presses = 0, browseClicks = 0, handleTracks = 0, cursorsAsked = 0, trackedClicks = 0;
    int regionsMade = 0, caretsHidden = 0;
    TDrawnSelection drawnWith{-1, -1, -1};
    std::vector<TDrawnSelection> selections, carets;
    std::vector<int32_t> caretStates, searchedFrom;
    std::vector<long> commands;
    TRangeSpecifier commandRange{-1, -1}, styledRange{-1, -1};
};

// Children keep the bounds they are given; a point on a child selects the child whole.
class TFlowElement : public THTMLContainerElement {
public:
    THTMLElement* Clone() const override { return new TFlowElement(*this); }
    THTMLElement* CopyRange(const TRangeSpecifier&) override { return Clone(); }
    int32_t DeleteRange(TRangeSpecifier&) override { return 0; }
    // Layout does nothing, so children keep the bounds the fixture gives them, and CalcSize
    // reports the bounds already set.
    void LayoutChildren() override {}
    void CalcSize(TPoint& size) override { GetBoundsSize(size); }
    void PointToRange(const TPoint& point, TRangeSpecifier& range) override {
        for (int i = 0; i < GetChildCount(); ++i) {
            TRect b;
            GetChild(i)->GetBounds(b);
            // Bounds are half-open, so a point on a child's right or bottom edge misses it. A hit
            // selects the whole child; for the nested manager that is 3 to 3 plus its length.
            if (point.x >= b.left && point.x < b.right && point.y >= b.top && point.y < b.bottom) {
                int32_t offset = GetChildOffset(GetChild(i));
                range = TRangeSpecifier(offset, offset + GetChild(i)->GetLength());
                return;
            }
        }
        // A point that hits no child puts a caret at the end of the flow.
        range = TRangeSpecifier(GetLength(), GetLength());
    }
    // Every range maps to the flow's whole bounds, and no region is made.
    void RangeToRect(const TRangeSpecifier&, TRect& rect) override { GetBounds(rect); }
    TRegion* RangeToRegion(const TRangeSpecifier&) override { return nullptr; }
};

// A window that scrolls as an HTML view does and records where it was asked to scroll.
class TScrollRecordingView : public CWnd, public MPortView {
public:
    // Content and total size are fixed at 1000 by 1000. Scroll requests are only recorded, so the
    // view never moves.
    void GetContentSize(TPoint& size) override { size = TPoint(1000, 1000); }
    void SetContentSize(const TPoint&) override {}
    bool GetPageBackground(TRGBColor&) override { return false; }
    int PaintOffscreen(CDC*) override { return 0; }
    bool IsScrollView() override { return true; }
    void GetTotalSize(TPoint& size) override { size = TPoint(1000, 1000); }
    void ScrollToPosition(const TPoint& position) override { positions.push_back(position); }
    void OnPrepareDC(CDC*) override {}

    std::vector<TPoint> positions;
};

// Trackers that answer what the test says and record what they follow.
class TRecordingTrackers : public TTrackerMaker {
public:
    struct Made {
        bool dragger;
        int32_t mode, clickCount;
        TManagerElement* manager;
    };

    // Track returns the fixed answer. The tracker holds the trackable it was made for in a
    // unique_ptr.
    class TAnsweringTracker : public TTracker {
    public:
        TAnsweringTracker(THTMLTrackable* inTrackable, int inAnswer)
            : trackable(inTrackable), answer(inAnswer) {}
        int Track(const TMouseEvent&) override { return answer; }
        std::unique_ptr<THTMLTrackable> trackable;
        int answer;
    };

    // Scrolling trackers answer 1. Mode, click count and manager are recorded only for
    // THTMLSelectable trackables; others record -1, 0 and nullptr, which is how the browse-mode
    // test recognizes the root's plain trackable.
    TTracker* MakeScrollingTracker(THTMLTrackable* trackable, const TMouseEvent&, TDrawingPort*) override {
        auto* selectable = dynamic_cast<THTMLSelectable*>(trackable);
        made.push_back({false, selectable ? selectable->GetMode() : -1,
                        selectable ? selectable->GetClickCount() : 0,
                        selectable ? selectable->GetManager() : nullptr});
        return new TAnsweringTracker(trackable, 1);
    }
    // Draggers answer dragAnswer, which is 0 by default, and record no mode.
    TTracker* MakeDragger(THTMLDraggable* draggable, const TMouseEvent&, TDrawingPort*) override {
        made.push_back({true, -1, 0, draggable->GetManager()});
        return new TAnsweringTracker(draggable, dragAnswer);
    }

    int dragAnswer = 0;
    std::vector<Made> made;
};

// Actions that remember what they were made for.
class TRecordedAction : public TCommandAction {
public:
    // Keeps the kind and argument alongside the target and command that TCommandAction stores.
    TRecordedAction(TManagerActionKind inKind, TManagerElement* target, long command, intptr_t inArgument)
        : TCommandAction(target, command), kind(inKind), argument(inArgument) {}
    TManagerActionKind kind;
    intptr_t argument;
};

class TRecordingActionMaker : public TManagerActionMaker {
public:
    // Wraps every request in a TRecordedAction, so tests can cast the returned action back to it.
    TCommandAction* MakeAction(TManagerActionKind kind, TManagerElement* target, long command,
                               intptr_t argument) override {
        return new TRecordedAction(kind, target, command, argument);
    }
};

// Records the messages of the broadcasters it listens to.
class TMessageLog : public MListener {
public:
    // Keeps each message and its param, in the order they arrive.
    void ListenToMessage(long message, void* param) override { messages.push_back({message, param}); }
    struct Entry {
        long message;
        void* param;
        bool operator==(const Entry& other) const { return message == other.message && param == other.param; }
    };
    std::vector<Entry> messages;
};

// A root over a 200 by 100 window holding a flow of a three-unit text at (0, 0) and a nested
// manager (inset 4, handles right and bottom) of a four-unit text at (50, 0, 98, 18).
class ManagerTest : public testing::Test {
protected:
    // The window is created before the port starts drawing on it, and the recording trackers are
    // installed before the tree is built. The root is activated last, after all bounds are set.
    void SetUp() override {
        EnsureGuiApplication();
        window.Create(nullptr, "managers", WS_OVERLAPPED, RECT{0, 0, 200, 100}, nullptr, 0);
        port.BeginDrawing(nullptr);
        TTrackerMaker::Install(&trackers);
        root = std::make_unique<TTestRoot>(&port);
        flow = new TFlowElement;
        root->AddChild(flow);
        root->SetBounds(TRect(0, 0, 200, 100));
        front = new TUnitText(3);
        flow->AddChild(front);
        inner = new TUnitText(4);
        // nested wraps inner, with handles on its right and bottom; inner is never added to the
        // flow directly.
        nested = new TManagerElement(inner, kRightHandles | kBottomHandles);
        flow->AddChild(nested);
        // Bounds are set by hand because TFlowElement lays nothing out: front spans x 0 to 30 and
        // nested spans x 50 to 98.
        front->SetBounds(TRect(0, 0, 30, 10));
        nested->SetBounds(TRect(50, 0, 98, 18));
        root->ActivateManager();
    }
    // The tree is released first, while the port is still drawing. The tracker maker is then
    // cleared, so it is not left pointing at this fixture's trackers.
    void TearDown() override {
        root.reset();
        port.EndDrawing();
        TTrackerMaker::Install(nullptr);
    }

    TScrollRecordingView window;
    // Declared after window, so it is built from the existing window and destroyed before it.
    TViewPort port{&window};
    TRecordingTrackers trackers;
    std::unique_ptr<TTestRoot> root;
    TFlowElement* flow;
    TUnitText* front;
    TUnitText* inner;
    TManagerElement* nested;
};
