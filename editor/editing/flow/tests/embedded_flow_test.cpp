// A page body with embedded elements in an off-screen window: the mouse selects across them,
// resizes a picture by its handle through the modal tracking loop, and the page follows links
// in browse mode; every step is checked in the element tree and the written page, and after
// Undo.

#include "editor/editing/flow/embedded_flow.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "editor/editing/actions/flow_style_commands.h"
#include "editor/editing/commands/command_context.h"
#include "editor/editing/commands/command_processor.h"
#include "editor/editing/commands/html_command.h"
#include "editor/editing/tracking/element_trackables.h"
#include "editor/foundation/platform_services/tests/recording_program.h"
#include "editor/foundation/services/alert.h"
#include "editor/foundation/services/preferences.h"
#include "editor/model/contexts/tests/page_reading.h"
#include "editor/model/elements/image_element.h"
#include "editor/model/elements/trackable.h"
#include "editor/model/html/attribute.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"
#include "editor/model/managers/tests/page_test_support.h"
#include "editor/model/managers/text_manager.h"
#include "platform/mfc/message_pump.h"

namespace {

// A picture of the page: resizable by its left, right and bottom handles between 8 by 8 and
// 400 by 300; it writes the size it has.
class TPicture : public TImageElement {
public:
    TPicture(int32_t width, int32_t height) : TImageElement(kLeftHandles | kRightHandles | kBottomHandles) {
        SetBounds(TRect(0, 0, width, height));
        SetAlignment(0);
    }
    THTMLElement* Clone() const override { return new TPicture(*this); }
    TElementKind GetKind() const override { return ElementKind("imag"); }
    int IsKind(TElementKind kind) const override { return kind == ElementKind("imag") || TImageElement::IsKind(kind); }
    const TURLHandle* GetImageURL() const override { return &fURL; }
    void GetMinimumSize(TPoint& size) override { size = TPoint(8, 8); }
    void GetMaximumSize(TPoint& size) override { size = TPoint(400, 300); }
    void CalcSize(TPoint& size) override { GetBoundsSize(size); }
    void WriteTagStart(THTMLWriter& writer) override {
        TPoint size;
        GetBoundsSize(size);
        char tag[64];
        snprintf(tag, sizeof tag, "<IMG SRC=\"pic.gif\" WIDTH=%d HEIGHT=%d", size.x, size.y);
        writer.Write(tag, -1, 0);
        static const char* const kAligns[10] = {"", " ALIGN=TOP", "", " ALIGN=MIDDLE", "", "", " ALIGN=BOTTOM", "", " ALIGN=LEFT", " ALIGN=RIGHT"};
        if (GetAlignment() > 0 && GetAlignment() < 10)
            writer.Write(kAligns[GetAlignment()], -1, 0);
    }

private:
    TURLHandle fURL{"pic.gif", nullptr};
};

// What a table will be: a fixed block in the flow.
class TTableStandIn : public TGraphicElement {
public:
    TTableStandIn() : TGraphicElement(0) { SetBounds(TRect(0, 0, 70, 24)); }
    THTMLElement* Clone() const override { return new TTableStandIn(*this); }
    TElementKind GetKind() const override { return ElementKind("tabl"); }
    void GetMinimumSize(TPoint& size) override { GetBoundsSize(size); }
    void CalcSize(TPoint& size) override { GetBoundsSize(size); }
    void WriteTagStart(THTMLWriter& writer) override { writer.Write("<TABLE BORDER=1", -1, 0); }
};

const char kFlowPage[] =
    "<HTML><BODY><P>Start  middle<HR>after <A HREF=\"http://example.com/a b\">the link</A> end<BR CLEAR=LEFT>last</P></BODY></HTML>";

// The page window: presses go to the root, and an action a press makes is posted as the
// element view posts it.
class TFlowView : public TPageView {
public:
    TFlowView() : TPageView(420, 300) {}
    TCommandProcessor processor;
    TSimpleCommandContext context;
    int posted = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != WM_LBUTTONDOWN || !root)
            return TPageView::WindowProc(message, wParam, lParam);
        const int modifiers = TModifierState::kLeftButton | (wParam & MK_SHIFT ? TModifierState::kShiftKey : 0);
        TCommandAction* action =
            root->RouteMouseDown(TMouseEvent(modifiers, TPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)), 0), 1);
        if (dynamic_cast<TNullCommandAction*>(action)) {
            delete action;  // the press was handled and changed nothing
        } else if (action) {
            ++posted;
            processor.PostCommand(new THTMLCommand(&context, action));
        }
        return 0;
    }
};

