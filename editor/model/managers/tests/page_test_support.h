#pragma once
// A page window for the root and page manager tests: a real window of the platform that paints
// its root's tree as a page view does and hands its presses and keys to the root, a text of
// several styles, a registry of open pages that counts what it is asked, and a recorder of a
// broadcaster's messages.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "editor/foundation/drawing/drawing_port.h"
#include "editor/foundation/drawing/port_view.h"
#include "editor/foundation/drawing/region.h"
#include "editor/foundation/drawing/view_port.h"
#include "editor/foundation/objects/broadcaster.h"
#include "editor/foundation/services/input_event.h"
#include "editor/model/elements/command_action.h"
#include "editor/model/fonts/font_manager.h"
#include "editor/model/managers/appearance_bundle.h"
#include "editor/model/managers/body_element.h"
#include "editor/model/managers/open_page_registry.h"
#include "editor/model/managers/page_manager.h"
#include "editor/model/text/char_style.h"
#include "editor/model/text/structure_text.h"
#include "platform/mfc/window.h"
#include "platform/win32/input.h"
#include "testing/window_image.h"
#include "platform/win32/device_context.h"

// Remembers each message with its parameter.
class TMessageLog : public MListener {
public:
    void ListenToMessage(long message, void* param) override { messages.emplace_back(message, param); }
    int Count(long message) const {
        int n = 0;
        for (const auto& m : messages)
            n += m.first == message;
        return n;
    }
    std::vector<std::pair<long, void*>> messages;
};

class TCountingRegistry : public TOpenPageRegistry {
public:
    TCountingRegistry() { TOpenPageRegistry::Install(this); }
    ~TCountingRegistry() override { TOpenPageRegistry::Install(nullptr); }
    void ForgetOpenPageRecord(TRootManager*) override { ++forgotten; }
    int IsOpenPageSyncPending(TRootManager*) override { return pending; }
    void SyncOpenPagesWithURL(const TURLHandle&) override { ++syncs; }

    int forgotten = 0;
    int syncs = 0;
    int pending = 0;
};

// Pixels other than the page background within the rectangle.
inline int Ink(const PixelImage& image, const TRect& rect, const TRGBColor& background) {
    const uint32_t paper = uint32_t(background.red) << 16 | uint32_t(background.green) << 8 | background.blue;
    int n = 0;
    for (int y = std::max(0, rect.top); y < std::min(image.height, rect.bottom); ++y)
        for (int x = std::max(0, rect.left); x < std::min(image.width, rect.right); ++x)
            n += (image.At(x, y) & 0xFFFFFF) != paper;
    return n;
}

// "Plain bold italic big" in four runs, then a second paragraph, at HTML base size 3.
inline TStructureText* MakeStyledText() {
    EnsureGuiApplication();
    auto* text = new TStructureText(3, "Plain bold italic big\nSecond paragraph of the page", -1);
    TFontSpec bold;
    bold.fBits = kBoldStyle;
    bold.fMode = kSetMode;
    text->ApplyCharStyleChange(kStyleBitsChange, 6, 10, bold, nullptr);
    TFontSpec italic = bold;
    italic.fBits = kItalicStyle;
    text->ApplyCharStyleChange(kStyleBitsChange, 11, 17, italic, nullptr);
    TFontSpec big;
    big.fSize = HTMLSizeToPoints(6);
    text->ApplyCharStyleChange(kSizeChange, 18, 21, big, nullptr);
    return text;
}

// A page view: it scrolls (recording where to), paints the page background of its root's
// appearance and then the tree, and hands presses and keys to the root. While a tracker runs,
// the moves and the release it pumps are kept for it.
class TPageView : public CWnd, public MPortView {
public:
    TPageView(int width = 240, int height = 120) {
        EXPECT_TRUE(
            Create(nullptr, "page", WS_OVERLAPPED | WS_VISIBLE, RECT{0, 0, width, height}, nullptr, 0));
    }

    // The page manager on the view's port.
    TPageManager* MakePage() {
        page = new TPageManager(new TDragViewPort(this));
        root.reset(page);
        return page;
    }

    // The body over the text under the page, sized to the window.
    TBodyElement* MakeBody(TStructureText* text) {
        auto* body = new TBodyElement(text);
        body->SetFit(1);
        page->AddChild(body);
        return body;
    }

