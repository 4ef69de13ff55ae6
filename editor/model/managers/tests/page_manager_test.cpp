/*
 * Tests a page manager on a real platform window built by TPageView, covering its size limits,
 * browse mode, anchor scrolling, drag auto-scroll, clipped and off-screen painting, its use of the
 * installed page services, and anchor dragging on a press. Most tests build a TAnchorPage, which
 * puts an anchor below ten lines of text in a 240 by 120 window, so the anchor starts out of view.
 * Icon sources, page services and the anchor drag runner are process-wide installs, so each test
 * removes what it installed before it ends.
 */
#include "editor/model/managers/page_manager.h"

#include <gtest/gtest.h>

#include "editor/model/elements/anchor_element.h"
#include "editor/model/elements/tests/element_test_support.h"
#include "editor/model/fonts/script_system.h"
#include "editor/model/managers/drag_support.h"
#include "editor/model/managers/page_services.h"
#include "editor/model/managers/tests/page_test_support.h"
#include "editor/model/text/embedding_text.h"
#include "testing/offscreen_surface.h"

namespace {

// Ten lines of text, then the anchor "there" in a paragraph of its own.
TStructureText* TextWithAnchorBelow(TAnchorElement* anchor) {
    std::string source;
    for (int i = 0; i < 10; ++i)
        source += "line\n";
    source += "x#y";
    auto* text = new TStructureText(3, source.c_str(), long(source.size()));
    auto* mark = new TElementMark(anchor);
    // The source is 53 characters long (ten "line\n" plus "x#y"), so position 51 is the '#'
    // between x and y, and the anchor takes that place in the last paragraph.
    mark->fPosition = long(source.size()) - 2;
    text->GetMarkList()->Add(mark);
    return text;
}

// An element that remembers the port it would invalidate through while it draws.
class TPortProbe : public TBoxElement {
public:
    THTMLElement* Clone() const override { return new TPortProbe(*this); }
    // Records both the port passed in and the element's own drawing port at the moment of drawing,
    // so a test can tell off-screen painting from painting to the window.
    void Draw(TDrawingPort* port, const TRegion& clip, const TSelectionSpecifier& selection) override {
        drawnWith = port;
        drawingPort = GetDrawingPort();
    }
    TDrawingPort* drawnWith = nullptr;
    TDrawingPort* drawingPort = nullptr;
};

// Installs the icon source before the page is built and uninstalls it in the destructor, so later
// tests do not inherit it.
struct TAnchorPage {
    TAnchorPage() {
        TIconBitmapSource::Install(&icons);
        // MakePage must come first: MakeBody adds the body as a child of view.page, which is null
        // until then.
        view.MakePage();
        anchor = new TAnchorElement("there");
        body = view.MakeBody(TextWithAnchorBelow(anchor));
    }
    ~TAnchorPage() { TIconBitmapSource::Install(nullptr); }
    TSixteenSquareIcons icons;
    TPageView view;
    TAnchorElement* anchor;
    TBodyElement* body;
};

}  // namespace

TEST(PageManager, IsUnboundedInSizeAndTheBodyGetsTheRoomLessItsMargins) {
    TAnchorPage page;
    TPageManager* manager = page.view.page;
    TPoint size;
    manager->GetAvailableSize(size);
    EXPECT_EQ(size, TPoint(32767, 32767));
    manager->GetMinimumSize(size);
    // The minimum keeps the unbounded width but asks for only 100 in height.
    EXPECT_EQ(size, TPoint(32767, 100));
    manager->GetMaximumSize(size);
    EXPECT_EQ(size, TPoint(32767, 32767));
    page.body->GetAvailableSize(size);
    // The body is offered 32757 by 32725, which is 10 less in width and 42 less in height than the
    // page.
    EXPECT_EQ(size, TPoint(32767 - 10, 32767 - 42));
    // The page took the body's size, and the port the page's.
    TRect bounds;
    manager->GetBounds(bounds);
    TPoint bodySize;
    page.body->GetBoundsSize(bodySize);
    EXPECT_EQ(TPoint(bounds.GetWidth(), bounds.GetHeight()), bodySize);
    ASSERT_FALSE(page.view.contentSizes.empty());
    // contentSizes logs every SetContentSize call, and the last one must be the body's size.
    EXPECT_EQ(page.view.contentSizes.back(), bodySize);
}

