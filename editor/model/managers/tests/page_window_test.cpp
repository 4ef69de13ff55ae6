// A page in a real window of the platform: its body of styled text takes a selection from mouse
// and key messages, switches between edit and browse mode, and the window shows what an
// off-screen drawing of the same tree shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "editor/model/elements/trackable.h"
#include "editor/model/elements/tracker.h"
#include "editor/model/managers/context_info.h"
#include "editor/model/managers/key_handler.h"
#include "editor/model/managers/tests/page_test_support.h"

namespace {

TPageView* gView = nullptr;

// Selects from the press to where the mouse goes, following the moves that the view hands on
// while the loop pumps the window's messages, until the button is let go.
class TSelectingTracker : public TTracker {
public:
    explicit TSelectingTracker(THTMLTrackable* trackable)
        : fSelectable(static_cast<THTMLSelectable*>(trackable)) {}
    ~TSelectingTracker() override { delete fSelectable; }

    int Track(const TMouseEvent& event) override {
        TManagerElement* manager = fSelectable->GetManager();
        TRangeSpecifier range;
        manager->PointToRange(event.where, range);
        const int32_t anchor = range.start;
        gView->tracked.clear();
        gView->tracking = true;
        bool released = false;
        for (int round = 0; round < 200 && !released; ++round) {
            AfxPumpMessages(5);
            for (const auto& [message, point] : gView->tracked) {
                manager->PointToRange(point, range);
                manager->SetSelection(
                    TRangeSpecifier(std::min(anchor, range.start), std::max(anchor, range.start)));
                released = message == WM_LBUTTONUP;
            }
            gView->tracked.clear();
        }
        gView->tracking = false;
        return released;
    }

private:
    THTMLSelectable* fSelectable;
};

class TSelectingTrackers : public TTrackerMaker {
public:
    TTracker* MakeScrollingTracker(THTMLTrackable* trackable, const TMouseEvent&, TDrawingPort*) override {
        return new TSelectingTracker(trackable);
    }
    TTracker* MakeDragger(THTMLDraggable* draggable, const TMouseEvent&, TDrawingPort*) override {
        delete draggable;
        return nullptr;
    }
};

// The arrows move the caret, or with Shift the end of the selection.
class TArrowKeys : public TKeyHandler {
public:
    using TKeyHandler::TKeyHandler;
    TKeyHandler* Copy() const override { return new TArrowKeys(*this); }
    int HandleKey(int32_t key, int32_t modifiers) override {
        if (key != VK_LEFT && key != VK_RIGHT)
            return 0;
        TRangeSpecifier range;
        GetManager()->GetSelection(range);
        const int32_t end = std::clamp(range.end + (key == VK_RIGHT ? 1 : -1), 0, GetManager()->GetLength());
        GetManager()->ChangeSelection(
            TRangeSpecifier(modifiers & TModifierState::kShiftKey ? range.start : end, end));
        return 1;
    }
};

LPARAM At(const TPoint& point) { return MAKELPARAM(point.x, point.y); }

// The URLs the selection context gives with each change it broadcasts.
class TContextURLs : public MListener {
public:
    void ListenToMessage(long message, void* parameter) override {
        if (message != kContextChanged)
            return;
        const auto* url = static_cast<const TURLHandle*>(parameter);
        urls.push_back(url->GetURL() ? url->GetAsString() : "");
    }
    std::vector<std::string> urls;
};

class PageWindow : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureGuiApplication();
        TTrackerMaker::Install(&trackers);
        TKeyHandler::InstallMaker(
            [](TManagerElement* manager) -> TKeyHandler* { return new TArrowKeys(manager); });
        gView = &view;
        page = view.MakePage();
        body = view.MakeBody(MakeStyledText());
        page->AddListener(&log);
        // The view's selection context follows the root from before it is first activated.
        context = std::make_unique<TContextInfo>(page);
        context->AddListener(&contextURLs);
        page->Activate();
        view.UpdateWindow();
    }
    void TearDown() override {
        context.reset();
        view.root.reset();
        gView = nullptr;
        TKeyHandler::InstallMaker(nullptr);
        TTrackerMaker::Install(nullptr);
    }

    // Where a press lands on the offset: the middle of its caret's line, just right of it.
    TPoint PointAt(long offset) {
        const TRect caret = body->GetTextView().OffsetToCaretRect(offset);
        return TPoint(caret.left + 1, (caret.top + caret.bottom) / 2);
    }

    // Presses at from, moves over to and lets go at end; the move and the release wait in the
    // queue while the press runs the tracker. Answers the selection made.
    TRangeSpecifier Drag(long from, long over, long end) {
        EXPECT_TRUE(view.PostMessage(WM_MOUSEMOVE, MK_LBUTTON, At(PointAt(over))));
        EXPECT_TRUE(view.PostMessage(WM_LBUTTONUP, 0, At(PointAt(end))));
        view.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(PointAt(from)));
        TRangeSpecifier selection;
        page->GetSelection(selection);
        return selection;
    }

    // What the window shows once its paints are done; it must be the tree's off-screen drawing.
    PixelImage ShownAsDrawn() {
        view.UpdateWindow();
        const PixelImage shown = view.Shown();
        EXPECT_EQ(shown, view.DrawnOffscreen());
        return shown;
    }

    TSelectingTrackers trackers;
    TPageView view;
    TPageManager* page = nullptr;
    TBodyElement* body = nullptr;
    TMessageLog log;
    std::unique_ptr<TContextInfo> context;
    TContextURLs contextURLs;
};

}  // namespace

