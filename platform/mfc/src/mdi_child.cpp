/*
 * Hosts a child frame inside the parent frame's Qt MDI area when one exists, and otherwise leaves
 * it as a plain window. CreateChild builds the window hidden and wraps its widget in a
 * QMdiSubWindow. ActivateFrame and GetWindowPlacement then act on that subwindow rather than the
 * inner widget whenever the widget's parent is one. SetView and ActivateFrame both end with
 * RecalcLayout so the view tracks the frame.
 */
#include "platform/mfc/mdi_child.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "platform/mfc/src/window_widget_private.h"

namespace {
// Returns null when the frame is null, has no MDI client, the client has no widget, or no QMdiArea
// lies beneath it.
QMdiArea* MdiAreaOf(CMDIFrameWnd* frame) {
    CWndWidget* client = frame && frame->GetMDIClient() ? AfxWidgetOf(frame->GetMDIClient()->GetSafeHwnd()) : nullptr;
    return client ? client->findChild<QMdiArea*>() : nullptr;
}
}  // namespace

BOOL CMDIChildWnd::CreateChild(const char* title, DWORD style, const RECT& rect, CMDIFrameWnd* parent) {
    // Created without WS_CHILD and WS_VISIBLE so nothing shows before the widget is placed into
    // the subwindow.
    if (!CWnd::Create(nullptr, title, style & ~DWORD(WS_CHILD | WS_VISIBLE), rect, nullptr, 0))
        return FALSE;
    fMDIFrame = parent;
    if (QMdiArea* area = MdiAreaOf(parent)) {
        CWndWidget* widget = AfxWidgetOf(m_hWnd);
        QMdiSubWindow* sub = area->addSubWindow(widget);
        // Closing the subwindow must not delete the widget that m_hWnd maps to.
        sub->setAttribute(Qt::WA_DeleteOnClose, false);
        // RECT corners become Qt position and size: {10,20,310,220} gives 300x200 at (10,20).
        sub->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    }
    if (style & WS_VISIBLE)
        ActivateFrame();
    return TRUE;
}

void CMDIChildWnd::SetView(CWnd* view) {
    fClient = view;
    RecalcLayout();
}

void CMDIChildWnd::ActivateFrame(int cmdShow) {
    CWndWidget* widget = AfxWidgetOf(m_hWnd);
    if (widget == nullptr)
        return;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(widget->parentWidget())) {
        sub->show();
        if (QMdiArea* area = sub->mdiArea())
            area->setActiveSubWindow(sub);
    } else {
        // A cmdShow of -1 means a plain SW_SHOW.
        ShowWindow(cmdShow == -1 ? SW_SHOW : cmdShow);
    }
    widget->show();
    RecalcLayout();
}

BOOL CMDIChildWnd::GetWindowPlacement(WINDOWPLACEMENT* placement) const {
    CWndWidget* widget = AfxWidgetOf(m_hWnd);
    if (placement == nullptr || widget == nullptr)
        return FALSE;
    // When embedded, the subwindow is what gets maximized or minimized, so its state and geometry
    // are the ones reported.
    QWidget* outer = qobject_cast<QMdiSubWindow*>(widget->parentWidget()) ? widget->parentWidget() : widget;
    // If normalGeometry() is empty, the current geometry is used instead.
    QRect normal = outer->isMaximized() || outer->isMinimized() ? outer->normalGeometry() : outer->geometry();
    if (normal.isEmpty())
        normal = outer->geometry();
    *placement = WINDOWPLACEMENT{sizeof(WINDOWPLACEMENT), 0,
                                 UINT(outer->isMinimized() ? SW_SHOWMINIMIZED : outer->isMaximized() ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL),
                                 POINT{-1, -1}, POINT{-1, -1},
                                 RECT{normal.left(), normal.top(), normal.left() + normal.width(), normal.top() + normal.height()}};
    return TRUE;
}