TEST(PageManager, BrowseModeHidesTheInvisibleElementsAndEditModeShowsThemAgain) {
    TAnchorPage page;
    TPageManager* manager = page.view.page;
    TRect shown;
    page.anchor->GetBounds(shown);
    TStaticTextView& view = page.body->GetTextView();
    // The last line of the text view is the one holding the anchor.
    auto anchorLineWidth = [&] { return view.GetLine(view.CountLines() - 1).width; };
    const int32_t width = anchorLineWidth();
    manager->SetBrowseMode(1);
    EXPECT_EQ(manager->GetShowInvisible(), 0);
    EXPECT_EQ(manager->GetSavedShowInvisible(), 1);
    // Entering browse mode saves the show-invisible value of 1 and turns it off, and the anchor's
    // line shrinks by exactly the anchor's width.
    EXPECT_EQ(anchorLineWidth(), width - shown.GetWidth());
    manager->SetBrowseMode(0);
    EXPECT_EQ(manager->GetShowInvisible(), 1);
    EXPECT_EQ(anchorLineWidth(), width);

    // Hidden before browsing stays hidden after it.
    manager->Reformat(0);
    manager->SetBrowseMode(1);
    manager->SetBrowseMode(0);
    EXPECT_EQ(manager->GetShowInvisible(), 0);
}

TEST(PageManager, ShowAnchorScrollsANamedAnchorIntoViewWithoutSelectingIt) {
    TAnchorPage page;
    TPageManager* manager = page.view.page;
    // Neither an empty name nor an unknown one finds an anchor; both return 0 and do not scroll.
    EXPECT_EQ(manager->ShowAnchor(""), 0);
    EXPECT_EQ(manager->ShowAnchor("elsewhere"), 0);
    EXPECT_TRUE(page.view.scrolls.empty());
    EXPECT_EQ(manager->ShowAnchor("there"), 1);
    TRect anchor;
    page.anchor->GetBounds(anchor);
    // The anchor lies below the 120-pixel window, so showing it has to scroll.
    EXPECT_GT(anchor.top, 120);
    ASSERT_EQ(page.view.scrolls.size(), 1u);
    EXPECT_EQ(page.view.scrolls[0].y, anchor.top);
    TRangeSpecifier selection;
    manager->GetSelection(selection);
    // Showing the anchor scrolls once, to the anchor's top, and leaves the selection a caret.
    EXPECT_TRUE(selection.IsCaret());
}

TEST(PageManager, DragsNearTheWindowsEdgeScrollTowardsIt) {
    TAnchorPage page;
    TPageManager* manager = page.view.page;
    TDrawingPort* port = manager->GetWindowPort();
    // At y 60 the point is halfway down the 120-pixel window and far from every edge, and x 500 is
    // outside the 240-pixel width, so neither call scrolls.
    EXPECT_EQ(manager->AutoScrollForDrag(port, TPoint(120, 60)), 0);
    EXPECT_EQ(manager->AutoScrollForDrag(port, TPoint(500, 60)), 0);
    EXPECT_TRUE(page.view.scrolls.empty());
    // y 110 is 10 pixels above the bottom edge, so the page scrolls down and the recorded scroll
    // has a positive y.
    EXPECT_EQ(manager->AutoScrollForDrag(port, TPoint(120, 110)), 1);
    ASSERT_FALSE(page.view.scrolls.empty());
    EXPECT_GT(page.view.scrolls.back().y, 0);
    // The left edge is the content's: nothing to scroll to.
    EXPECT_EQ(manager->AutoScrollForDrag(port, TPoint(5, 60)), 0);
}

