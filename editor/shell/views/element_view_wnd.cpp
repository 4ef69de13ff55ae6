/*
 * Implements a window that shows one page document and turns window messages into work on a
 * manager tree rooted at a page manager. Create builds the root, attaches a page body made from
 * the document's page element and hands that body to the document. The destructor undoes these
 * steps in reverse. Menu and tool-bar ids reach OnCmdMsg, which claims kViewCommands and a few
 * special ids for UpdateCommand or RunCommand. Keys, clicks and most of those commands end as
 * actions that the current manager builds and that PostReported posts through the document's
 * command processor.
 */
#include "editor/shell/views/element_view_wnd.h"

#include <algorithm>
#include <iterator>

#include "editor/editing/commands/command_codes.h"
#include "editor/editing/commands/command_processor.h"
#include "editor/editing/commands/html_command.h"
#include "editor/foundation/drawing/color_table.h"
#include "editor/foundation/drawing/region.h"
#include "editor/foundation/drawing/view_port.h"
#include "editor/foundation/services/alert.h"
#include "editor/foundation/services/input_event.h"
#include "editor/foundation/services/platform_probes.h"
#include "editor/foundation/urls/url_holder.h"
#include "editor/model/elements/command_action.h"
#include "editor/model/fonts/composition_window.h"
#include "editor/model/managers/appearance_bundle.h"
#include "editor/model/managers/body_element.h"
#include "editor/model/managers/context_info.h"
#include "editor/model/managers/page_manager.h"
#include "editor/model/text/char_style.h"
#include "editor/model/text/styled_text.h"
#include "editor/shell/documents/page_doc.h"
#include "editor/shell/views/page_body.h"
#include "platform/mfc/frame.h"
#include "platform/mfc/imm.h"
#include "platform/win32/input.h"