    void GetContentSize(TPoint& size) override {
        TRect bounds = TRect::kEmpty;
        if (root)
            root->GetBounds(bounds);
        size = TPoint(bounds.GetWidth(), bounds.GetHeight());
    }
    void SetContentSize(const TPoint& size) override { contentSizes.push_back(size); }
    bool GetPageBackground(TRGBColor& color) override {
        if (!root || !root->GetAppearance())
            return false;
        color = root->GetAppearance()->fBackgroundColor;
        return true;
    }
    int PaintOffscreen(CDC* dc) override {
        TRGBColor color;
        if (!dc || !GetPageBackground(color))
            return 0;
        RECT box;
        dc->GetClipBox(&box);
        dc->FillSolidRect(&box, RGB(color.red, color.green, color.blue));
        return 1;
    }
    bool IsScrollView() override { return true; }
    void GetTotalSize(TPoint& size) override { GetContentSize(size); }
    void ScrollToPosition(const TPoint& position) override { scrolls.push_back(position); }
    void OnPrepareDC(CDC*) override {}

    // What the window shows.
    PixelImage Shown() { return WindowImage(*this); }

    // The tree drawn into an off-screen port of the window's size over the page background.
    PixelImage DrawnOffscreen() {
        RECT client;
        GetClientRect(&client);
        const TRect area(0, 0, client.right, client.bottom);
        TViewPort screen(this);
        screen.BeginDrawing(nullptr);
        PixelImage image;
        {
            TOffscreenPort offscreen(&screen, area, 0);
            offscreen.BeginDrawing(nullptr);
            offscreen.SetBackColor(root->GetAppearance()->fBackgroundColor);
            offscreen.FillRectWithBackColor(area, 0);
            root->PaintTreeOffscreen(&offscreen, TRegion(area));
            offscreen.FlushText();
            image = offscreen.GetDC()->GetSurfaceImage();
            offscreen.EndDrawing();
        }
        screen.EndDrawing();
        return image;
    }

    std::unique_ptr<TRootManager> root;
    TPageManager* page = nullptr;
    std::vector<TPoint> contentSizes;
    std::vector<TPoint> scrolls;
    // Presses and releases of the left button since the tracker began, in order.
    std::vector<std::pair<UINT, TPoint>> tracked;
    bool tracking = false;
    bool shiftDown = false;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        switch (message) {
        case WM_PAINT: OnPaint(); return 0;
        case WM_ERASEBKGND: return TRUE;
        case WM_LBUTTONDOWN: OnLButtonDown(UINT(wParam), point); return 0;
        case WM_MOUSEMOVE: OnMouseMove(UINT(wParam), point); return 0;
        case WM_LBUTTONUP: OnLButtonUp(UINT(wParam), point); return 0;
        case WM_KEYDOWN: OnKeyDown(UINT(wParam), 0, 0); return 0;
        case WM_KEYUP: OnKeyUp(UINT(wParam), 0, 0); return 0;
        default: return CWnd::WindowProc(message, wParam, lParam);
        }
    }

    void OnPaint() {
        CPaintDC dc(this);
        if (!root)
            return;
        TRGBColor background;
        GetPageBackground(background);
        dc.FillSolidRect(&dc.m_ps.rcPaint, RGB(background.red, background.green, background.blue));
        TDrawingPort* port = root->GetWindowPort();
        port->BeginDrawing(&dc);
        root->PaintTree(port, TRegion(TRect(dc.m_ps.rcPaint.left, dc.m_ps.rcPaint.top, dc.m_ps.rcPaint.right,
                                            dc.m_ps.rcPaint.bottom)));
        port->FlushText();
        port->EndDrawing();
    }
    void OnLButtonDown(UINT flags, POINT point) {
        if (!root)
            return;
        const int modifiers =
            TModifierState::kLeftButton | (flags & MK_SHIFT ? TModifierState::kShiftKey : 0);
        delete root->RouteMouseDown(TMouseEvent(modifiers, TPoint(point.x, point.y), 0), 1);
    }
    void OnMouseMove(UINT, POINT point) {
        if (tracking)
            tracked.emplace_back(WM_MOUSEMOVE, TPoint(point.x, point.y));
    }
    void OnLButtonUp(UINT, POINT point) {
        if (tracking)
            tracked.emplace_back(WM_LBUTTONUP, TPoint(point.x, point.y));
    }
    void OnKeyDown(UINT key, UINT, UINT) {
        if (key == VK_SHIFT)
            shiftDown = true;
        else if (root)
            root->GetCurrentManager()->KeyPress(int32_t(key), shiftDown ? TModifierState::kShiftKey : 0);
    }
    void OnKeyUp(UINT key, UINT, UINT) {
        if (key == VK_SHIFT)
            shiftDown = false;
    }
};
