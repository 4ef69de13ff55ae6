#include "platform/mfc/ole_drop_target.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QObject>
#include <QPointer>

#include "platform/mfc/src/ole_data_private.h"
#include "platform/mfc/src/window_widget_private.h"

namespace {

DWORD DropKeyState(const QDropEvent* event) {
    DWORD state = 0;
    const Qt::MouseButtons buttons = event->buttons();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (buttons & Qt::LeftButton)
        state |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        state |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        state |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier)
        state |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        state |= MK_CONTROL;
    if (modifiers & Qt::AltModifier)
        state |= 0x20;
    return state;
}

// The effect of the desktop's proposed action that the source allows.
DROPEFFECT ProposedEffect(const QDropEvent* event) { return OleDropEffect(event->proposedAction()); }

// Accepts the answered effect as the event's action, or refuses the event.
void Answer(QDropEvent* event, DROPEFFECT effect) {
    const DROPEFFECT allowed = effect & (DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
    if (allowed == 0) {
        event->ignore();
        return;
    }
    // Of two allowed effects the desktop's proposal wins when it is one of them, else copy.
    DROPEFFECT chosen = allowed & ProposedEffect(event);
    if (chosen == 0)
        chosen = allowed & DROPEFFECT_COPY ? DROPEFFECT_COPY : allowed & DROPEFFECT_MOVE ? DROPEFFECT_MOVE : DROPEFFECT_LINK;
    event->setDropAction(chosen & DROPEFFECT_COPY ? Qt::CopyAction : chosen & DROPEFFECT_MOVE ? Qt::MoveAction : Qt::LinkAction);
    event->accept();
}

}  // namespace

struct COleDropTarget::TPrivate : public QObject {
    explicit TPrivate(COleDropTarget* owner) : fOwner(owner) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = dynamic_cast<CWndWidget*>(watched);
        CWnd* wnd = widget ? widget->fOwner : nullptr;
        if (wnd == nullptr)
            return false;
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            COleDataObject data;
            AttachOleMimeData(data, drag->mimeData());
            const QPoint at = drag->position().toPoint();
            const POINT point{at.x(), at.y()};
            const DROPEFFECT effect = event->type() == QEvent::DragEnter
                                          ? fOwner->OnDragEnter(wnd, &data, DropKeyState(drag), point)
                                          : fOwner->OnDragOver(wnd, &data, DropKeyState(drag), point);
            Answer(drag, effect);
            return true;
        }
        case QEvent::DragLeave:
            fOwner->OnDragLeave(wnd);
            return true;
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            COleDataObject data;
            AttachOleMimeData(data, drop->mimeData());
            const QPoint at = drop->position().toPoint();
            const POINT point{at.x(), at.y()};
            const DROPEFFECT offered = OleDropEffect(drop->proposedAction());
            DROPEFFECT done = fOwner->OnDropEx(wnd, &data, offered, OleDropEffect(drop->dropAction()) | offered, point);
            if (done == DROPEFFECT(-1))
                done = fOwner->OnDrop(wnd, &data, offered, point) ? offered : DROPEFFECT_NONE;
            Answer(drop, done);
            return true;
        }
        default:
            return false;
        }
    }

    COleDropTarget* fOwner;
    QPointer<QWidget> fWidget;
};

COleDropTarget::COleDropTarget() : fPrivate(new TPrivate(this)) {}

COleDropTarget::~COleDropTarget() {
    Revoke();
    delete fPrivate;
}

BOOL COleDropTarget::Register(CWnd* wnd) {
    CWndWidget* widget = wnd ? AfxWidgetOf(wnd->GetSafeHwnd()) : nullptr;
    if (widget == nullptr || fPrivate->fWidget != nullptr)
        return FALSE;
    widget->setAcceptDrops(true);
    widget->installEventFilter(fPrivate);
    fPrivate->fWidget = widget;
    return TRUE;
}

void COleDropTarget::Revoke() {
    if (QWidget* widget = fPrivate->fWidget) {
        widget->removeEventFilter(fPrivate);
        widget->setAcceptDrops(false);
    }
    fPrivate->fWidget = nullptr;
}

DROPEFFECT COleDropTarget::OnDragEnter(CWnd*, COleDataObject*, DWORD, POINT) { return DROPEFFECT_NONE; }
DROPEFFECT COleDropTarget::OnDragOver(CWnd*, COleDataObject*, DWORD, POINT) { return DROPEFFECT_NONE; }
void COleDropTarget::OnDragLeave(CWnd*) {}
BOOL COleDropTarget::OnDrop(CWnd*, COleDataObject*, DROPEFFECT, POINT) { return FALSE; }
DROPEFFECT COleDropTarget::OnDropEx(CWnd*, COleDataObject*, DROPEFFECT, DROPEFFECT, POINT) { return DROPEFFECT(-1); }