namespace {

using R = TUpdateRule;

// Shorthand for CommandCode(group, item), which keeps each row of the table short.
constexpr long C(int32_t group, int32_t item) { return CommandCode(group, item); }

// The menu and tool-bar commands the view turns into kernel command codes.
const TViewCommand kViewCommands[] = {
    // Character styles.
    {40181, C(1001, 0), R::kEnabledChecked, 0},
    {40170, C(1001, 1), R::kStyleBit, 0x0001},
    {40176, C(1001, 2), R::kStyleBit, 0x0002},
    {40203, C(1001, 3), R::kStyleBit, 0x0004},
    {40202, C(1001, 4), R::kStyleBit, 0x2000},
    {40201, C(1001, 5), R::kStyleBit, 0x0080},
    {40175, C(1001, 6), R::kStyleBit, 0x0040},
    {40172, C(1001, 7), R::kStyleBit, 0x0020},
    {40184, C(1001, 8), R::kStyleBit, 0x1000},
    {40177, C(1001, 9), R::kStyleBit, 0x0800},
    {40173, C(1001, 10), R::kStyleBit, 0x0400},
    {40204, C(1001, 11), R::kStyleBit, 0x0100},
    {40182, C(1001, 12), R::kStyleBit, 0x8000},
    {40179, C(1001, 14), R::kEnabled, 0},
    {40199, C(1001, 15), R::kEnabled, 0},
    // Relative font sizes: +1 .. +6, 0, -1 .. -6.
    {40185, C(1001, 24), R::kFontSize, 1},
    {40186, C(1001, 25), R::kFontSize, 2},
    {40187, C(1001, 26), R::kFontSize, 3},
    {40188, C(1001, 27), R::kFontSize, 4},
    {40189, C(1001, 28), R::kFontSize, 5},
    {40190, C(1001, 29), R::kFontSize, 6},
    {40191, C(1001, 23), R::kFontSize, 0},
    {40192, C(1001, 22), R::kFontSize, -1},
    {40193, C(1001, 21), R::kFontSize, -2},
    {40194, C(1001, 20), R::kFontSize, -3},
    {40195, C(1001, 19), R::kFontSize, -4},
    {40196, C(1001, 18), R::kFontSize, -5},
    {40197, C(1001, 17), R::kFontSize, -6},
    // Alignment and lists.
    {40180, C(1003, 1), R::kAlignment, 1},
    {40171, C(1003, 2), R::kAlignment, 4},
    {40183, C(1003, 3), R::kAlignment, 2},
    {40081, C(1003, 4), R::kEnabledChecked, 0},
    {40078, C(1003, 5), R::kEnabledChecked, 0},
    {40077, C(1003, 6), R::kEnabledChecked, 0},
    {40079, C(1003, 7), R::kEnabledChecked, 0},
    {40080, C(1003, 8), R::kEnabledChecked, 0},
    // Insertions; the ones guarded against a focused edit field take E (no page window of this
    // program has such a field yet).
    {40125, C(1004, 1), R::kEnabled, 0},
    {40104, C(1004, 2), R::kEnabled, 0},
    {40118, C(1004, 3), R::kEnabled, 0},
    {40107, C(1004, 4), R::kEnabled, 0},
    {40126, C(1004, 5), R::kEnabled, 0},
    {40116, C(1004, 6), R::kEnabled, 0},
    {40117, C(1004, 8), R::kEnabled, 0},
    {40122, C(1004, 9), R::kEnabled, 0},
    {40120, C(1004, 10), R::kEnabled, 0},
    {40020, C(1004, 13), R::kEnabled, 0},
    {40023, C(1004, 14), R::kEnabled, 0},
    {40021, C(1004, 15), R::kEnabled, 0},
    {40024, C(1004, 16), R::kEnabled, 0},
    {40022, C(1004, 17), R::kEnabled, 0},
    {40424, C(1004, 18), R::kEnabledChecked, 0},
    {40111, C(1004, 19), R::kEnabledChecked, 0},
    {40112, C(1004, 20), R::kEnabled, 0},
    {40028, C(1005, 3), R::kEnabled, 0},
    // Attributes of elements.
    {40087, C(1006, 1), R::kEnabledChecked, 0},
    {40086, C(1006, 3), R::kEnabledChecked, 0},
    {40084, C(1006, 4), R::kEnabledChecked, 0},
    {40085, C(1006, 5), R::kEnabledChecked, 0},
    {40089, C(1006, 10), R::kEnabledChecked, 0},
    {40094, C(1006, 11), R::kEnabledChecked, 0},
    {40093, C(1006, 12), R::kEnabledChecked, 0},
    {40091, C(1006, 13), R::kEnabledChecked, 0},
    {40090, C(1006, 14), R::kEnabledChecked, 0},
    {40088, C(1006, 16), R::kEnabledChecked, 0},
    {40420, C(1006, 17), R::kEnabledChecked, 0},
    {40434, C(1006, 17), R::kAlways, 0},
    {40208, C(1007, 1), R::kEnabled, 0},
    {40205, C(1007, 2), R::kEnabled, 0},
    {40209, C(1007, 3), R::kEnabled, 0},
    {40206, C(1007, 4), R::kEnabled, 0},
    {40210, C(1007, 5), R::kEnabled, 0},
    {40212, C(1007, 6), R::kEnabled, 0},
    {40207, C(1007, 7), R::kEnabled, 0},
    {40426, C(1007, 12), R::kEnabled, 0},
    {40427, C(1007, 13), R::kEnabled, 0},
    {40436, C(1007, 12), R::kAlways, 0},
    {40435, C(1007, 13), R::kAlways, 0},
    // Paragraph formats.
    {40061, C(1010, 1), R::kEnabled, 0},
    {40060, C(1010, 2), R::kEnabled, 0},
    {40068, C(1010, 4), R::kEnabledChecked, 0},
    {40069, C(1010, 5), R::kEnabledChecked, 0},
    {40053, C(1010, 6), R::kEnabledChecked, 0},
    {40059, C(1010, 7), R::kEnabledChecked, 0},
    {40058, C(1010, 8), R::kEnabledChecked, 0},
    {40057, C(1010, 9), R::kEnabledChecked, 0},
    {40054, C(1010, 10), R::kEnabledChecked, 0},
    {40055, C(1010, 11), R::kEnabledChecked, 0},
    {40056, C(1010, 12), R::kEnabledChecked, 0},
    {40062, C(1010, 13), R::kEnabledChecked, 0},
    {40064, C(1010, 14), R::kEnabledChecked, 0},
    {40065, C(1010, 15), R::kEnabledChecked, 0},
    {40066, C(1010, 16), R::kEnabledChecked, 0},
    {40063, C(1010, 17), R::kEnabledChecked, 0},
    {40067, C(1010, 18), R::kEnabledChecked, 0},
    // Embedded objects.
    {40433, C(16080, 64), R::kEnabledChecked, 0},
    {40438, C(16080, 81), R::kEnabledChecked, 0},
    {40437, C(16080, 82), R::kEnabledChecked, 0},
    // The edit commands that reach the kernel as codes of group 0.
    {57635, 12, R::kEnabled, 0},
    {57634, 13, R::kEnabled, 0},
    {57637, 14, R::kEnabled, 0},
    {57632, 15, R::kEnabled, 0},
    {40029, 16, R::kEnabled, 0},
};

// The text-colour code has no row in the table; kDefaultTextColour runs it with argument 0 and has
// its own check rule.
constexpr long kTextColourCode = CommandCode(1001, 13);
// A command that failed while it ran: the page is left as it was.
constexpr unsigned kCommandFailedAlert = 4894;

// kCut, kCopy, kPaste and kSelectAll equal the ids of the group-0 edit rows, so OnKeyDown runs
// those rows through RunCommand and FindViewCommand. The other ids are handled before the table is
// searched.
enum : UINT {
    kDefaultTextColour = 40407,
    kOffscreenToggle = 40014,
    kShowInvisibles = 40030,
    kUndo = 57643,
    kRedo = 57644,
    kCut = 57635,
    kCopy = 57634,
    kPaste = 57637,
    kSelectAll = 40029,
};

// The checked mark of a command status.
constexpr int32_t kMarkChecked = 18;

// The high bit of GetKeyState is set while a key is down, as of the message being handled.
int KeyModifiers() {
    int modifiers = 0;
    if (GetKeyState(VK_SHIFT) & 0x8000)
        modifiers |= TModifierState::kShiftKey;
    if (GetKeyState(VK_CONTROL) & 0x8000)
        modifiers |= TModifierState::kControlKey;
    if (GetKeyState(VK_MENU) & 0x8000)
        modifiers |= TModifierState::kAltKey;
    return modifiers;
}

// The code page typed characters arrive in for a charset of the page.
int InputCodePageOfCharset(int32_t charset) {
    // Charsets not listed, including 0 and negative ones, fall back to 1252; for example, charset
    // 10 gives 936.
    switch (charset) {
    case 3:
    case 4: return 932;
    case 5: return 51932;
    case 7: return 949;
    case 8:
    case 9: return 950;
    case 10: return 936;
    default: return 1252;
    }
}

}  // namespace

