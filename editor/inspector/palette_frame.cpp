/*
 * Builds each floating palette from the preferences. PreCreateWindow puts it at the saved position
 * with a size chosen by its kind, and ShowAsSaved applies the saved visibility. The toggle and
 * close handlers show or hide it and record the visibility in gPreferences. When the window is
 * destroyed, its place and visibility are written back, so the next run starts where this one
 * ended.
 */
#include "editor/inspector/palette_frame.h"

#include "editor/foundation/services/preferences.h"

namespace {

// The size each palette takes until its contents size it: the inspector's panel, the colour
// panel's two rows of wells; the pasteboard keeps the size the preferences hold.
SIZE PaletteSize(int kind) {
    switch (kind) {
    case CPaletteFrame::kInspector: return SIZE{232, 320};
    case CPaletteFrame::kColorPanel: return SIZE{200, 96};
    default: {
        // Entry 3 of palettePlaces is read as a size rather than a place. A width of 80 or less
        // falls back to 260 and a height of 60 or less to 180, so a stored (500, 40) gives 500 by
        // 180.
        TPoint size = gPreferences.palettePlaces[3];
        return SIZE{size.x > 80 ? size.x : 260, size.y > 60 ? size.y : 180};
    }
    }
}

}  // namespace

BEGIN_MESSAGE_MAP(CPaletteFrame, CMiniFrameWnd)
    ON_WM_DESTROY()
    ON_WM_CLOSE()
END_MESSAGE_MAP()

CPaletteFrame::CPaletteFrame(int kind, UINT hiddenTextId, UINT shownTextId) : fKind(kind) {
    fHiddenText.LoadString(hiddenTextId);
    fShownText.LoadString(shownTextId);
}

BOOL CPaletteFrame::PreCreateWindow(CREATESTRUCT& cs) {
    TPoint place;
    TPreferences::GetPalettePosition(place, fKind);
    SIZE size = PaletteSize(fKind);
    // These values replace the rectangle that CreatePaletteWindow passes to Create, so that
    // rectangle never shows.
    cs.x = place.x;
    cs.y = place.y;
    cs.cx = size.cx;
    cs.cy = size.cy;
    return CMiniFrameWnd::PreCreateWindow(cs);
}

void CPaletteFrame::ShowAsSaved() {
    ShowWindow(TPreferences::GetPaletteVisible(fKind) ? SW_SHOWNOACTIVATE : SW_HIDE);
}

void CPaletteFrame::ToggleVisibility() {
    bool show = !IsWindowVisible();
    ShowWindow(show ? SW_SHOWNOACTIVATE : SW_HIDE);
    gPreferences.paletteVisible[fKind] = show ? 1 : 0;
}

void CPaletteFrame::UpdateToggle(CCmdUI* cmdUI) {
    cmdUI->SetText(IsWindowVisible() ? fShownText : fHiddenText);
    cmdUI->Enable(TRUE);
}

void CPaletteFrame::StorePlace() {
    RECT rect;
    GetWindowRect(&rect);
    gPreferences.palettePlaces[fKind] = TPoint(rect.left, rect.top);
    gPreferences.paletteVisible[fKind] = IsWindowVisible() ? 1 : 0;
}

void CPaletteFrame::OnClose() {
    // Only a visible palette is toggled, so closing a hidden one changes nothing. The base handler
    // is not called, so the window is hidden rather than destroyed.
    if (IsWindowVisible())
        ToggleVisibility();
}

void CPaletteFrame::OnDestroy() {
    // StorePlace runs before the base handler, while the window still reports its rectangle and
    // visibility.
    StorePlace();
    CMiniFrameWnd::OnDestroy();
}

CPaletteFrame* CreatePaletteWindow(int kind, UINT titleId, UINT paletteId, UINT hiddenTextId, UINT shownTextId,
                                   CWnd* owner) {
    auto* palette = new CPaletteFrame(kind, hiddenTextId, shownTextId);
    CString title;
    title.LoadString(titleId);
    if (!palette->Create(nullptr, title, WS_POPUP | WS_CAPTION | 0x00080000 | MFS_SYNCACTIVE, RECT{0, 0, 100, 100},
                         owner, paletteId)) {
        // The window was not made, so the object is deleted here and the caller gets null.
        delete palette;
        return nullptr;
    }
    return palette;
}