TEST_F(PageWindow, TheBodyTakesASelectionByMouseAndKeysAndShowsItsTextInEditAndBrowseMode) {
    const PixelImage plain = ShownAsDrawn();
    const TRGBColor paper = page->GetAppearance()->fBackgroundColor;
    const TRect text = body->GetTextView().RangeToRect(0, body->GetLength());
    EXPECT_GT(Ink(plain, text, paper), 300);

    // A drag from "bold" to the end of "italic".
    TRangeSpecifier selection = Drag(6, 12, 17);
    EXPECT_EQ(selection.start, 6);
    EXPECT_EQ(selection.end, 17);
    EXPECT_GT(log.Count(kManagerSelectionChanged), 0);
    // The selection context summarises the body's selection: bold and italic each on in part,
    // underline nowhere, one size throughout; the text holds no link.
    EXPECT_EQ(context->GetCurrentManager(), page);
    EXPECT_EQ(context->selection.start, 6);
    EXPECT_EQ(context->selection.end, 17);
    EXPECT_EQ(context->bitsEverywhere & (kBoldStyle | kItalicStyle), 0);
    EXPECT_EQ(context->bitsNowhere & (kBoldStyle | kItalicStyle), 0);
    EXPECT_EQ(context->bitsNowhere & kUnderlineStyle, kUnderlineStyle);
    EXPECT_EQ(context->mixedSizes, 0);
    EXPECT_EQ(context->baseSize, 3);
    ASSERT_FALSE(contextURLs.urls.empty());
    EXPECT_EQ(contextURLs.urls.back(), "");
    const size_t told = contextURLs.urls.size();

    // Shift and two right arrows stretch it over " b".
    view.SendMessage(WM_KEYDOWN, VK_SHIFT, 0);
    view.SendMessage(WM_KEYDOWN, VK_RIGHT, 0);
    view.SendMessage(WM_KEYDOWN, VK_RIGHT, 0);
    view.SendMessage(WM_KEYUP, VK_SHIFT, 0);
    page->GetSelection(selection);
    EXPECT_EQ(selection.start, 6);
    EXPECT_EQ(selection.end, 19);
    // The "b" of "big" makes the sizes mixed; each key's change was told.
    EXPECT_EQ(context->selection.end, 19);
    EXPECT_EQ(context->mixedSizes, 1);
    EXPECT_EQ(contextURLs.urls.size(), told + 2);
    // The highlight was drawn as the selection changed, not by a repaint.
    RECT dirty;
    EXPECT_FALSE(view.GetUpdateRect(&dirty));
    const PixelImage selected = ShownAsDrawn();
    EXPECT_NE(selected, plain);
    // Outside the highlight the page is as it was.
    const TRect highlight = body->GetTextView().RangeToRect(6, 19);
    const TRect below(0, highlight.bottom, 240, 120);
    EXPECT_EQ(Ink(selected, below, paper), Ink(plain, below, paper));

    // Browsing shows the text without the selection, editing shows it again.
    page->SetBrowseMode(1);
    EXPECT_EQ(log.Count(kEditModeSwitched), 1);
    const PixelImage browsed = ShownAsDrawn();
    EXPECT_EQ(browsed, plain);
    EXPECT_GT(Ink(browsed, text, paper), 300);
    page->SetBrowseMode(0);
    EXPECT_EQ(log.Count(kEditModeSwitched), 2);
    EXPECT_EQ(ShownAsDrawn(), selected);
}

TEST_F(PageWindow, ACaretBlinksOnAndOffWhereTheClickWas) {
    const TRangeSpecifier selection = Drag(3, 3, 3);
    EXPECT_EQ(selection.start, 3);
    EXPECT_EQ(selection.end, 3);
    const PixelImage plain = ShownAsDrawn();
    page->ShowCaret();
    page->BlinkCaretTick();
    view.UpdateWindow();
    const PixelImage on = view.Shown();
    // Only the caret's column changed.
    TRect caret = body->GetTextView().OffsetToCaretRect(3);
    caret.Inset(TPoint(-1, 0));
    int changed = 0, changedAtCaret = 0;
    for (int y = 0; y < on.height; ++y)
        for (int x = 0; x < on.width; ++x)
            if (on.At(x, y) != plain.At(x, y)) {
                ++changed;
                changedAtCaret += x >= caret.left && x < caret.right && y >= caret.top && y < caret.bottom;
            }
    EXPECT_GT(changed, 10);
    EXPECT_EQ(changedAtCaret, changed);
    page->HideCaret();
    EXPECT_EQ(view.Shown(), plain);
}