// Each row pairs a command id with a kernel code, the rule UpdateCommand applies and that rule's
// value: style bits for kStyleBit, alignment bits for kAlignment or the size step for kFontSize.
// find_if returns the first row whose id matches.
const TViewCommand* FindViewCommand(UINT id) {
    auto found = std::find_if(std::begin(kViewCommands), std::end(kViewCommands),
                              [id](const TViewCommand& row) { return row.id == id; });
    return found == std::end(kViewCommands) ? nullptr : found;
}

// The document may be null; the view then gets no body and GetCommandProcessor returns null.
CElementViewWnd::CElementViewWnd(CPageDoc* document) : fDocument(document) {}

// The caret window is removed and the document's edited page is cleared before anything is
// destroyed, so neither keeps a pointer to the body. fContext goes before fRoot because it was
// built on the root.
CElementViewWnd::~CElementViewWnd() {
    if (auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        main->RemoveCaretWindow(this);
    if (fDocument != nullptr)
        fDocument->SetEditedPage(nullptr);
    fContext.reset();
    if (m_hWnd != nullptr)
        DestroyWindow();
    fRoot.reset();
}

// The root draws through a TDragViewPort on this window; Create stores the result in fRoot.
TPageManager* CElementViewWnd::CreateRootManager() { return new TPageManager(new TDragViewPort(this)); }

BOOL CElementViewWnd::Create(const char* className, const char* windowName, DWORD style, const RECT& rect,
                             CWnd* parent, UINT id) {
    // A null class name falls back to "TessaryElementView".
    if (!CHTMLView::Create(className ? className : "TessaryElementView", windowName, style, rect, parent, id))
        return FALSE;
    fPage = CreateRootManager();
    // If no root can be made, the window just created is destroyed, so a failed Create leaves no
    // window behind.
    if (fPage == nullptr) {
        DestroyWindow();
        return FALSE;
    }
    fRoot.reset(fPage);
    fRoot->SetURLHolder(new TDocumentURLHolder(this));
    // The body is built only when the document has a page element; otherwise the view keeps a bare
    // root and every step that needs fBody is skipped.
    if (fDocument != nullptr && fDocument->GetPageElement() != nullptr) {
        fBody = new TPageBody(*fDocument->GetPageElement());
        if (fDocument->GetBodyBundle() != nullptr)
            TBodyElement::ApplyBodyAttributes(fDocument->GetBodyBundle(), fRoot->GetAppearance());
        fPage->AddChild(fBody);
        fDocument->SetEditedPage(fBody);
        // Typed input is decoded in the code page that matches the page's charset.
        ImmSetInputCodePage(m_hWnd, InputCodePageOfCharset(fDocument->GetCharset()));
    }
    // The context is built after the body joins the tree and before the first layout.
    fContext = std::make_unique<TContextInfo>(fRoot.get());
    RECT client;
    GetClientRect(&client);
    // Lays the tree out for the current client size; later sizes arrive through WM_SIZE.
    OnSize(client.right, client.bottom);
    if (auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        main->AddCaretWindow(this);
    return TRUE;
}

CURLDoc* CElementViewWnd::GetURLDocument() const { return fDocument; }

TRootManager* CElementViewWnd::GetRootManager() { return fRoot.get(); }

TDocumentContext* CElementViewWnd::GetDocumentContext() {
    return fDocument ? fDocument->GetDocumentContext() : nullptr;
}

TCommandProcessor* CElementViewWnd::GetCommandProcessor() {
    return fDocument ? fDocument->GetCommandProcessor() : nullptr;
}

// The document context serves as the command context; it is null when there is no document.
TCommandContext* CElementViewWnd::GetCommandContext() { return GetDocumentContext(); }

// Without a tree the extent is 0 by 0.
void CElementViewWnd::GetDocumentExtent(TPoint& size) {
    TRect bounds = TRect::kEmpty;
    if (fRoot)
        fRoot->GetBounds(bounds);
    size = TPoint(bounds.GetWidth(), bounds.GetHeight());
}

// While an IME composition is open the caret does not blink. WM_IME_STARTCOMPOSITION hides it, and
// only WM_IME_ENDCOMPOSITION clears fComposing.
void CElementViewWnd::BlinkCaret() {
    if (fRoot && !fComposing)
        fRoot->BlinkCaretTick();
}

void CElementViewWnd::ToolTipShown() {
    if (fRoot)
        fRoot->HideCaret();
}

// Takes ownership of action. It is deleted when it carries no command or there is no processor;
// otherwise it is wrapped in a THTMLCommand and posted. Returns 1 only when the post succeeds.
int CElementViewWnd::PostKernelAction(TCommandAction* action) {
    if (action == nullptr)
        return 0;
    TCommandProcessor* processor = GetCommandProcessor();
    if (action->GetCommand() == 0 || processor == nullptr) {
        delete action;
        return 0;
    }
    return PostReported(new THTMLCommand(GetDocumentContext(), action));
}

// Callers check for a processor first, so it is not null here.
int CElementViewWnd::PostReported(THTMLCommand* command) {
    TCommandProcessor* processor = GetCommandProcessor();
    // The modified flag is read before posting so that a failed post can put it back.
    const bool modified = fDocument != nullptr && fDocument->IsModified();
    try {
        processor->PostCommand(command);
    } catch (...) {
        // The processor abandoned the command: the page is as it was, and so is its state.
        if (fDocument != nullptr && fDocument->IsModified() != modified)
            fDocument->SetModifiedAndNotify(modified);
        TAlert(kCommandFailedAlert, 0, TAlert::kOKAlert, 1);
        // The frame title is updated on both paths, since the modified state may have changed
        // either way.
        NoteDocumentChanged();
        return 0;
    }
    NoteDocumentChanged();
    return 1;
}

// Only a parent that is a CFrameWnd is told to refresh its title; any other parent is left alone.
void CElementViewWnd::NoteDocumentChanged() {
    if (auto* frame = dynamic_cast<CFrameWnd*>(GetParent()))
        frame->OnUpdateFrameTitle(TRUE);
}

// Returns 0 without a root or when the current manager throws while building the action; otherwise
// it returns what the post returns.
int CElementViewWnd::DoKernelCommand(long code, intptr_t argument) {
    if (!fRoot)
        return 0;
    TCommandAction* action = nullptr;
    try {
        action = fRoot->DoCommandInCurrent(code, argument);
    } catch (...) {
        // A command its target cannot build is simply not done.
        return 0;
    }
    return PostKernelAction(action);
}

// Outside edit mode every kernel command counts as disabled, whatever the context reports.
int CElementViewWnd::QueryKernelCommand(long code) {
    if (!fRoot || !fRoot->IsEditMode() || !fContext)
        return 0;
    return fContext->GetCommandStatus(code).enabled != 0;
}

// The special ids come first. Undo and Redo ask the processor. The offscreen toggle is always
// enabled and checked while fOffscreen is off. Show-invisibles follows edit mode and the root's
// flag.
void CElementViewWnd::UpdateCommand(UINT id, CCmdUI* ui) {
    const bool edit = fRoot && fRoot->IsEditMode();
    if (id == kUndo || id == kRedo) {
        TCommandProcessor* processor = GetCommandProcessor();
        ui->Enable(processor && (id == kUndo ? processor->CanUndoMenu() : processor->CanRedoMenu()));
        return;
    }
    if (id == kOffscreenToggle) {
        ui->Enable(TRUE);
        ui->SetCheck(!fOffscreen);
        return;
    }
    if (id == kShowInvisibles) {
        ui->Enable(edit);
        ui->SetCheck(edit && fRoot->GetShowInvisible());
        return;
    }
    if (id == kDefaultTextColour) {
        const bool enabled = QueryKernelCommand(kTextColourCode);
        ui->Enable(enabled);
        // Checked only when the selection has a single colour that is unset or equal to
        // TColorTable::GetEntry().
        ui->SetCheck(enabled && !fContext->mixedColours &&
                     (fContext->colour == nullptr || fContext->colour == TColorTable::GetEntry()));
        return;
    }
    const TViewCommand* row = FindViewCommand(id);
    if (row == nullptr)
        return;
    // kAlways rows stay enabled outside edit mode and leave the check mark alone. 40434, 40436 and
    // 40435 use this to run the codes of checked rows.
    if (row->rule == R::kAlways) {
        ui->Enable(TRUE);
        return;
    }
    // Outside edit mode, or without a context, every other table row is disabled and unchecked.
    if (!edit || !fContext) {
        ui->Enable(FALSE);
        ui->SetCheck(0);
        return;
    }
    // With baseSize 3, the +4 row gives 7 and is enabled, while the +5 row gives 8 and is not. A
    // row is checked when the sizes are not mixed and relativeSize equals the row's step.
    if (row->rule == R::kFontSize) {
        const bool text = fContext->formatting != 0;
        const int32_t size = fContext->baseSize + row->value;
        ui->Enable(text && size >= 1 && size <= 7);
        ui->SetCheck(text && !fContext->mixedSizes && fContext->relativeSize == row->value);
        return;
    }
    const TCommandStatus status = fContext->GetCommandStatus(row->code);
    const bool enabled = status.enabled != 0;
    ui->Enable(enabled);
    switch (row->rule) {
    case R::kEnabledChecked: ui->SetCheck(enabled && status.mark == kMarkChecked); break;
    // Checked when all of the row's bits are set in bitsEverywhere; for example, 0x2000 for row
    // 40202.
    case R::kStyleBit: ui->SetCheck(enabled && (fContext->bitsEverywhere & row->value) == row->value); break;
    // The alignment bits must equal the row's value exactly (1, 4 or 2).
    case R::kAlignment: ui->SetCheck(enabled && fContext->alignmentBits == row->value); break;
    // kEnabled rows never show a check.
    default: ui->SetCheck(0); break;
    }
}

// Returns TRUE for every id it handles, even when the command turns out to do nothing, so command
// routing stops here. FALSE means the id has no row.
BOOL CElementViewWnd::RunCommand(UINT id) {
    switch (id) {
    case kUndo:
    case kRedo: {
        TCommandProcessor* processor = GetCommandProcessor();
        // Both directions call ToggleUndo, and only after the matching CanUndoMenu or CanRedoMenu
        // check.
        if (processor && (id == kUndo ? processor->CanUndoMenu() : processor->CanRedoMenu()))
            processor->ToggleUndo();
        NoteDocumentChanged();
        return TRUE;
    }
    case kOffscreenToggle:
        fOffscreen = !fOffscreen;
        // The whole window is redrawn by the newly chosen painting path.
        Invalidate(TRUE);
        return TRUE;
    case kShowInvisibles:
        if (fRoot && fRoot->IsEditMode())
            fRoot->Reformat(!fRoot->GetShowInvisible());
        return TRUE;
    case kDefaultTextColour:
        DoKernelCommand(kTextColourCode, intptr_t(0));
        return TRUE;
    default:
        break;
    }
    const TViewCommand* row = FindViewCommand(id);
    if (row == nullptr)
        return FALSE;
    DoKernelCommand(row->code, intptr_t(0));
    return TRUE;
}

// When pHandlerInfo is non-null, MFC only asks which object handles the id, so the view names
// itself and does nothing else.
BOOL CElementViewWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
    const bool own = FindViewCommand(nID) != nullptr || nID == kUndo || nID == kRedo || nID == kOffscreenToggle ||
                     nID == kShowInvisibles || nID == kDefaultTextColour;
    if (own) {
        if (pHandlerInfo != nullptr) {
            static_cast<AFX_CMDHANDLERINFO*>(pHandlerInfo)->pTarget = this;
            return TRUE;
        }
        if (nCode == CN_UPDATE_COMMAND_UI) {
            UpdateCommand(nID, static_cast<CCmdUI*>(pExtra));
            return TRUE;
        }
        if (nCode == CN_COMMAND)
            return RunCommand(nID);
    }
    // Ids the view does not own, and other notification codes for owned ids, go on to CHTMLView.
    return CHTMLView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Navigation keys and plain Delete become character codes passed to OnChar, as if typed; for
// example, VK_LEFT becomes 28 and Delete becomes 127. The clipboard shortcuts on Insert and
// Shift+Delete, and Control with key 0x0C or 0x65, run their edit rows only when the kernel
// enables them. Any other key goes to Default.
void CElementViewWnd::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    const bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    UINT code = 0;
    switch (key) {
    case 0x0C:
    case 0x65:
        if (control && QueryKernelCommand(16))
            RunCommand(kSelectAll);
        // These keys are consumed even without Control.
        return;
    case VK_PRIOR: code = 11; break;
    case VK_NEXT: code = 12; break;
    case VK_END: code = 4; break;
    case VK_HOME: code = 1; break;
    case VK_LEFT: code = 28; break;
    case VK_UP: code = 30; break;
    case VK_RIGHT: code = 29; break;
    case VK_DOWN: code = 31; break;
    case VK_INSERT:
        if (control && QueryKernelCommand(13))
            RunCommand(kCopy);
        else if (!control && shift && QueryKernelCommand(14))
            RunCommand(kPaste);
        return;
    case VK_DELETE:
        if (shift) {
            if (QueryKernelCommand(12))
                RunCommand(kCut);
            return;
        }
        code = 127;
        break;
    default:
        Default();
        return;
    }
    OnChar(code, repeat, flags);
}

void CElementViewWnd::OnChar(UINT character, UINT, UINT) {
    if (!fRoot)
        return;
    const int modifiers = KeyModifiers();
    long key = long(character);
    TManagerElement* current = fRoot->GetCurrentManager();
    // The current manager gets the key first; if it takes the key, nothing else happens.
    if (current != nullptr && current->KeyPress(int32_t(key), modifiers))
        return;
    // Return without Shift becomes 10, while Shift+Return stays 13.
    if (key == 13 && !(modifiers & TModifierState::kShiftKey))
        key = 10;
    if (!fRoot->IsEditMode() || current == nullptr)
        return;
    TCommandProcessor* processor = GetCommandProcessor();
    // An open typing command that accepts the key absorbs it, so a run of keys goes into one
    // command instead of posting one each.
    if (processor != nullptr && processor->CanContinueTyping() && processor->AcceptsKey(char(key))) {
        processor->GetCommand()->TypeKey(key);
        return;
    }
    if (key == 8 || key == 127) {
        TRangeSpecifier range;
        current->GetSelection(range);
        // Backspace on an element of kind "imag" or "imgr" becomes a forward delete.
        if (key == 8 && (current->IsKind(ElementKind("imag")) || current->IsKind(ElementKind("imgr"))))
            key = 127;
        else if (range.start == range.end &&
                 ((key == 8 && range.start == 0) || (key == 127 && range.end >= current->GetLength()))) {
            PlatformBeep(2);
            return;
        }
    }
    TCommandAction* action = nullptr;
    try {
        action = fRoot->DoCommandInCurrent(kTypingCommand, 0);
    } catch (...) {
        action = nullptr;
    }
    if (action == nullptr)
        return;
    // The new typing action is deleted if it refuses the key or there is no processor to post it
    // to.
    if (!action->AcceptsKey(char(key)) || processor == nullptr) {
        delete action;
        return;
    }
    auto* command = new THTMLCommand(GetDocumentContext(), action);
    // The key goes into the command only after the post succeeded.
    if (PostReported(command))
        command->TypeKey(key);
}

void CElementViewWnd::HandleMouseDown(UINT flags, int x, int y, int clickCount) {
    // A third click at the spot of a double click within the double-click time.
    const uint32_t now = GetTicks();
    // A third click counts only within 2 pixels of where the last double click landed.
    if (fDoubleClickTime != 0 && std::abs(x - int(fDoubleClickAt.x)) <= 2 && std::abs(y - int(fDoubleClickAt.y)) <= 2) {
        const uint32_t elapsed = now - fDoubleClickTime;
        // Elapsed ticks are divided by 60 and multiplied by 1000 before they are compared with the
        // double-click time in milliseconds. For example, 30 ticks give 0 and 90 ticks give 1000.
        if (elapsed > 0 && (elapsed / 60) * 1000 < GetDoubleClickTime())
            clickCount = 3;
        // Any click near that spot ends the wait for a third click, whether or not it counted.
        fDoubleClickTime = 0;
    } else if (clickCount == 2) {
        fDoubleClickTime = now;
        fDoubleClickAt = POINT{x, y};
    } else {
        fDoubleClickTime = 0;
    }
    // Before a window port exists, a click only updates the click tracking.
    if (!fRoot || fRoot->GetWindowPort() == nullptr)
        return;
    SetFocus();
    ToolTipShown();
    const TPoint where = WindowToPort(POINT{x, y});
    // Outside edit mode, a click on a link follows the link and never reaches the tree.
    if (!fRoot->IsEditMode() && FollowLinkAt(where))
        return;
    int modifiers = TModifierState::kLeftButton;
    if (flags & MK_SHIFT)
        modifiers |= TModifierState::kShiftKey;
    if (flags & MK_CONTROL)
        modifiers |= TModifierState::kControlKey;
    TCommandAction* action = nullptr;
    try {
        action = fRoot->RouteMouseDown(TMouseEvent(modifiers, where, long(now)), clickCount);
    } catch (...) {
        action = nullptr;
    }
    // PostKernelAction accepts a null action and disposes of one that carries no command.
    PostKernelAction(action);
    // The click may have moved the insertion point, so the composition window is placed again.
    if (fComposing)
        PlaceComposition();
}

bool CElementViewWnd::FollowLinkAt(const TPoint& where) {
    // Requires a body, a follower and body text of class 6; the cast to TStyledText below relies
    // on that class test.
    if (fBody == nullptr || fFollower == nullptr || !fBody->GetText()->IsClass(6))
        return false;
    TRect bounds;
    fBody->GetBounds(bounds);
    if (where.x < bounds.left || where.x >= bounds.right || where.y < bounds.top || where.y >= bounds.bottom)
        return false;
    TRangeSpecifier range;
    fBody->PointToRange(where, range);
    auto* text = static_cast<TStyledText*>(fBody->GetText());
    // The link run that holds the offset begins at or before it.
    for (long offset = range.start; offset >= 0; --offset) {
        TURLHandle url;
        text->GetLinkAt(url, offset);
        if (!url.GetURL())
            continue;
        long start = 0, end = 0;
        if (text->FindLink(url, offset, start, end) && start <= range.start && range.start < end) {
            fFollower(this, url);
            return true;
        }
        return false;
    }
    return false;
}

void CElementViewWnd::SetBrowseMode(bool browse) {
    // Does nothing when the mode already matches. Otherwise the open command is committed before
    // the switch.
    if (!fRoot || bool(!fRoot->IsEditMode()) == browse)
        return;
    if (TCommandProcessor* processor = GetCommandProcessor())
        processor->CommitCommand();
    fRoot->SetBrowseMode(browse ? 1 : 0);
    Invalidate(FALSE);
}

bool CElementViewWnd::PlaceComposition() {
    if (fBody == nullptr || fRoot == nullptr)
        return false;
    TRangeSpecifier range;
    fRoot->GetCurrentManager()->GetSelection(range);
    TRect caret;
    // The window goes at the bottom-left of an empty range at the selection's end. That point is
    // shifted by fScroll into window coordinates and bounded by the client rectangle.
    fBody->RangeToRect(TRangeSpecifier(range.end, range.end), caret);
    POINT at = {caret.left, caret.bottom};
    at.x -= fScroll.x;
    at.y -= fScroll.y;
    RECT client;
    GetClientRect(&client);
    return PlaceCompositionWindow(m_hWnd, *fBody->GetText(), range.end, TPoint(at.x, at.y),
                                  TRect(0, 0, client.right, client.bottom)) != 0;
}

void CElementViewWnd::OnSize(int width, int height) {
    if (!fRoot || fRoot->GetWindowPort() == nullptr)
        return;
    try {
        // The root is never smaller than 1 by 1.
        fRoot->SetBounds(TRect(0, 0, std::max(width, 1), std::max(height, 1)));
        if (fBody != nullptr) {
            // The body fills the window's width and grows downwards with its text.
            fBody->SetBounds(TRect(8, 8, std::max(width - 8, 40), std::max(height - 8, 40)));
            TPoint size;
            fBody->CalcSize(size);
            if (size.y + 16 > height)
                fBody->SetBounds(TRect(8, 8, std::max(width - 8, 40), 8 + size.y));
        }
    } catch (...) {
        // If layout fails, the document size and the display are left as they were.
        return;
    }
    TPoint extent;
    GetDocumentExtent(extent);
    SetDocumentSize(extent);
    Invalidate(FALSE);
}

void CElementViewWnd::OnActivate(bool active) {
    if (!fRoot)
        return;
    if (active) {
        // The root is activated before the caret shows, and the caret is hidden before the root
        // deactivates.
        fRoot->Activate();
        fRoot->ShowCaret();
    } else {
        fRoot->HideCaret();
        fRoot->Deactivate();
    }
}

int CElementViewWnd::PaintOffscreen(CDC* dc) {
    // Without a DC or a root, nothing is painted and 0 is returned.
    if (dc == nullptr || !fRoot)
        return 0;
    return CHTMLView::PaintOffscreen(dc);
}

void CElementViewWnd::OnPaint() {
    CPaintDC dc(this);
    const RECT damaged = dc.m_ps.rcPaint;
    // Without a tree, a port or a non-empty damaged area, only the base class paints.
    if (!fRoot || fRoot->GetSubTree() == nullptr || fRoot->GetWindowPort() == nullptr ||
        damaged.right <= damaged.left || damaged.bottom <= damaged.top) {
        PaintOffscreen(&dc);
        return;
    }
    OnPrepareDC(&dc);
    TDrawingPort* port = fRoot->GetWindowPort();
    port->BeginDrawing(&dc);
    RECT local = damaged;
    // The damaged rectangle is converted to port coordinates once and used by both painting paths.
    port->DeviceToLocal(&local);
    const TRect area(local.left, local.top, local.right, local.bottom);
    bool drawn = false;
    // The offscreen path fills the background, paints the tree and copies the result to the
    // screen. An exception or a failed copy falls back to direct painting.
    if (fOffscreen) {
        try {
            TOffscreenPort offscreen(port, area, 0);
            offscreen.BeginDrawing(nullptr);
            if (offscreen.GetDC() != nullptr) {
                offscreen.SetBackColor(fRoot->GetAppearance()->fBackgroundColor);
                offscreen.FillRectWithBackColor(area, 0);
                fRoot->PaintTreeOffscreen(&offscreen, TRegion(area));
                offscreen.FlushText();
                drawn = offscreen.CopyToScreen(area, area) != 0;
            }
            offscreen.EndDrawing();
        } catch (...) {
            drawn = false;
        }
    }
    if (!drawn) {
        PaintOffscreen(&dc);
        fRoot->PaintTree(port, TRegion(area));
        port->FlushText();
    }
    // Closes the BeginDrawing above on every path past the early return.
    port->EndDrawing();
}

LRESULT CElementViewWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: OnPaint(); return 0;
    // The background is never erased separately; OnPaint covers the whole damaged area itself.
    case WM_ERASEBKGND: return TRUE;
    case WM_SIZE: {
        // The base class handles WM_SIZE first; then the tree is laid out to the new client size
        // carried in lParam.
        LRESULT result = CHTMLView::WindowProc(message, wParam, lParam);
        OnSize(LOWORD(lParam), HIWORD(lParam));
        return result;
    }
    case WM_KEYDOWN: OnKeyDown(UINT(wParam), LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_CHAR:
        // Control characters other than the editing ones come with keys that mean something
        // else (Ctrl+A is Select All, not the Home key code 1).
        if (wParam >= 32 || wParam == 8 || wParam == 9 || wParam == 13)
            OnChar(UINT(wParam), LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_SETFOCUS: OnActivate(true); return 0;
    case WM_KILLFOCUS: OnActivate(false); return 0;
    case WM_IME_STARTCOMPOSITION:
        // While composing, the caret is hidden and the composition window is moved to the
        // insertion point. Ending the composition only clears the flag, which lets blinking
        // resume.
        fComposing = true;
        if (fRoot)
            fRoot->HideCaret();
        PlaceComposition();
        return 0;
    case WM_IME_ENDCOMPOSITION:
        fComposing = false;
        return 0;
    default: return CHTMLView::WindowProc(message, wParam, lParam);
    }
}
