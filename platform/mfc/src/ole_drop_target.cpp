/*
 * Connects drop targets to the Qt drag events of their windows. Register records the target in a
 * map keyed by window handle and installs a TOleDropFilter on the window's widget. The filter
 * looks the target up on each event and builds one data object on DragEnter that lasts until leave
 * or drop. It turns the effect the target answers into a Qt drop action. The effect from the last
 * enter or move is what Drop passes to OnDrop. DragQueryFile reads the paths of a dropped-files
 * block.
 */
#include "platform/mfc/ole_drop_target.h"

#include <cstring>
#include <map>
#include <vector>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>

#include "platform/mfc/src/ole_data_private.h"
#include "platform/mfc/src/window_widget_private.h"

namespace {

std::map<HWND, COleDropTarget*>& OleTargets() {
    // One target per window handle; Register refuses a second one.
    static std::map<HWND, COleDropTarget*> targets;
    return targets;
}

DWORD OleKeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    DWORD state = 0;
    if (buttons & Qt::LeftButton)
        state |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        state |= MK_RBUTTON;
    if (modifiers & Qt::ShiftModifier)
        state |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        state |= MK_CONTROL;
    if (modifiers & Qt::AltModifier)
        state |= MK_ALT;
    return state;
}

// Qt is told the first allowed effect in this order: move, then copy, then link.
Qt::DropAction OleChosenAction(DROPEFFECT effect) {
    if (effect & DROPEFFECT_MOVE)
        return Qt::MoveAction;
    if (effect & DROPEFFECT_COPY)
        return Qt::CopyAction;
    if (effect & DROPEFFECT_LINK)
        return Qt::LinkAction;
    return Qt::IgnoreAction;
}

// Turns the drag events of a window's widget into the target's calls.
class TOleDropFilter : public QObject {
public:
    explicit TOleDropFilter(HWND wnd) : fWnd(wnd) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Looked up on every event, so once Revoke has removed the entry, events pass on
        // unhandled.
        COleDropTarget* target = OleTargets().count(fWnd) ? OleTargets()[fWnd] : nullptr;
        CWnd* wnd = CWnd::FromHandle(fWnd);
        if (target == nullptr || wnd == nullptr)
            return false;
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            POINT point{drag->position().toPoint().x(), drag->position().toPoint().y()};
            DWORD keys = OleKeyState(drag->buttons(), drag->modifiers());
            if (event->type() == QEvent::DragEnter) {
                // The data object is made once per drag and reused by each move and by the drop.
                fData = std::make_unique<COleDataObject>();
                AttachOleMimeData(*fData, drag->mimeData());
            }
            DROPEFFECT effect = DROPEFFECT_NONE;
            if (event->type() == QEvent::DragEnter) {
                effect = target->OnDragEnter(wnd, fData.get(), keys, point);
            } else {
                // Scrolling comes first. When the target answers with the scroll bit, its other
                // bits are the effect and OnDragOver is not called for this move.
                DROPEFFECT scrolled = target->OnDragScroll(wnd, keys, point);
                effect = (scrolled & DROPEFFECT_SCROLL) ? (scrolled & ~DROPEFFECT_SCROLL)
                                                       : target->OnDragOver(wnd, fData.get(), keys, point);
            }
            // Remembered for the drop, which carries no effect of its own.
            fEffect = effect;
            Qt::DropAction action = OleChosenAction(effect);
            if (action == Qt::IgnoreAction) {
                drag->ignore();
            } else {
                drag->setDropAction(action);
                drag->accept();
            }
            // Moves inside the window keep coming, so the target can scroll and track rows.
            if (event->type() == QEvent::DragEnter)
                static_cast<QDragEnterEvent*>(event)->acceptProposedAction();
            // Accepting the proposed action above would undo a refusal, so the refusal is
            // repeated.
            if (action == Qt::IgnoreAction)
                drag->ignore();
            // Drag events are consumed here, so the widget's own drag handlers never see them.
            return true;
        }
        case QEvent::DragLeave:
            target->OnDragLeave(wnd);
            // The next drag gets a new data object.
            fData.reset();
            return true;
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            POINT point{drop->position().toPoint().x(), drop->position().toPoint().y()};
            // A drop without an earlier enter still gets data to read.
            if (!fData) {
                fData = std::make_unique<COleDataObject>();
                AttachOleMimeData(*fData, drop->mimeData());
            }
            BOOL done = target->OnDrop(wnd, fData.get(), fEffect, point);
            fData.reset();
            if (done) {
                // The action comes from the effect of the last enter or move, not from OnDrop.
                drop->setDropAction(OleChosenAction(fEffect));
                drop->accept();
            } else {
                drop->ignore();
            }
            return true;
        }
        default:
            return false;
        }
    }

private:
    HWND fWnd;
    std::unique_ptr<COleDataObject> fData;
    DROPEFFECT fEffect = DROPEFFECT_NONE;
};

}  // namespace