class EmbeddedFlow : public ::testing::Test {
protected:
    void SetUp() override {
        InstallElementTrackers();
        view.root.reset(manager = new TTextManager(new TDragViewPort(&view)));
        manager->SetBounds(TRect(0, 0, 420, 300));
        flow = new TEditEmbeddedTextElement(read.text.release());
        flow->InsertElement(picture = new TPicture(60, 40), TRangeSpecifier(6, 6));
        flow->InsertElement(table = new TTableStandIn, TRangeSpecifier(7, 7));
        manager->AddChild(flow);
        manager->Activate();
        view.UpdateWindow();
    }
    void TearDown() override {
        view.processor.CommitCommand();
        TTrackerMaker::Install(nullptr);
        TResizeTracker::InstallMaker(nullptr);
    }

    std::string Html() {
        TWrittenPage out;
        flow->WriteSelection(out.writer, 1);
        return out.Text();
    }
    TRect Bounds(THTMLElement* element) {
        TRect r;
        element->GetBounds(r);
        return r;
    }
    TPoint Inside(THTMLElement* element) {
        const TRect r = Bounds(element);
        return TPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    TPoint CaretPoint(long offset) {
        long line = 0;
        const TPoint top = flow->GetView().OffsetToPoint(offset, line);
        return TPoint(top.x + 1, top.y + flow->GetView().LineMetrics(line).height / 2);
    }
    // A press, moves and the release as the desktop delivers them; answers when all were taken.
    void Drag(const TPoint& from, std::initializer_list<TPoint> over, const TPoint& to, UINT flags = 0) {
        const HWND w = view.m_hWnd;
        ASSERT_TRUE(AfxQueueMouseInput(w, WM_MOUSEMOVE, flags, POINT{from.x, from.y}));
        ASSERT_TRUE(AfxQueueMouseInput(w, WM_LBUTTONDOWN, flags, POINT{from.x, from.y}));
        for (const TPoint& p : over)
            ASSERT_TRUE(AfxQueueMouseInput(w, WM_MOUSEMOVE, flags, POINT{p.x, p.y}));
        ASSERT_TRUE(AfxQueueMouseInput(w, WM_LBUTTONUP, flags, POINT{to.x, to.y}));
        AfxPumpMessages(20);
        AfxPumpMessages();
    }
    TRangeSpecifier Selection() {
        TRangeSpecifier r;
        manager->GetSelection(r);
        return r;
    }

    TReadPage read{kFlowPage};
    TFlowView view;
    TTextManager* manager = nullptr;
    TEditEmbeddedTextElement* flow = nullptr;
    TPicture* picture = nullptr;
    TTableStandIn* table = nullptr;
};

TEST_F(EmbeddedFlow, TheBodyLaysOutItsElementsAndTheMouseSelectsResizesAndUndoes) {
    // The tree: text with a placeholder for each element, each element placed in its line.
    EXPECT_EQ(flow->GetElementAt(6), picture);
    EXPECT_EQ(flow->GetElementAt(7), table);
    ASSERT_NE(flow->GetElementAt(14), nullptr);
    EXPECT_EQ(flow->GetElementAt(14)->GetKind(), ElementKind("hrul"));
    EXPECT_EQ(picture->GetContainer(), flow);
    EXPECT_LT(Bounds(picture).right, Bounds(table).left + 1);
    EXPECT_GT(Bounds(flow->GetElementAt(14)).top, Bounds(picture).top);
    const std::string original = Html();
    EXPECT_NE(original.find("Start <IMG SRC=\"pic.gif\" WIDTH=60 HEIGHT=40><TABLE BORDER=1>middle"),
              std::string::npos)
        << original;

    // A drag from the start of the text over the picture, the table and the rule selects them.
    Drag(CaretPoint(0), {Inside(picture), Inside(table)}, CaretPoint(17));
    EXPECT_EQ(Selection().start, 0);
    EXPECT_EQ(Selection().end, 17);
    EXPECT_EQ(Html(), original);

    // A click in the picture's middle selects the picture alone; a press 1 pixel inside its
    // left edge puts the caret before it.
    TRangeSpecifier range;
    flow->PointToRange(TPoint(Bounds(picture).left + 1, Inside(picture).y), range);
    EXPECT_EQ(range.start, 6);
    EXPECT_EQ(range.end, 6);
    flow->PointToRange(TPoint(Bounds(picture).right - 1, Inside(picture).y), range);
    EXPECT_EQ(range.start, 7);
    Drag(Inside(picture), {}, Inside(picture));
    EXPECT_EQ(Selection().start, 6);
    EXPECT_EQ(Selection().end, 7);

    // Its bottom-right handle, pressed 2 pixels inside the corner and let go 32 right and 22
    // down of there, makes it 90 by 60: one undoable resize, written with the new size; the
    // table moves right with it.
    const TRect before = Bounds(picture);
    const int32_t tableLeft = Bounds(table).left;
    const TPoint corner(before.right - 2, before.bottom - 2);
    Drag(corner, {TPoint(corner.x + 10, corner.y + 5), TPoint(corner.x + 32, corner.y + 22)},
         TPoint(corner.x + 32, corner.y + 22));
    EXPECT_EQ(view.posted, 1);
    EXPECT_EQ(Bounds(picture).GetWidth(), 90);
    EXPECT_EQ(Bounds(picture).GetHeight(), 60);
    EXPECT_EQ(Bounds(picture).left, before.left);
    EXPECT_EQ(Bounds(table).left, tableLeft + 30);
    const std::string resized = Html();
    EXPECT_NE(resized.find("<IMG SRC=\"pic.gif\" WIDTH=90 HEIGHT=60>"), std::string::npos) << resized;

    view.processor.ToggleUndo();
    EXPECT_EQ(Bounds(picture).GetWidth(), 60);
    EXPECT_EQ(Bounds(table).left, tableLeft);
    EXPECT_EQ(Html(), original);
    view.processor.ToggleUndo();
    EXPECT_EQ(Html(), resized);
}

// The resizer the press makes, watched: how its drag ended.
struct TResizeWatch {
    static TResizeWatch*& Current() {
        static TResizeWatch* watch = nullptr;
        return watch;
    }
    int runs = 0, result = -1, cancelled = 0;
    bool outlineLeft = false;
};

class TWatchedResizer : public THTMLResizer {
public:
    using THTMLResizer::THTMLResizer;
    int Track(const TMouseEvent& event) override {
        TResizeWatch* watch = TResizeWatch::Current();
        const int result = THTMLResizer::Track(event);
        ++watch->runs;
        watch->result = result;
        watch->cancelled = WasCancelled();
        watch->outlineLeft = !GetShownOutline().IsEmpty();
        return result;
    }
};

TResizeTracker* MakeWatchedResizer(TGraphicElement* element, int handle, const TMouseEvent& event, TDrawingPort* port,
                                   const TRect& oldBounds) {
    return new TWatchedResizer(new THTMLResizable(element, uint8_t(handle), 0), event, port, oldBounds);
}

// A window that takes the mouse from whoever holds it, at the first tick of its timer that finds
// it held.
class TCaptureThief : public CWnd {
public:
    HWND heldBefore = nullptr;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_TIMER && !heldBefore && ::GetCapture()) {
            heldBefore = ::GetCapture();
            SetCapture();
            KillTimer(UINT_PTR(wParam));
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

TEST_F(EmbeddedFlow, EscapeOrALostCaptureEndsAResizeWithoutApplyingIt) {
    TResizeWatch watch;
    TResizeWatch::Current() = &watch;
    TResizeTracker::InstallMaker(&MakeWatchedResizer);
    TCaptureThief thief;
    ASSERT_TRUE(thief.Create(nullptr, "thief", WS_OVERLAPPED, RECT{500, 0, 600, 100}, nullptr, 0));
    Drag(Inside(picture), {}, Inside(picture));
    ASSERT_EQ(Selection().end - Selection().start, 1);
    const TRect before = Bounds(picture);
    const TPoint corner(before.right - 2, before.bottom - 2);
    const HWND w = view.m_hWnd;

    // Escape in the middle of the drag: cancelled, nothing applied, the outline taken away.
    AfxQueueMouseInput(w, WM_MOUSEMOVE, 0, POINT{corner.x, corner.y});
    AfxQueueMouseInput(w, WM_LBUTTONDOWN, 0, POINT{corner.x, corner.y});
    AfxQueueMouseInput(w, WM_MOUSEMOVE, 0, POINT{corner.x + 40, corner.y + 40});
    AfxQueueKeyInput(w, VK_ESCAPE, TRUE);
    AfxQueueMouseInput(w, WM_LBUTTONUP, 0, POINT{corner.x + 40, corner.y + 40});
    AfxPumpMessages(20);
    AfxPumpMessages();
    EXPECT_EQ(watch.runs, 1);
    EXPECT_EQ(watch.result, 0);
    EXPECT_EQ(watch.cancelled, 1);
    EXPECT_FALSE(watch.outlineLeft);
    EXPECT_EQ(view.posted, 0);
    EXPECT_EQ(Bounds(picture), before);
    EXPECT_EQ(GetCapture(), nullptr);

    // Another window takes the capture while the button is still down: the loop ends there,
    // cancelled, and the release that follows changes nothing either.
    thief.SetTimer(5, 10);
    AfxQueueMouseInput(w, WM_MOUSEMOVE, 0, POINT{corner.x, corner.y});
    AfxQueueMouseInput(w, WM_LBUTTONDOWN, 0, POINT{corner.x, corner.y});
    AfxQueueMouseInput(w, WM_MOUSEMOVE, 0, POINT{corner.x + 40, corner.y + 40});
    AfxPumpMessages(20);
    AfxPumpMessages();
    EXPECT_EQ(thief.heldBefore, w) << "the loop held the mouse when the capture was taken";
    EXPECT_EQ(GetCapture(), thief.m_hWnd);
    ReleaseCapture();
    AfxQueueMouseInput(w, WM_LBUTTONUP, 0, POINT{corner.x + 40, corner.y + 40});
    AfxPumpMessages(20);
    EXPECT_EQ(watch.runs, 2);
    EXPECT_EQ(watch.result, 0);
    EXPECT_EQ(watch.cancelled, 1);
    EXPECT_FALSE(watch.outlineLeft);
    EXPECT_EQ(view.posted, 0);
    EXPECT_EQ(Bounds(picture), before);
    TResizeWatch::Current() = nullptr;
}

TEST_F(EmbeddedFlow, AResizeDraggedFarOutsideTheWindowStopsAtTheMaximum) {
    Drag(Inside(picture), {}, Inside(picture));
    const TRect before = Bounds(picture);
    const TPoint corner(before.right - 2, before.bottom - 2);
    Drag(corner, {TPoint(corner.x + 2000, corner.y + 2000)}, TPoint(corner.x + 2000, corner.y + 2000));
    EXPECT_EQ(view.posted, 1);
    EXPECT_EQ(Bounds(picture).GetWidth(), 400);
    EXPECT_EQ(Bounds(picture).GetHeight(), 300);
}

TEST_F(EmbeddedFlow, BrowseModeFollowsALinkByHandingItsURLToTheBrowserAsOneArgument) {
    ScratchFolder folder;
    RecordingProgram browser(folder, "browser");
    gPreferences.remoteBrowser = browser.Path().c_str();
    // Three clicks take the whole link run in edit mode.
    std::string chars;
    for (long i = 0; i < flow->GetLength(); ++i)
        chars += char(flow->GetText()->GetChar(i));
    const long linkStart = long(chars.find("the link"));
    TRangeSpecifier range;
    flow->TrackPointToRange(CaretPoint(linkStart + 2), 3, range);
    TURLHandle url;
    std::string target;
    EXPECT_TRUE(flow->LinkAt(range.start, url, target));
    EXPECT_EQ(range.end - range.start, 8) << "\"the link\"";

    manager->SetBrowseMode(1);
    const std::string before = Html();
    Drag(CaretPoint(range.start + 3), {}, CaretPoint(range.start + 3));
    EXPECT_EQ(browser.Arguments(), "http://example.com/a%20b\n");
    EXPECT_EQ(view.posted, 0);
    EXPECT_EQ(Html(), before);
    gPreferences.remoteBrowser.Empty();
}

// Raw page source as the source view holds it.
class TRawSource : public TEditTextElement {
public:
    explicit TRawSource(const std::string& source) : TEditTextElement(1) {
        TRangeSpecifier all(0, 0);
        std::vector<unsigned short> runes(source.begin(), source.end());
        ReplaceWithRunes(runes.data(), long(runes.size()), all);
    }
    THTMLElement* Clone() const override { return new TRawSource(*this); }
    TElementKind GetKind() const override { return ElementKind("hsrc"); }
};

std::string Written(THTMLElement* element) {
    TWrittenPage out;
    element->WriteSelection(out.writer, 1);
    return out.Text();
}

TEST(WYSIWYGBody, SourceBecomesAFlowAndSourceThatStopsShortIsReportedAndKept) {
    EnsureGuiApplication();
    TPageIcons icons;
    static std::vector<std::string> alerts;
    SetAlertPresenter([](const char* text, int, int, int) { alerts.push_back(text); });
    TRawSource good("<HTML><BODY><P>one <B>two</B></P><HR></BODY></HTML>");
    std::string error;
    std::unique_ptr<THTMLElement> body(MakeWYSIWYGBody(&good, TURLHandle(), &error));
    ASSERT_NE(body, nullptr);
    EXPECT_NE(dynamic_cast<TEditEmbeddedTextElement*>(body.get()), nullptr);
    EXPECT_EQ(Written(body.get()), "<P>one <B>two</B></P>\n\n<HR ALIGN=LEFT>\n");
    EXPECT_TRUE(alerts.empty());

    // The source stops inside a tag: nothing of it is silently dropped; the user is told and
    // the caller keeps the source.
    TRawSource cut("<HTML><BODY><P>one</P><P>two <IMG SRC=\"x.gif");
    EXPECT_EQ(MakeWYSIWYGBody(&cut, TURLHandle(), &error), nullptr);
    EXPECT_FALSE(error.empty());
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find("stays in source form"), std::string::npos);

    // Any other element answers a copy of itself.
    std::unique_ptr<THTMLElement> copy(MakeWYSIWYGBody(body.get(), TURLHandle(), &error));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy.get(), body.get());
    EXPECT_EQ(Written(copy.get()), Written(body.get()));
    SetAlertPresenter(static_cast<TAlertPresenter>(nullptr));
}

