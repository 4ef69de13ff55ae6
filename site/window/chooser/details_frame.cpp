/*
 * Frames the details window: a child frame of the main window holding a display chooser view.
 * Every live frame sits in a static list, which decides where a new frame opens and tells
 * OnDestroy whether it is the last one. CreateDetailsWindow makes the frame, its window and view,
 * then activates it. Destroying the window ends in PostNcDestroy, which deletes the frame, and the
 * destructor takes it off the list.
 */
#include "site/window/chooser/details_frame.h"

#include <algorithm>
#include <vector>

#include "site/window/chooser/display_chooser.h"
#include "site/window/component/site_session.h"

namespace {

enum { kEditorStorePlacement = 28, kEditorMenuForActive = 30 };
constexpr int kCascadeStep = 16;
constexpr int kCascadePositions = 4;

std::vector<CDetailsFrame*>& DetailsFrames() {
    static std::vector<CDetailsFrame*> frames;
    return frames;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDetailsFrame, CMDIChildWnd)
    ON_WM_ACTIVATE()
    ON_WM_DESTROY()
    ON_WM_CLOSE()
    ON_COMMAND(kCloseCommand, OnCloseCommand)
END_MESSAGE_MAP()

CDetailsFrame::CDetailsFrame() {
    PlaceInCascade();
    // Added after placement, so a new frame does not count itself.
    DetailsFrames().push_back(this);
}

CDetailsFrame::~CDetailsFrame() {
    auto& frames = DetailsFrames();
    frames.erase(std::remove(frames.begin(), frames.end(), this), frames.end());
    if (m_hWnd != nullptr)
        DestroyWindow();
    delete fView;
}

int CDetailsFrame::GetDetailsFrameCount() { return int(DetailsFrames().size()); }

// Of four positions, each 16 pixels further down and right from the client area inset by 2, picks
// the one holding the fewest frames that have a window and are not minimized. min_element takes
// the first on a tie, so counts 1, 1, 0, 2 give the third, at offset 32.
void CDetailsFrame::PlaceInCascade() {
    auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    CWnd* client = main ? main->GetMDIClient() : nullptr;
    if (!client)
        return;
    RECT base;
    client->GetClientRect(&base);
    base.left += 2;
    base.top += 2;
    base.right -= 2;
    base.bottom -= 2;
    int counts[kCascadePositions] = {};
    for (CDetailsFrame* frame : DetailsFrames()) {
        WINDOWPLACEMENT placement;
        if (!frame->GetSafeHwnd() || frame->IsIconic() || !frame->GetWindowPlacement(&placement))
            continue;
        for (int i = 0; i < kCascadePositions; ++i)
            if (placement.rcNormalPosition.left == base.left + kCascadeStep * i &&
                placement.rcNormalPosition.top == base.top + kCascadeStep * i)
                ++counts[i];
    }
    int best = int(std::min_element(counts, counts + kCascadePositions) - counts);
    fCreationRect = RECT{base.left + kCascadeStep * best, base.top + kCascadeStep * best, base.right, base.bottom};
}

void CDetailsFrame::SetFrameTitle(const char* title) {
    fTitle = title ? title : "";
    if (m_hWnd != nullptr)
        SetWindowText(fTitle);
}

void CDetailsFrame::OnUpdateFrameTitle(BOOL) {
    if (m_hWnd != nullptr)
        SetWindowText(fTitle);
}

void CDetailsFrame::ActivateFrame(int cmdShow) {
    CMDIChildWnd::ActivateFrame(cmdShow);
    CallEditor(kEditorMenuForActive);
}

void CDetailsFrame::OnActivate(UINT state, CWnd*, BOOL) {
    int active = state != WA_INACTIVE ? 1 : 0;
    // Repeated messages with no change are dropped, so the chooser gets one focus request per
    // change.
    if (active == fLastActive)
        return;
    fLastActive = active;
    if (fChooser)
        fChooser->PostMessage(CDisplayChooser::kFocusRequestMessage, WPARAM(active), 0);
}

void CDetailsFrame::OnDestroy() {
    // The frame is still on the list here, so a count of one means the last details window is
    // closing and its placement is stored.
    if (GetDetailsFrameCount() == 1) {
        WINDOWPLACEMENT placement;
        if (GetWindowPlacement(&placement))
            CallEditor(kEditorStorePlacement, reinterpret_cast<intptr_t>(&placement), 1);
    }
    if (fView) {
        fView->DestroyWindow();
    }
    fChooser = nullptr;
    CWnd::OnDestroy();
}

void CDetailsFrame::OnClose() { DestroyWindow(); }

void CDetailsFrame::OnCloseCommand() { SendMessage(WM_CLOSE); }

void CDetailsFrame::PostNcDestroy() { delete this; }

CDisplayChooser* CDetailsFrame::CreateDetailsWindow(const char* title, bool visible) {
    auto* frame = new CDetailsFrame;
    auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    RECT rect = frame->fCreationRect;
    // An empty or inverted rect, as when no main frame was found, falls back to a fixed size.
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        rect = RECT{0, 0, 760, 520};
    if (!frame->CreateChild(title, WS_OVERLAPPEDWINDOW, rect, main)) {
        delete frame;
        return nullptr;
    }
    frame->SetFrameTitle(title);
    frame->fView = new CDisplayChooserView;
    RECT client;
    frame->GetClientRect(&client);
    if (!frame->fView->Create(nullptr, "", WS_CHILD | WS_VISIBLE, client, frame, AFX_IDW_PANE_FIRST)) {
        // Destroying the window leads to PostNcDestroy, which deletes the frame.
        frame->DestroyWindow();
        return nullptr;
    }
    frame->SetView(frame->fView);
    if (visible)
        frame->ActivateFrame();
    return frame->fView->GetChooser();
}