COleDropTarget::~COleDropTarget() { Revoke(); }

BOOL COleDropTarget::Register(CWnd* wnd) {
    // Fails for a null window, a window without a handle, or a handle that already has a target.
    if (wnd == nullptr || wnd->GetSafeHwnd() == nullptr || OleTargets().count(wnd->GetSafeHwnd()))
        return FALSE;
    fWnd = wnd->GetSafeHwnd();
    OleTargets()[fWnd] = this;
    // A window without a widget is still entered in the map but gets no filter, so no drag event
    // reaches its target.
    if (CWndWidget* widget = AfxWidgetOf(fWnd)) {
        auto* filter = new TOleDropFilter(fWnd);
        // Owned by the widget, so the filter is destroyed with the widget if Revoke never runs.
        filter->setParent(widget);
        widget->installEventFilter(filter);
        widget->setAcceptDrops(true);
        fFilter = filter;
    }
    return TRUE;
}

void COleDropTarget::Revoke() {
    if (fWnd == nullptr)
        return;
    auto found = OleTargets().find(fWnd);
    // The entry is removed only when it points to this target.
    if (found != OleTargets().end() && found->second == this)
        OleTargets().erase(found);
    if (CWndWidget* widget = AfxWidgetOf(fWnd)) {
        widget->setAcceptDrops(false);
        if (fFilter != nullptr) {
            auto* filter = static_cast<TOleDropFilter*>(fFilter);
            widget->removeEventFilter(filter);
            // Deleted later, so a Revoke reached from inside the filter's own event handling does
            // not delete the filter under it.
            filter->deleteLater();
        }
    }
    fFilter = nullptr;
    fWnd = nullptr;
}

COleDropTarget* COleDropTarget::FromWindow(CWnd* wnd) {
    if (wnd == nullptr)
        return nullptr;
    auto found = OleTargets().find(wnd->GetSafeHwnd());
    return found == OleTargets().end() ? nullptr : found->second;
}

// The defaults refuse every drag and drop until a subclass overrides them.
DROPEFFECT COleDropTarget::OnDragEnter(CWnd*, COleDataObject*, DWORD, POINT) { return DROPEFFECT_NONE; }
DROPEFFECT COleDropTarget::OnDragOver(CWnd*, COleDataObject*, DWORD, POINT) { return DROPEFFECT_NONE; }
void COleDropTarget::OnDragLeave(CWnd*) {}
BOOL COleDropTarget::OnDrop(CWnd*, COleDataObject*, DROPEFFECT, POINT) { return FALSE; }
DROPEFFECT COleDropTarget::OnDragScroll(CWnd*, DWORD, POINT) { return DROPEFFECT_NONE; }

// Reads a DROPFILES-style block: a 20-byte header with the offset of the first path at byte 0 and
// a wide flag at byte 16. The paths follow, each ending with NUL, and an empty path ends the list.
UINT DragQueryFile(HGLOBAL drop, UINT index, char* buffer, UINT size) {
    size_t total = GlobalSize(drop);
    const auto* bytes = static_cast<const uint8_t*>(GlobalLock(drop));
    if (bytes == nullptr || total < 20)
        return 0;
    uint32_t offset = 0, wide = 0;
    std::memcpy(&offset, bytes, 4);
    std::memcpy(&wide, bytes + 16, 4);
    std::vector<std::string> paths;
    for (size_t at = offset; at < total;) {
        std::string path;
        if (wide) {
            // Wide paths hold UTF-16 units; the narrow form here is UTF-8.
            std::u16string units;
            // Each unit is two bytes, low byte first; a zero unit ends the path.
            for (; at + 1 < total && (bytes[at] | bytes[at + 1]); at += 2)
                units += char16_t(bytes[at] | bytes[at + 1] << 8);
            at += 2;
            path = QString::fromStdU16String(units).toUtf8().toStdString();
        } else {
            size_t length = strnlen(reinterpret_cast<const char*>(bytes + at), total - at);
            path.assign(reinterpret_cast<const char*>(bytes + at), length);
            at += length + 1;
        }
        if (path.empty())
            break;
        paths.push_back(std::move(path));
    }
    GlobalUnlock(drop);
    // An index of all ones returns the number of paths.
    if (index == 0xFFFFFFFFu)
        return UINT(paths.size());
    if (index >= paths.size())
        return 0;
    const std::string& path = paths[index];
    if (buffer != nullptr && size > 0) {
        // The copy is cut to fit with its NUL, but the full length is returned. For a buffer of 4
        // and the path "C:\a.txt", three characters are copied and 8 is returned.
        size_t copied = std::min<size_t>(path.size(), size - 1);
        std::memcpy(buffer, path.data(), copied);
        buffer[copied] = '\0';
    }
    return UINT(path.size());
}
