#pragma once
// The floating palette frames: the attributes inspector, the colour panel and the pasteboard
// each live in one. A palette starts where the preferences last saw it, shows or hides as they
// say, and stores its place and visibility when it closes.

#include "platform/mfc/frame.h"

class CPaletteFrame : public CMiniFrameWnd {
public:
    enum { kInspector = 0, kColorPanel = 1, kPasteboard = 2 };

    // kind: one of the three; the texts of the toggle's menu item while hidden and while shown.
    CPaletteFrame(int kind, UINT hiddenTextId, UINT shownTextId);

    int GetKind() const { return fKind; }
    // Shows without taking the activation, or hides, as the saved visibility says.
    void ShowAsSaved();
    // Shows or hides the palette and remembers it in the preferences.
    void ToggleVisibility();
    // The toggle's item says what choosing it would do.
    void UpdateToggle(CCmdUI* cmdUI);

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

protected:
    void OnDestroy();
    // Closing a palette hides it: it lives as long as the main window.
    void OnClose();
    DECLARE_MESSAGE_MAP()

private:
    void StorePlace();

    int fKind;
    CString fHiddenText;
    CString fShownText;
};

// Makes a palette as the application does: a mini frame titled with the string, owned by the
// main window, with its id. NULL when it cannot be made.
CPaletteFrame* CreatePaletteWindow(int kind, UINT titleId, UINT paletteId, UINT hiddenTextId, UINT shownTextId,
                                   CWnd* owner);