TEST(PageManager, PaintTreeClipsToTheRegionAndPaintTreeOffscreenDrawsThroughItsPort) {
    EnsureGuiApplication();
    TPageView view;
    TPageManager* manager = view.MakePage();
    auto* probe = new TPortProbe;
    auto* text = new TStructureText(3, "Some text to draw #", -1);
    auto* mark = new TElementMark(probe);
    // Position 18 is the trailing '#' of "Some text to draw #", where the probe sits.
    mark->fPosition = 18;
    text->GetMarkList()->Add(mark);
    view.MakeBody(text);
    // Ink counts the pixels that differ from this white, so the page background is set to the same
    // white.
    const TRGBColor background(255, 255, 255);
    manager->GetAppearance()->fBackgroundColor = TRGBColor(255, 255, 255);

    OffscreenSurface whole(240, 120, TRGBColor(255, 255, 255));
    manager->PaintTreeOffscreen(whole.port, TRegion(TRect(0, 0, 240, 120)));
    whole.port->FlushText();
    EXPECT_EQ(probe->drawnWith, whole.port);
    // During off-screen painting the offscreen port is both the argument and the drawing port, and
    // afterwards the drawing port goes back to the window port.
    EXPECT_EQ(probe->drawingPort, whole.port);
    EXPECT_EQ(manager->GetDrawingPort(), manager->GetWindowPort());
    const PixelImage all = whole.port->GetDC()->GetSurfaceImage();
    // The left 20-pixel strip and the rest of the surface both receive ink.
    EXPECT_GT(Ink(all, TRect(0, 0, 20, 120), background), 20);
    EXPECT_GT(Ink(all, TRect(20, 0, 240, 120), background), 20);

    OffscreenSurface left(240, 120, TRGBColor(255, 255, 255));
    // PaintTree is limited to the left 20 pixels, so that strip must match the off-screen result
    // exactly and nothing may be drawn to its right.
    manager->PaintTree(left.port, TRegion(TRect(0, 0, 20, 120)));
    left.port->FlushText();
    // Unlike PaintTreeOffscreen, PaintTree leaves the drawing port as the window port while
    // elements draw.
    EXPECT_EQ(probe->drawingPort, manager->GetWindowPort());
    const PixelImage clipped = left.port->GetDC()->GetSurfaceImage();
    EXPECT_EQ(Ink(clipped, TRect(0, 0, 20, 120), background), Ink(all, TRect(0, 0, 20, 120), background));
    EXPECT_EQ(Ink(clipped, TRect(20, 0, 240, 120), background), 0);
}

namespace {

// Raw page source as the source view makes it.
class TSourceBox : public TBoxElement {
public:
    // The destructor sets *gone, so the test can see when UnwrapPastedElement deletes the source.
    explicit TSourceBox(bool* gone) : fGone(gone) {}
    ~TSourceBox() override { *fGone = true; }
    THTMLElement* Clone() const override { return nullptr; }
    TElementKind GetKind() const override { return ElementKind("hsrc"); }

private:
    bool* fGone;
};

// Installs itself as the page services for its lifetime and records the drag handler it makes and
// the source it is asked to convert; the converted body is a new, empty TBodyElement.
class TRecordingServices : public TPageServices {
public:
    TRecordingServices() { TPageServices::Install(this); }
    ~TRecordingServices() override { TPageServices::Install(nullptr); }
    int IsCompositionOpen() override { return composing; }
    TDragHandler* MakeEmbeddedTextDragHandler(TManagerElement* page) override {
        return handler = new TDragHandler(page);
    }
    THTMLElement* MakeWYSIWYGBody(THTMLElement* source, const TURLHandle&) override {
        converted = source;
        return new TBodyElement;
    }

    int composing = 0;
    TDragHandler* handler = nullptr;
    THTMLElement* converted = nullptr;
};

}  // namespace

