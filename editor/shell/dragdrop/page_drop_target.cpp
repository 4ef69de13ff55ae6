/*
 * Accepts plain text dropped onto a page window. Drag enter and drag over offer a copy only while
 * the page can take text. A drop reads the text from the data object and hands it to DropText.
 * DropText turns the point into a text position and presses there so the page's text becomes
 * current. It then sets a caret and posts one copy action, with the text styled like the character
 * before the drop point.
 */
#include "editor/shell/dragdrop/page_drop_target.h"

#include <cstring>

#include "editor/editing/commands/command_processor.h"
#include "editor/foundation/services/input_event.h"
#include "editor/model/managers/root_manager.h"
#include "editor/model/text/styled_text.h"
#include "editor/shell/dragdrop/drag_actions.h"
#include "editor/shell/views/element_view_wnd.h"
#include "editor/shell/views/page_body.h"
#include "platform/win32/global_memory.h"

namespace {

// A page takes a drop only with a root manager in edit mode and a body whose text passes
// IsClass(6).
bool CanTake(CElementViewWnd* view) {
    return view != nullptr && view->GetRootManager() != nullptr && view->GetRootManager()->IsEditMode() &&
           view->GetBody() != nullptr && view->GetBody()->GetText()->IsClass(6);
}

}  // namespace

std::string TPageDropTarget::TextOf(COleDataObject* data) {
    if (data == nullptr || !data->IsDataAvailable(CF_TEXT))
        return {};
    HGLOBAL block = data->GetGlobalData(CF_TEXT);
    if (block == nullptr)
        return {};
    std::string text;
    if (const auto* bytes = static_cast<const char*>(GlobalLock(block))) {
        // strnlen bounds the copy by the block size, so text with no terminating zero stops at the
        // end of the block.
        text.assign(bytes, strnlen(bytes, GlobalSize(block)));
        GlobalUnlock(block);
    }
    // The block is freed here even when locking it failed.
    GlobalFree(block);
    return text;
}

DROPEFFECT TPageDropTarget::Offered(COleDataObject* data) const {
    return CanTake(fView) && data != nullptr && data->IsDataAvailable(CF_TEXT) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

DROPEFFECT TPageDropTarget::OnDragEnter(CWnd*, COleDataObject* data, DWORD, POINT) { return Offered(data); }

DROPEFFECT TPageDropTarget::OnDragOver(CWnd*, COleDataObject* data, DWORD, POINT) { return Offered(data); }

BOOL TPageDropTarget::OnDrop(CWnd*, COleDataObject* data, DROPEFFECT, POINT point) {
    return DropText(fView, TextOf(data), point);
}

BOOL TPageDropTarget::DropText(CElementViewWnd* view, const std::string& text, POINT point) {
    if (text.empty() || !CanTake(view))
        return FALSE;
    TRootManager* root = view->GetRootManager();
    // A press at the drop point places the caret there and makes the page's text current.
    const TPoint where = view->WindowToPort(point);
    TRangeSpecifier at;
    // The drop position is computed from the port point before the press; its start is where the
    // text goes.
    view->GetBody()->PointToRange(where, at);
    TCommandAction* place = nullptr;
    try {
        // A press that throws leaves a null action, and the drop still goes on to post it.
        place = root->RouteMouseDown(TMouseEvent(TModifierState::kLeftButton, where, 0), 1);
    } catch (...) {
        place = nullptr;
    }
    view->PostKernelAction(place);
    TManagerElement* current = root->GetCurrentManager();
    if (current == nullptr)
        return FALSE;
    // The selection must be a caret, because TCopyDragAction::Do throws 2L on a non-empty range.
    current->SetSelection(TRangeSpecifier(at.start, at.start));
    auto* body = static_cast<TStyledText*>(view->GetBody()->GetText());
    // Position 0 has nothing before it, so it takes the style of character 0. A drop at 5 takes
    // the style of character 4.
    TCharStyle* style = body->GetCharStyle(at.start > 0 ? at.start - 1 : 0);
    auto* content = new TStyledText(text.data(), long(text.size()), style);
    return view->PostKernelAction(new TCopyDragAction(view->GetBody(), content)) ? TRUE : FALSE;
}