struct TFlowCommandCase {
    const char* name;
    long code;
    intptr_t argument;
    const char* selects;  // "picture", "break" or "all"
    const char* markup;   // in the page after the command ("" when the page text stays)
    int32_t baseFont;     // BASEFONTINDEX of the body after it (0: not asked)
};

class FlowCommands : public EmbeddedFlow, public ::testing::WithParamInterface<TFlowCommandCase> {};

TEST_P(FlowCommands, ApplyToTheSelectionAndUndoToTheSameBytes) {
    const TFlowCommandCase& c = GetParam();
    long breakAt = -1;
    for (long i = 0; i < flow->GetLength(); ++i)
        if (flow->GetElementAt(i) && flow->GetElementAt(i)->GetKind() == ElementKind("brek"))
            breakAt = i;
    ASSERT_GE(breakAt, 0);
    const std::string name = c.selects;
    const TRangeSpecifier range = name == "picture" ? TRangeSpecifier(6, 7)
                                  : name == "break" ? TRangeSpecifier(int32_t(breakAt), int32_t(breakAt) + 1)
                                                    : TRangeSpecifier(0, flow->GetLength());
    const std::string original = Html();
    TCommandAction* action = DoFlowStyleCommand(flow, c.code, range, c.argument);
    ASSERT_NE(action, nullptr);
    manager->SetSelection(range);
    view.processor.PostCommand(new THTMLCommand(&view.context, action));
    const std::string changed = Html();
    if (*c.markup)
        EXPECT_NE(changed.find(c.markup), std::string::npos) << changed;
    if (c.baseFont) {
        ASSERT_NE(flow->GetAttributes(), nullptr);
        ASSERT_NE(flow->GetAttributes()->GetAttribute(kAttrBASEFONTINDEX), nullptr);
        EXPECT_EQ(flow->GetAttributes()->GetAttribute(kAttrBASEFONTINDEX)->GetInteger(), c.baseFont);
    }
    view.processor.ToggleUndo();
    EXPECT_EQ(Html(), original);
    if (c.baseFont)
        EXPECT_TRUE(!flow->GetAttributes() || !flow->GetAttributes()->GetAttribute(kAttrBASEFONTINDEX));
    view.processor.ToggleUndo();
    EXPECT_EQ(Html(), changed);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, FlowCommands,
    ::testing::Values(
        TFlowCommandCase{"PictureRight", (1003L << 16) | 8, 0, "picture", "WIDTH=60 HEIGHT=40 ALIGN=RIGHT>", 0},
        TFlowCommandCase{"PictureMiddle", (1003L << 16) | 5, 0, "picture", "WIDTH=60 HEIGHT=40 ALIGN=MIDDLE>", 0},
        TFlowCommandCase{"BreakClearsBoth", (1005L << 16) | 28, 13, "break", "<BR CLEAR=\"ALL\">", 0},
        TFlowCommandCase{"BaseFontFive", (1005L << 16) | 32, 5, "all", "", 5},
        TFlowCommandCase{"BaseFontAboveSevenIsSeven", (1005L << 16) | 32, 12, "all", "", 7},
        TFlowCommandCase{"BaseFontBelowOneIsOne", (1005L << 16) | 32, -3, "all", "", 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