TEST(PageManager, AskTheInstalledServicesForTheCompositionTheDragHandlerAndPastedSource) {
    // The services are declared before the page, so the manager can obtain its drag handler from
    // them while it is built, and they outlive the page.
    TRecordingServices services;
    TAnchorPage page;
    TPageManager* manager = page.view.page;
    EXPECT_EQ(manager->GetDragHandler(), services.handler);

    // Activating the page and showing its caret make the body's charset current.
    page.body->SetCharset(kShiftJISCharset);
    SetCurrentCharset(kLatinCharset);
    manager->Activate();
    EXPECT_EQ(GetCurrentCharset(), kShiftJISCharset);
    SetCurrentCharset(kLatinCharset);
    manager->ShowCaret();
    EXPECT_EQ(GetCurrentCharset(), kShiftJISCharset);
    manager->HideCaret();
    SetCurrentCharset(kLatinCharset);

    // No blinking while a composition is open.
    manager->SetSelection(TRangeSpecifier(1, 1));
    services.composing = 1;
    // While a composition is open the blink tick leaves the caret hidden, and once the composition
    // closes the next tick shows it.
    manager->BlinkCaretTick();
    EXPECT_FALSE(page.body->IsCaretShown());
    services.composing = 0;
    manager->BlinkCaretTick();
    EXPECT_TRUE(page.body->IsCaretShown());
    manager->HideCaret();

    bool gone = false;
    auto* source = new TSourceBox(&gone);
    // An "hsrc" element goes to MakeWYSIWYGBody; the source is deleted and the new body is
    // returned.
    THTMLElement* pasted = manager->UnwrapPastedElement(source);
    EXPECT_EQ(services.converted, source);
    EXPECT_TRUE(gone);
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->GetKind(), ElementKind("body"));
    delete pasted;
    THTMLElement* plain = new TBoxElement;
    // Elements of any other kind come back unchanged, and the caller still owns them.
    EXPECT_EQ(manager->UnwrapPastedElement(plain), plain);
    delete plain;
}

namespace {

THTMLElement* gDraggedAnchor = nullptr;

// Returning true reports the drag as handled.
bool RecordAnchorDrag(TEmbeddedTextElement*, THTMLElement* anchor, const TMouseEvent&) {
    gDraggedAnchor = anchor;
    return true;
}

}  // namespace

TEST(PageManager, APressOnAnAnchorDragsItInsteadOfSelecting) {
    TAnchorPage page;
    TPageManager* manager = page.view.page;
    TRect anchor;
    page.anchor->GetBounds(anchor);
    const TMouseEvent onAnchor(1, anchor.GetCenter(), 0);
    const TMouseEvent beside(1, TPoint(anchor.left - 8, anchor.top + 2), 0);
    // With no runner installed, TrackAnchorDrag returns false even for a press right on the
    // anchor.
    EXPECT_FALSE(TEmbeddedTextElement::TrackAnchorDrag(page.body, onAnchor));

    TEmbeddedTextElement::InstallAnchorDragRunner(RecordAnchorDrag);
    // A press 8 pixels left of the anchor misses it, so the runner is never called.
    EXPECT_FALSE(TEmbeddedTextElement::TrackAnchorDrag(page.body, beside));
    EXPECT_EQ(gDraggedAnchor, nullptr);
    // A press on the anchor runs the runner with that anchor and still yields an action, and
    // DragSelection then returns 1.
    std::unique_ptr<TCommandAction> action(manager->MouseDown(onAnchor, 1));
    EXPECT_NE(action, nullptr);
    EXPECT_EQ(gDraggedAnchor, page.anchor);
    EXPECT_EQ(manager->DragSelection(onAnchor), 1);
    // Uninstalling the runner and clearing the global keep later tests free of this one.
    TEmbeddedTextElement::InstallAnchorDragRunner(nullptr);
    gDraggedAnchor = nullptr;
}
