/*
 * Builds MFC-style frames, control bars and command-UI updating on top of Qt widgets. A frame
 * loads its menu and accelerators from resources and shows the menu in a QMenuBar. Each popup is
 * rebuilt from the CMenu every time it opens, after update handlers have run. Shortcuts, toolbar
 * buttons and menu items become WM_COMMAND messages sent to a window found again by handle when
 * they fire, and skipped if none is found. RecalcLayout stacks the menu bar and visible control
 * bars at the top or bottom and gives the rest to the client window. MDI frames host child frames
 * in QMdiSubWindows, route commands to the active child first, and show its menu and shortcuts in
 * place of their own.
 */
#include "platform/mfc/frame.h"

#include <map>
#include <set>

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QShortcut>
#include <QStatusBar>
#include <QScreen>
#include <QToolBar>

#include <algorithm>
#include <string>
#include <QGuiApplication>

#include "platform/mfc/app.h"
#include "platform/mfc/src/window_widget_private.h"
#include "platform/win32/device_context.h"
#include "platform/win32/resources.h"

namespace {

// Menu, toolbar and status texts are read as UTF-8.
QString ToQString(const CString& text) { return QString::fromUtf8(static_cast<const char*>(text)); }

// A menu text without its mnemonic marks and accelerator name, for tool tips.
QString PlainText(const CString& text) {
    QString plain = ToQString(text);
    // Everything from the first tab on, which is the accelerator name, is cut off, so
    // "&Open...\tCtrl+O" keeps "&Open...".
    plain = plain.left(plain.indexOf('\t') < 0 ? plain.size() : plain.indexOf('\t'));
    // A doubled ampersand stands for a literal one, so it is parked as \x01 while single mnemonic
    // marks are removed. For example, "Save && &Quit" becomes "Save & Quit".
    plain.replace("&&", "\x01");
    plain.remove('&');
    plain.replace("\x01", "&");
    return plain;
}

// The Qt key of a virtual key of an accelerator table; 0 for one that has none.
int QtKeyOfVirtualKey(uint32_t key) {
    // Letters and digits keep their character codes, which match Qt's key values for them.
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
        return int(key);
    // The twelve codes from 0x70 to 0x7B map in order onto F1 through F12.
    if (key >= 0x70 && key <= 0x7B)
        return Qt::Key_F1 + int(key - 0x70);
    switch (key) {
    case 0x2E: return Qt::Key_Delete;
    case 0x2D: return Qt::Key_Insert;
    case 0x1B: return Qt::Key_Escape;
    case 0x0D: return Qt::Key_Return;
    default: return 0;
    }
}

// The state an update handler gives an item that shows nowhere yet (an accelerator's command).
class TStateCmdUI : public CCmdUI {
public:
    // Records the handler's verdict instead of graying anything; the shortcut sends its command
    // only while fEnabled stays true.
    void Enable(BOOL on) override {
        fEnabled = on != FALSE;
        m_bEnableChanged = TRUE;
    }
    void SetCheck(int) override {}
    void SetText(const char*) override {}
    // Starts true, so a command whose handlers never call Enable still runs.
    bool fEnabled = true;
};

CWndWidget* WidgetOf(const CWnd* wnd) { return wnd ? AfxWidgetOf(wnd->GetSafeHwnd()) : nullptr; }

}  // namespace

// --- CCmdUI ---

void CCmdUI::Enable(BOOL on) {
    // Only a plain item in a menu is grayed here. A popup item, or a CCmdUI with no menu, is just
    // marked as handled.
    if (m_pMenu != nullptr && m_pSubMenu == nullptr)
        m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
    // DoUpdate reads this flag to learn whether a handler took a stand on enabling.
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int check) {
    if (m_pMenu != nullptr && m_pSubMenu == nullptr)
        m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
}

void CCmdUI::SetText(const char* text) {
    if (m_pMenu == nullptr || m_pSubMenu != nullptr)
        return;
    UINT state = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION);
    // The grayed, disabled and checked bits are carried over, so renaming an item does not
    // re-enable or uncheck it.
    m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | (state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)), m_nID, text);
}

void CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler) {
    // The flag is reset first, so only an Enable call made during this update counts.
    m_bEnableChanged = FALSE;
    if (target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr))
        return;
    // When OnCmdMsg does not report the update as handled, auto-disabling applies only if nothing
    // called Enable. The item is then enabled exactly when OnCmdMsg reports a CN_COMMAND handler
    // for the id.
    if (disableIfNoHandler && !m_bEnableChanged) {
        AFX_CMDHANDLERINFO info = {nullptr};
        Enable(target->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
    }
}

// --- control bars ---

BOOL CControlBar::CreateBar(CWnd* parent, DWORD style, UINT id) {
    // The bar keeps only its alignment, tooltip, fly-by and dynamic-size bits. The window style
    // loses the alignment bits and gains WS_CHILD.
    fBarStyle = style & (CBRS_ALIGN_ANY | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
    return CWnd::Create(nullptr, nullptr, (style | WS_CHILD) & ~DWORD(CBRS_ALIGN_ANY), RECT{0, 0, 0, 0}, parent, id);
}

// A plain control bar takes no height, so RecalcLayout gives it no room.
int CControlBar::GetBarHeight() const { return 0; }

// Per-item records indexed by button position: ids and actions grow together, while controls and
// spacers hold positions into them that Insert shifts.
struct CToolBar::TPrivate {
    QToolBar* bar = nullptr;
    std::vector<UINT> ids;
    std::vector<QAction*> actions;  // NULL for a separator
    std::set<size_t> controls;       // the items that hold a control or a spacer
    std::map<size_t, QWidget*> spacers;

    // Returns the first action at or after index, used as Qt's insertion anchor. A null result
    // makes insertWidget append at the end.
    QAction* Before(int index) const {
        for (size_t i = size_t(std::max(index, 0)); i < actions.size(); ++i)
            if (actions[i] != nullptr)
                return actions[i];
        return nullptr;
    }
    // Inserting before a separator: separators have no action of their own here, so they get
    // one when a later insertion needs a place.
    void Insert(int index, UINT id, QAction* action, bool control) {
        // The position is clamped to 0 through the current item count.
        size_t at = std::min(size_t(std::max(index, 0)), ids.size());
        ids.insert(ids.begin() + long(at), id);
        actions.insert(actions.begin() + long(at), action);
        // Later positions move up by one. For example, controls {1, 3} with an insertion at 2
        // become {1, 4}, plus 2 when the new item is a control.
        std::set<size_t> moved;
        for (size_t i : controls)
            moved.insert(i >= at ? i + 1 : i);
        if (control)
            moved.insert(at);
        controls = moved;
        // Spacers shift the same way, so SetSpacerWidth still finds them by their new position.
        std::map<size_t, QWidget*> movedSpacers;
        for (auto& [i, widget] : spacers)
            movedSpacers[i >= at ? i + 1 : i] = widget;
        spacers = movedSpacers;
    }
};

CToolBar::CToolBar() : fPrivate(new TPrivate) {}
CToolBar::~CToolBar() = default;

BOOL CToolBar::Create(CWnd* parent, DWORD style, UINT id) {
    if (!CreateBar(parent, style, id))
        return FALSE;
    // The QToolBar lives inside the bar's own widget, and its 16 by 16 icon size matches the
    // pictures LoadToolBar draws.
    fPrivate->bar = new QToolBar(WidgetOf(this));
    fPrivate->bar->setIconSize(QSize(16, 16));
    fPrivate->bar->setMovable(false);
    fPrivate->bar->show();
    return TRUE;
}

BOOL CToolBar::CreateEx(CWnd* parent, DWORD, DWORD style, UINT id) { return Create(parent, style, id); }

BOOL CToolBar::LoadToolBar(UINT id) {
    size_t count = 0;
    const AFX_TOOLBAR_BUTTON_RESOURCE* buttons = AfxFindToolBar(id, &count);
    if (buttons == nullptr || fPrivate->bar == nullptr)
        return FALSE;
    // Reloading replaces every item; the Qt bar and both parallel lists are emptied together.
    fPrivate->bar->clear();
    fPrivate->ids.clear();
    fPrivate->actions.clear();
    CFrameWnd* frame = dynamic_cast<CFrameWnd*>(GetParent());
    for (size_t i = 0; i < count; ++i) {
        UINT command = buttons[i].command;
        fPrivate->ids.push_back(command);
        // A command of 0 marks a separator.
        if (command == 0) {
            fPrivate->actions.push_back(fPrivate->bar->addSeparator());
            continue;
        }
        // Each picture is built from 16 text rows with one character per pixel. A missing row, or
        // one shorter than x, reads as a space.
        QImage picture(16, 16, QImage::Format_ARGB32);
        for (int y = 0; y < 16; ++y) {
            const char* row = buttons[i].rows[y];
            for (int x = 0; x < 16; ++x) {
                char code = (row != nullptr && int(strlen(row)) > x) ? row[x] : ' ';
                uint32_t pixel = AfxPicturePixel(code, 0xFFFFFFFFu);
                // A pixel equal to the fallback passed to AfxPicturePixel becomes fully
                // transparent; any other colour gets a full alpha.
                picture.setPixel(x, y, pixel == 0xFFFFFFFFu ? 0u : (0xFF000000u | pixel));
            }
        }
        CString text;
        // The tool tip is the parent frame's menu text for the same command, stripped by
        // PlainText. It stays empty without a menu.
        if (frame != nullptr && frame->GetMenu() != nullptr)
            frame->GetMenu()->GetMenuString(command, text, MF_BYCOMMAND);
        QAction* action = fPrivate->bar->addAction(QIcon(QPixmap::fromImage(picture)), PlainText(text));
        // The handle is captured instead of the pointer. The click looks the bar up again and
        // posts WM_COMMAND to its parent, so the command runs later from the message queue.
        HWND self = GetSafeHwnd();
        QObject::connect(action, &QAction::triggered, [self, command]() {
            if (CWnd* bar = CWnd::FromHandle(self))
                if (CWnd* owner = bar->GetParent())
                    owner->PostMessage(WM_COMMAND, command, 0);
        });
        fPrivate->actions.push_back(action);
    }
    return TRUE;
}

int CToolBar::GetButtonCount() const { return int(fPrivate->ids.size()); }

int CToolBar::InsertControl(int index, CWnd* control, UINT id) {
    CWndWidget* widget = control ? WidgetOf(control) : nullptr;
    if (fPrivate->bar == nullptr || widget == nullptr)
        return -1;
    // An index past the end appends: 99 on a five-item bar becomes 5.
    int at = std::clamp(index, 0, GetButtonCount());
    QAction* action = fPrivate->bar->insertWidget(fPrivate->Before(at), widget);
    widget->show();
    // The records are updated only after Qt has inserted the item, because Before must read the
    // old list.
    fPrivate->Insert(at, id, action, true);
    return at;
}

int CToolBar::InsertSpacer(int index, int width) {
    if (fPrivate->bar == nullptr)
        return -1;
    int at = std::clamp(index, 0, GetButtonCount());
    auto* spacer = new QWidget;
    // A negative width becomes 0, and a height of 1 means the spacer only adds width.
    spacer->setFixedSize(std::max(width, 0), 1);
    QAction* action = fPrivate->bar->insertWidget(fPrivate->Before(at), spacer);
    fPrivate->Insert(at, 0, action, true);
    // The new spacer is recorded after Insert has shifted the older entries.
    fPrivate->spacers[size_t(at)] = spacer;
    return at;
}

BOOL CToolBar::SetSpacerWidth(int index, int width) {
    auto found = fPrivate->spacers.find(size_t(index));
    if (found == fPrivate->spacers.end())
        return FALSE;
    found->second->setFixedSize(std::max(width, 0), 1);
    return TRUE;
}

// Id 0, which separators and spacers carry, never matches.
int CToolBar::CommandToIndex(UINT id) const {
    for (size_t i = 0; i < fPrivate->ids.size(); ++i)
        if (fPrivate->ids[i] == id && id != 0)
            return int(i);
    return -1;
}

void CToolBar::GetItemRect(int index, RECT* rect) const {
    *rect = RECT{0, 0, 0, 0};
    // An index out of range, or one with no action, yields an empty rectangle.
    if (fPrivate->bar == nullptr || index < 0 || index >= GetButtonCount() || fPrivate->actions[size_t(index)] == nullptr)
        return;
    QRect area = fPrivate->bar->actionGeometry(fPrivate->actions[size_t(index)]);
    // Qt gives the rectangle relative to the QToolBar, so the toolbar's offset inside the bar
    // window is added.
    QPoint offset = fPrivate->bar->pos();
    *rect = RECT{area.left() + offset.x(), area.top() + offset.y(), area.left() + offset.x() + area.width(),
                 area.top() + offset.y() + area.height()};
}

void CToolBar::FitToClient() {
    if (fPrivate->bar == nullptr)
        return;
    RECT client;
    GetClientRect(&client);
    fPrivate->bar->setGeometry(0, 0, client.right, client.bottom);
}

UINT CToolBar::GetItemID(int index) const {
    return index >= 0 && size_t(index) < fPrivate->ids.size() ? fPrivate->ids[size_t(index)] : 0;
}

BOOL CToolBar::IsButtonEnabled(int index) const {
    // Separators, with id 0, report as neither enabled nor checked.
    QAction* action = index >= 0 && size_t(index) < fPrivate->actions.size() && fPrivate->ids[size_t(index)] != 0
                          ? fPrivate->actions[size_t(index)]
                          : nullptr;
    return action != nullptr && action->isEnabled();
}

BOOL CToolBar::IsButtonChecked(int index) const {
    QAction* action = index >= 0 && size_t(index) < fPrivate->actions.size() && fPrivate->ids[size_t(index)] != 0
                          ? fPrivate->actions[size_t(index)]
                          : nullptr;
    return action != nullptr && action->isChecked();
}

int CToolBar::GetBarHeight() const { return fPrivate->bar ? fPrivate->bar->sizeHint().height() : 0; }

void CToolBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) { UpdateButtons(target, disableIfNoHandler); }

void CToolBar::UpdateButtons(CCmdTarget* target, BOOL disableIfNoHandler) {
    class TButtonCmdUI : public CCmdUI {
    public:
        explicit TButtonCmdUI(QAction* action) : fAction(action) {}
        void Enable(BOOL on) override {
            fAction->setEnabled(on != FALSE);
            m_bEnableChanged = TRUE;
        }
        void SetCheck(int check) override {
            // Checkability is only ever switched on, so a button stays checkable once a handler
            // has checked it.
            fAction->setCheckable(check != 0 || fAction->isCheckable());
            fAction->setChecked(check != 0);
        }
        void SetText(const char*) override {}
        QAction* fAction;
    };
    for (size_t i = 0; i < fPrivate->actions.size(); ++i) {
        // Separators, embedded controls and spacers are left to their owners; only plain buttons
        // go through update handlers.
        if (fPrivate->actions[i] == nullptr || fPrivate->ids[i] == 0 || fPrivate->controls.count(i))
            continue;
        TButtonCmdUI ui(fPrivate->actions[i]);
        ui.m_nID = fPrivate->ids[i];
        ui.m_nIndex = UINT(i);
        ui.m_pOther = this;
        ui.DoUpdate(target, disableIfNoHandler);
    }
}

struct CStatusBar::TPrivate {
    QStatusBar* bar = nullptr;
    std::vector<QLabel*> panes;
};

CStatusBar::CStatusBar() : fPrivate(new TPrivate) {}
CStatusBar::~CStatusBar() = default;

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id) {
    if (!CreateBar(parent, style, id))
        return FALSE;
    fPrivate->bar = new QStatusBar(WidgetOf(this));
    fPrivate->bar->setSizeGripEnabled(false);
    fPrivate->bar->show();
    return TRUE;
}

BOOL CStatusBar::SetIndicators(const UINT* ids, int count) {
    if (fPrivate->bar == nullptr || count < 0)
        return FALSE;
    // The old labels are deleted before the new set is built, so calling this again replaces the
    // panes.
    for (QLabel* pane : fPrivate->panes)
        delete pane;
    fPrivate->panes.clear();
    for (int i = 0; i < count; ++i) {
        // A separator pane is empty and stretches on the left. Every other pane shows its string
        // resource as a permanent widget at the right, at least 60 wide. SetMessageText writes to
        // pane 0.
        const char* text = ids[i] == ID_SEPARATOR ? "" : AfxFindString(ids[i]);
        QLabel* pane = new QLabel(QString::fromUtf8(text ? text : ""));
        if (ids[i] == ID_SEPARATOR)
            fPrivate->bar->addWidget(pane, 1);
        else
            fPrivate->bar->addPermanentWidget(pane);
        pane->setMinimumWidth(ids[i] == ID_SEPARATOR ? 0 : 60);
        fPrivate->panes.push_back(pane);
    }
    return TRUE;
}

int CStatusBar::GetCount() const { return int(fPrivate->panes.size()); }

BOOL CStatusBar::SetPaneText(int index, const char* text) {
    if (index < 0 || size_t(index) >= fPrivate->panes.size())
        return FALSE;
    fPrivate->panes[size_t(index)]->setText(QString::fromUtf8(text ? text : ""));
    return TRUE;
}

void CStatusBar::GetPaneText(int index, CString& text) const {
    // The text is emptied first, so an index out of range returns an empty string.
    text.Empty();
    if (index >= 0 && size_t(index) < fPrivate->panes.size())
        text = fPrivate->panes[size_t(index)]->text().toUtf8().constData();
}

int CStatusBar::GetBarHeight() const { return fPrivate->bar ? fPrivate->bar->sizeHint().height() : 0; }

// --- frames ---

struct CFrameWnd::TPrivate {
    QMenuBar* menuBar = nullptr;
    // What the menu bar shows of the menu's top level, to know when to build it again.
    std::vector<std::pair<CString, UINT>> shown;
    std::vector<QShortcut*> shortcuts;
};

struct CFramePrivate {
    // The popup at a path of positions from the menu bar; NULL when the menu changed under it.
    static CMenu* PopupAt(CFrameWnd* frame, const std::vector<int>& path) {
        // A path of {2, 0} gives the third top-level item's popup, then that popup's first
        // sub-popup.
        CMenu* menu = frame->GetMenu();
        for (int pos : path) {
            if (menu == nullptr)
                return nullptr;
            menu = menu->GetSubMenu(pos);
        }
        return menu;
    }

    // Fills a Qt menu with the items of the popup at path, after their update handlers ran.
    static void Fill(CFrameWnd* frame, QMenu* shown, const std::vector<int>& path) {
        // The Qt menu is cleared on each opening, so it always mirrors the CMenu as it stands now.
        shown->clear();
        CMenu* popup = PopupAt(frame, path);
        if (popup == nullptr)
            return;
        // Update handlers run on the CMenu before it is read, so the states read below are fresh.
        frame->UpdatePopup(popup);
        HWND self = frame->GetSafeHwnd();
        for (int i = 0; i < popup->GetMenuItemCount(); ++i) {
            CString text;
            popup->GetMenuString(UINT(i), text, MF_BYPOSITION);
            UINT state = popup->GetMenuState(UINT(i), MF_BYPOSITION);
            if (state & MF_SEPARATOR) {
                shown->addSeparator();
                continue;
            }
            bool enabled = !(state & (MF_GRAYED | MF_DISABLED));
            // A sub-popup becomes an empty child QMenu with the extended path, and it is filled
            // only when it opens.
            if (CMenu* sub = popup->GetSubMenu(i)) {
                QMenu* child = shown->addMenu(ToQString(text));
                child->setEnabled(enabled);
                std::vector<int> childPath = path;
                childPath.push_back(i);
                Connect(frame, child, childPath);
                (void)sub;
                continue;
            }
            UINT command = popup->GetMenuItemID(i);
            QAction* action = shown->addAction(ToQString(text));
            action->setEnabled(enabled);
            if (state & MF_CHECKED) {
                action->setCheckable(true);
                action->setChecked(true);
            }
            QObject::connect(action, &QAction::triggered, [self, command]() {
                if (CWnd* wnd = CWnd::FromHandle(self))
                    wnd->PostMessage(WM_COMMAND, command, 0);
            });
            // The item under the mouse tells what it does on the status bar.
            QObject::connect(action, &QAction::hovered, [self, command]() {
                if (CFrameWnd* owner = dynamic_cast<CFrameWnd*>(CWnd::FromHandle(self))) {
                    CString prompt;
                    owner->GetMessageString(command, prompt);
                    owner->SetMessageText(prompt);
                }
            });
        }
    }

    static void Connect(CFrameWnd* frame, QMenu* shown, const std::vector<int>& path) {
        HWND self = frame->GetSafeHwnd();
        // Closing the popup clears the status-bar prompt that hovering had set.
        QObject::connect(shown, &QMenu::aboutToHide, [self]() {
            if (CFrameWnd* owner = dynamic_cast<CFrameWnd*>(CWnd::FromHandle(self)))
                owner->SetMessageText("");
        });
        // The frame handle and the path are captured, not a CMenu pointer, so each opening looks
        // the popup up again and copes with a menu that has been replaced.
        QObject::connect(shown, &QMenu::aboutToShow, [self, shown, path]() {
            if (CFrameWnd* owner = dynamic_cast<CFrameWnd*>(CWnd::FromHandle(self)))
                Fill(owner, shown, path);
        });
        // A popup that cannot fill itself yet still shows that it has items.
        shown->addAction(QString())->setVisible(false);
    }

    // A snapshot of each top-level item's text and state, which OnIdleUpdateCmdUI compares against
    // what is shown.
    static std::vector<std::pair<CString, UINT>> TopLevel(CMenu* menu) {
        std::vector<std::pair<CString, UINT>> top;
        for (int i = 0; menu != nullptr && i < menu->GetMenuItemCount(); ++i) {
            CString text;
            menu->GetMenuString(UINT(i), text, MF_BYPOSITION);
            top.push_back({text, menu->GetMenuState(UINT(i), MF_BYPOSITION)});
        }
        return top;
    }
};

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
END_MESSAGE_MAP()

CFrameWnd::CFrameWnd() : fPrivate(new TPrivate) {}
// The window is destroyed here if it still exists.
CFrameWnd::~CFrameWnd() {
    if (m_hWnd != nullptr)
        DestroyWindow();
}

BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent) {
    auto menu = std::make_unique<CMenu>();
    // The menu is kept only if it loads; otherwise fMenu stays as it was.
    if (menu->LoadMenu(resourceId))
        fMenu = std::move(menu);
    const char* title = AfxFindString(resourceId);
    // The title is the string resource with the frame's id, falling back to the application name.
    CString name = title ? CString(title) : (AfxGetApp() ? AfxGetApp()->m_pszAppName : CString());
    // The frame is created hidden in an 800 by 600 rectangle at (40, 40); the caller shows it.
    if (!Create(nullptr, name, style & ~DWORD(WS_VISIBLE), RECT{40, 40, 840, 640}, parent, 0))
        return FALSE;
    CWndWidget* widget = WidgetOf(this);
    size_t count = 0;
    const AFX_ACCEL_RESOURCE* keys = AfxFindAccelerators(resourceId, &count);
    HWND self = GetSafeHwnd();
    for (size_t i = 0; keys != nullptr && i < count; ++i) {
        int key = QtKeyOfVirtualKey(keys[i].key);
        if (key == 0)
            continue;
        // Flag bits 4, 8 and 16 add Shift, Ctrl and Alt.
        int modifiers = ((keys[i].flags & 4) ? int(Qt::SHIFT) : 0) | ((keys[i].flags & 8) ? int(Qt::CTRL) : 0) |
                        ((keys[i].flags & 16) ? int(Qt::ALT) : 0);
        auto* shortcut = new QShortcut(QKeySequence(key | modifiers), widget);
        shortcut->setContext(Qt::WindowShortcut);
        UINT command = keys[i].command;
        // The shortcut first runs the command's update handlers through a TStateCmdUI. It then
        // sends, synchronously, only if they left the command enabled.
        QObject::connect(shortcut, &QShortcut::activated, [self, command]() {
            CFrameWnd* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandle(self));
            if (frame == nullptr)
                return;
            TStateCmdUI ui;
            ui.m_nID = command;
            ui.DoUpdate(frame, frame->m_bAutoMenuEnable);
            if (ui.fEnabled)
                frame->SendMessage(WM_COMMAND, command, 0);
        });
        fPrivate->shortcuts.push_back(shortcut);
    }
    // The layout runs once now that the menu bar and bars exist.
    RecalcLayout();
    return TRUE;
}

void CFrameWnd::SetMenu(CMenu* menu) {
    // The frame takes ownership of the new menu, and any previous one is deleted.
    fMenu.reset(menu);
    DrawMenuBar();
}

CFrameWnd* CFrameWnd::MenuSource() {
    // The frame whose menu this one shows, such as an active MDI child. A handle that no longer
    // resolves falls back to the frame itself.
    CFrameWnd* source = fMenuSource ? dynamic_cast<CFrameWnd*>(CWnd::FromHandle(fMenuSource)) : nullptr;
    return source ? source : this;
}

void CFrameWnd::ShowMenuOf(CFrameWnd* source) {
    // Passing null or this both mean the frame's own menu. An unchanged source skips the redraw.
    HWND handle = source && source != this ? source->GetSafeHwnd() : nullptr;
    if (handle == fMenuSource)
        return;
    fMenuSource = handle;
    DrawMenuBar();
}

void CFrameWnd::DrawMenuBar() {
    QMenuBar* bar = fPrivate->menuBar;
    if (bar == nullptr)
        return;
    // Only the top level is built here; popups are wired to the source frame, so their handlers
    // and commands go to it.
    bar->clear();
    CFrameWnd* source = MenuSource();
    CMenu* menu = source->fMenu.get();
    // The snapshot lets the idle pass spot when the top level has changed.
    fPrivate->shown = CFramePrivate::TopLevel(menu);
    HWND self = source->GetSafeHwnd();
    for (int i = 0; menu != nullptr && i < menu->GetMenuItemCount(); ++i) {
        CString text;
        menu->GetMenuString(UINT(i), text, MF_BYPOSITION);
        UINT state = menu->GetMenuState(UINT(i), MF_BYPOSITION);
        // Top-level popups become QMenus, and top-level plain items become actions that post to
        // the source frame.
        if (menu->GetSubMenu(i) != nullptr) {
            QMenu* shown = bar->addMenu(ToQString(text));
            shown->setEnabled(!(state & (MF_GRAYED | MF_DISABLED)));
            CFramePrivate::Connect(source, shown, {i});
        } else if (!(state & MF_SEPARATOR)) {
            UINT command = menu->GetMenuItemID(i);
            QObject::connect(bar->addAction(ToQString(text)), &QAction::triggered, [self, command]() {
                if (CWnd* wnd = CWnd::FromHandle(self))
                    wnd->PostMessage(WM_COMMAND, command, 0);
            });
        }
    }
}

void CFrameWnd::UpdatePopup(CMenu* popup) {
    for (int i = 0; i < popup->GetMenuItemCount(); ++i) {
        UINT id = popup->GetMenuItemID(i);
        if (id == 0)
            continue;  // a separator
        CCmdUI ui;
        ui.m_pMenu = popup;
        ui.m_nIndex = UINT(i);
        ui.m_pSubMenu = popup->GetSubMenu(i);
        // A popup item is updated through its submenu's first command, with the CCmdUI aimed at
        // index 0 of that submenu and auto-disabling off. An empty submenu, or one whose first id
        // is 0 or -1, is skipped.
        if (ui.m_pSubMenu != nullptr) {
            // A popup item updates as its first command: a handler may fill or gray it.
            ui.m_nID = ui.m_pSubMenu->GetMenuItemCount() > 0 ? ui.m_pSubMenu->GetMenuItemID(0) : 0;
            if (ui.m_nID == 0 || ui.m_nID == UINT(-1))
                continue;
            int before = popup->GetMenuItemCount();
            ui.m_pSubMenu = nullptr;
            ui.m_pMenu = popup->GetSubMenu(i);
            ui.m_nIndex = 0;
            ui.DoUpdate(this, FALSE);
            // If that handler changed this popup's item count, the walk stops.
            if (popup->GetMenuItemCount() != before)
                break;
            continue;
        }
        int before = popup->GetMenuItemCount();
        ui.m_nID = id;
        // Plain items honour m_bAutoMenuEnable, so one with no handler is grayed when it is on.
        ui.DoUpdate(this, m_bAutoMenuEnable);
        // A handler that changed the menu's items ends this walk (the items moved).
        if (popup->GetMenuItemCount() != before)
            i += popup->GetMenuItemCount() - before;
    }
}

// The texts come from Qt's top-level actions, so mnemonic marks are still included.
std::vector<CString> CFrameWnd::GetMenuBarTexts() const {
    std::vector<CString> texts;
    if (fPrivate->menuBar == nullptr)
        return texts;
    for (QAction* action : fPrivate->menuBar->actions())
        texts.push_back(CString(action->text().toUtf8().constData()));
    return texts;
}

BOOL CFrameWnd::ChooseMenuCommand(UINT id) {
    int pos = 0;
    CMenu* menu = fMenu ? fMenu->FindCommand(id, &pos) : nullptr;
    if (menu == nullptr)
        return FALSE;
    // The containing popup's handlers run first. Then the item is found again, because they may
    // have rebuilt the menu.
    UpdatePopup(menu);
    menu = fMenu->FindCommand(id, &pos);
    // A grayed or disabled item is refused, and a command that is found is sent synchronously.
    if (menu == nullptr || (menu->GetMenuState(UINT(pos), MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)))
        return FALSE;
    SendMessage(WM_COMMAND, id, 0);
    return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT createStruct) {
    // There is no menu bar without a loaded menu, or when fNoMenuBar is set, as it is for
    // MDI-hosted children.
    if (fMenu != nullptr && !fNoMenuBar) {
        fPrivate->menuBar = new QMenuBar(WidgetOf(this));
        // The bar is non-native so it stays inside the frame's widget, where RecalcLayout places
        // it.
        fPrivate->menuBar->setNativeMenuBar(false);
        fPrivate->menuBar->show();
        DrawMenuBar();
    }
    // Creation fails with -1 when OnCreateClient fails.
    return OnCreateClient(createStruct) ? 0 : -1;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT) { return TRUE; }

void CFrameWnd::RecalcLayout(BOOL) {
    CWndWidget* widget = WidgetOf(this);
    if (widget == nullptr)
        return;
    int width = widget->width();
    int top = 0;
    int bottom = widget->height();
    // For example, a 600-high frame has a 22-high menu bar, a 26-high top toolbar and a 20-high
    // bottom status bar. The toolbar sits at y 22, the status bar at y 580, and the client at y 48
    // with height 532.
    if (fPrivate->menuBar != nullptr) {
        int height = fPrivate->menuBar->sizeHint().height();
        fPrivate->menuBar->setGeometry(0, 0, width, height);
        top = height;
    }
    for (QObject* object : widget->children()) {
        CWndWidget* child = dynamic_cast<CWndWidget*>(object);
        CControlBar* bar = child ? dynamic_cast<CControlBar*>(child->fOwner) : nullptr;
        // Hidden bars take no space.
        if (bar == nullptr || !child->isVisibleTo(widget))
            continue;
        int height = bar->GetBarHeight();
        if (bar->GetBarStyle() & CBRS_ALIGN_BOTTOM) {
            bottom -= height;
            bar->MoveWindow(0, bottom, width, height);
        } else {
            bar->MoveWindow(0, top, width, height);
            top += height;
        }
        // The bar's Qt content, such as its QToolBar or QStatusBar, is stretched to fill the bar.
        for (QObject* inner : child->children())
            if (QWidget* content = qobject_cast<QWidget*>(inner))
                content->setGeometry(0, 0, width, height);
    }
    if (fClient != nullptr && fClient->GetSafeHwnd() != nullptr) {
        // When the bars overlap, the client height is clamped to 0.
        int height = bottom > top ? bottom - top : 0;
        fClient->MoveWindow(0, top, width, height);
        // What the client window holds of Qt's own (the MDI area) fills it.
        if (CWndWidget* client = WidgetOf(fClient))
            for (QObject* inner : client->children())
                if (QWidget* content = qobject_cast<QWidget*>(inner))
                    if (dynamic_cast<CWndWidget*>(content) == nullptr)
                        content->setGeometry(0, 0, width, height);
    }
}

void CFrameWnd::OnSize(UINT, int, int) { RecalcLayout(); }

void CFrameWnd::OnIdleUpdateCmdUI() {
    CWndWidget* widget = WidgetOf(this);
    if (widget == nullptr)
        return;
    // A menu source that has been destroyed is dropped, so the frame goes back to its own menu.
    if (fMenuSource != nullptr && !IsWindow(fMenuSource))
        fMenuSource = nullptr;
    // The menu bar is rebuilt only when the top level's texts or states have changed, not on every
    // idle pass.
    if (CFramePrivate::TopLevel(MenuSource()->fMenu.get()) != fPrivate->shown)
        DrawMenuBar();
    for (QObject* object : widget->children()) {
        CWndWidget* child = dynamic_cast<CWndWidget*>(object);
        if (CControlBar* bar = child ? dynamic_cast<CControlBar*>(child->fOwner) : nullptr)
            if (child->isVisibleTo(widget))
                bar->OnUpdateCmdUI(this, m_bAutoMenuEnable);
    }
}

void CFrameWnd::OnUpdateFrameTitle(BOOL) {}

void CFrameWnd::GetMessageString(UINT id, CString& message) const {
    const char* text = AfxFindString(id);
    std::string prompt = text ? text : "";
    // Only the text before the first newline is used, so "Open a file\nOpen" gives "Open a file".
    // A missing string gives an empty prompt.
    message = prompt.substr(0, prompt.find('\n')).c_str();
}

void CFrameWnd::SetMessageText(const char* text) {
    CWndWidget* widget = WidgetOf(this);
    if (widget == nullptr)
        return;
    // Only the first status bar found among the frame's children gets the text, in pane 0.
    for (QObject* object : widget->children()) {
        CWndWidget* child = dynamic_cast<CWndWidget*>(object);
        if (CStatusBar* bar = child ? dynamic_cast<CStatusBar*>(child->fOwner) : nullptr) {
            bar->SetPaneText(0, text);
            return;
        }
    }
}

void CFrameWnd::DockControlBar(CControlBar*) { RecalcLayout(); }

void CFrameWnd::ShowControlBar(CControlBar* bar, BOOL show, BOOL) {
    if (bar == nullptr)
        return;
    // The bar is shown without activation, then the other bars and the client are laid out again.
    bar->ShowWindow(show ? SW_SHOWNOACTIVATE : SW_HIDE);
    RecalcLayout();
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
    // The window's own handlers come first, then the application's.
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    CWinApp* app = AfxGetApp();
    return app != nullptr && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// --- MDI ---

CMDIFrameWnd::CMDIFrameWnd() = default;
CMDIFrameWnd::~CMDIFrameWnd() {
    if (m_hWnd != nullptr)
        DestroyWindow();
}

BOOL CMDIFrameWnd::OnCreateClient(LPCREATESTRUCT) {
    fMDIClient = std::make_unique<CWnd>();
    if (!fMDIClient->Create("MDIClient", nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 0, 0}, this, AFX_IDW_PANE_FIRST))
        return FALSE;
    CWndWidget* client = WidgetOf(fMDIClient.get());
    // The QMdiArea fills the client window, since RecalcLayout stretches any non-CWndWidget child
    // of fClient.
    auto* area = new QMdiArea(client);
    area->setBackground(QColor(128, 128, 128));
    area->show();
    // Setting fClient is what makes RecalcLayout size the MDI client.
    fClient = fMDIClient.get();
    return TRUE;
}

CFrameWnd* CMDIFrameWnd::MDIGetActive(BOOL* maximized) const {
    // This is cleared first, so every early return reports not maximized.
    if (maximized != nullptr)
        *maximized = FALSE;
    CWndWidget* client = WidgetOf(fClient);
    QMdiArea* area = client ? client->findChild<QMdiArea*>() : nullptr;
    // The current child stays the active one while the main window itself is not active.
    QMdiSubWindow* active = area ? area->currentSubWindow() : nullptr;
    if (active == nullptr)
        return nullptr;
    if (maximized != nullptr)
        *maximized = active->isMaximized();
    // The answer is null unless the sub window holds a CWndWidget whose owner is a frame.
    CWndWidget* own = dynamic_cast<CWndWidget*>(active->widget());
    return own ? dynamic_cast<CFrameWnd*>(own->fOwner) : nullptr;
}

namespace {

QMdiArea* MDIAreaOf(const CWnd* client) {
    CWndWidget* widget = WidgetOf(client);
    return widget ? widget->findChild<QMdiArea*>() : nullptr;
}

}  // namespace

BOOL CMDIFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
    // The active child gets the first chance at every command and update.
    if (CFrameWnd* child = MDIGetActive())
        if (child->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
    return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CMDIFrameWnd::OnChildActivated() {
    CFrameWnd* child = MDIGetActive();
    // The child's menu is shown only if it has one; otherwise the frame shows its own.
    ShowMenuOf(child && child->GetMenu() ? child : nullptr);
    std::vector<QKeySequence> taken;
    if (CWndWidget* widget = child ? WidgetOf(child) : nullptr)
        for (QShortcut* shortcut : widget->findChildren<QShortcut*>(Qt::FindDirectChildrenOnly))
            taken.push_back(shortcut->key());
    // A frame shortcut is disabled while the active child has one with the same key sequence, so
    // that key reaches only the child's shortcut.
    for (QShortcut* shortcut : fPrivate->shortcuts)
        shortcut->setEnabled(std::find(taken.begin(), taken.end(), shortcut->key()) == taken.end());
}

CMDIChildWnd::~CMDIChildWnd() {
    if (m_hWnd != nullptr)
        DestroyWindow();
}

CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const {
    // The main window is taken as the MDI frame, and only while this child is hosted in a sub
    // window.
    return fSubWindow ? dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd()) : nullptr;
}

BOOL CMDIChildWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent) {
    // With no parent given, the main window is tried as the MDI frame.
    auto* frame = dynamic_cast<CMDIFrameWnd*>(parent ? parent : AfxGetMainWnd());
    QMdiArea* area = frame ? MDIAreaOf(frame->GetMDIClient()) : nullptr;
    // A hosted child shows its menu through the MDI frame and gets no menu bar of its own.
    fNoMenuBar = area != nullptr;
    // The child is created hidden and without a parent; it is placed inside the MDI area
    // afterwards.
    if (!CFrameWnd::LoadFrame(resourceId, style & ~DWORD(WS_VISIBLE), nullptr))
        return FALSE;
    CWndWidget* widget = WidgetOf(this);
    // Its keys work while the focus is inside it; the MDI frame lets them win over its own.
    for (QShortcut* shortcut : fPrivate->shortcuts)
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    // Without an MDI area the child stays a top-level frame.
    if (area == nullptr) {
        if (style & WS_VISIBLE)
            ShowWindow(SW_SHOW);
        return TRUE;
    }
    QMdiSubWindow* sub = area->addSubWindow(widget);
    // Closing the sub window must not delete it, because DestroyWindow handles the teardown.
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    fSubWindow = sub;
    HWND mdi = frame->GetSafeHwnd();
    // The dynamic property marks the area, so the activation hook is connected only once for all
    // children.
    if (!area->property("tessaryFollowsChildren").toBool()) {
        area->setProperty("tessaryFollowsChildren", true);
        QObject::connect(area, &QMdiArea::subWindowActivated, area, [mdi](QMdiSubWindow*) {
            if (auto* owner = dynamic_cast<CMDIFrameWnd*>(CWnd::FromHandle(mdi)))
                owner->OnChildActivated();
        });
    }
    // m_rectInitial is applied only when it has a positive width and height.
    if (m_rectInitial.right > m_rectInitial.left && m_rectInitial.bottom > m_rectInitial.top)
        sub->setGeometry(m_rectInitial.left, m_rectInitial.top, m_rectInitial.right - m_rectInitial.left,
                         m_rectInitial.bottom - m_rectInitial.top);
    widget->show();
    if (style & WS_VISIBLE)
        sub->show();
    return TRUE;
}

BOOL CMDIChildWnd::DestroyWindow() {
    // The sub window is forgotten before the base teardown runs, so nothing reached during it
    // still sees the sub window.
    auto* sub = static_cast<QMdiSubWindow*>(fSubWindow);
    fSubWindow = nullptr;
    CMDIFrameWnd* frame = sub ? dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd()) : nullptr;
    BOOL done = CFrameWnd::DestroyWindow();
    // Once the frame's own window is gone, the sub window is emptied, closed and deleted later.
    // The MDI frame then picks the new active child's menu and shortcuts.
    if (sub != nullptr) {
        sub->setWidget(nullptr);
        sub->close();
        sub->deleteLater();
    }
    if (frame != nullptr && frame->GetSafeHwnd() != nullptr)
        frame->OnChildActivated();
    return done;
}

void CMDIChildWnd::MDIActivate() {
    auto* sub = static_cast<QMdiSubWindow*>(fSubWindow);
    // A hosted child is activated in its area; a top-level one is shown and activated as a window.
    if (sub != nullptr) {
        sub->show();
        if (QMdiArea* area = sub->mdiArea())
            area->setActiveSubWindow(sub);
    } else if (CWndWidget* widget = WidgetOf(this)) {
        widget->show();
        widget->activateWindow();
    }
}

BOOL CMDIChildWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
    if (CWnd* view = GetActiveView())
        if (view->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
    return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CMDIChildWnd::CreateChild(const char* title, DWORD style, const RECT& rect, CMDIFrameWnd* parent) {
    // The child is created as a top-level window and is hosted in the MDI area only when the
    // parent has one, at the given rectangle.
    if (!CWnd::Create(nullptr, title, style & ~DWORD(WS_CHILD | WS_VISIBLE), rect, nullptr, 0))
        return FALSE;
    if (QMdiArea* area = parent ? MDIAreaOf(parent->GetMDIClient()) : nullptr) {
        CWndWidget* widget = AfxWidgetOf(m_hWnd);
        QMdiSubWindow* sub = area->addSubWindow(widget);
        sub->setAttribute(Qt::WA_DeleteOnClose, false);
        sub->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
        fSubWindow = sub;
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
        // A cmdShow of -1 means SW_SHOW.
        ShowWindow(cmdShow == -1 ? SW_SHOW : cmdShow);
    }
    widget->show();
    RecalcLayout();
}

BOOL CMDIChildWnd::GetWindowPlacement(WINDOWPLACEMENT* placement) const {
    CWndWidget* widget = AfxWidgetOf(m_hWnd);
    if (placement == nullptr || widget == nullptr)
        return FALSE;
    // For a hosted child, the placement describes the sub window's frame rather than the inner
    // widget.
    QWidget* outer = qobject_cast<QMdiSubWindow*>(widget->parentWidget()) ? widget->parentWidget() : widget;
    // While maximized or minimized, the restored geometry is reported, falling back to the current
    // one if Qt has none recorded.
    QRect normal = outer->isMaximized() || outer->isMinimized() ? outer->normalGeometry() : outer->geometry();
    if (normal.isEmpty())
        normal = outer->geometry();
    *placement = WINDOWPLACEMENT{sizeof(WINDOWPLACEMENT), 0,
                                 UINT(outer->isMinimized() ? SW_SHOWMINIMIZED : outer->isMaximized() ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL),
                                 POINT{-1, -1}, POINT{-1, -1},
                                 RECT{normal.left(), normal.top(), normal.left() + normal.width(), normal.top() + normal.height()}};
    return TRUE;
}

// --- mini frames ---

BOOL CMiniFrameWnd::Create(const char* className, const char* title, DWORD style, const RECT& rect, CWnd* parent,
                           UINT id) {
    if (!CWnd::Create(className, title, style & ~DWORD(WS_VISIBLE | WS_CHILD), rect, nullptr, id))
        return FALSE;
    CWndWidget* widget = WidgetOf(this);
    CWndWidget* owner = WidgetOf(parent);
    // The geometry is saved before reparenting and restored after it.
    QRect geometry = widget->geometry();
    // The window becomes a Qt tool window over the owner's top-level window, or a free one without
    // an owner.
    widget->setParent(owner ? owner->window() : nullptr, Qt::Tool);
    widget->setGeometry(geometry);
    if (style & WS_VISIBLE)
        ShowWindow(SW_SHOWNOACTIVATE);
    return TRUE;
}

int AfxGetMenuRows() {
    // Without a QApplication the answer is a fixed 24 rows.
    if (!EnsureGuiApplication() || qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return 24;
    QScreen* screen = QGuiApplication::primaryScreen();
    int height = screen ? screen->availableGeometry().height() : 768;
    QMenuBar probe;
    // The row height is at least 1, which avoids dividing by zero. A 1040-pixel screen with a
    // 26-pixel menu bar gives 40 rows.
    int row = std::max(probe.sizeHint().height(), 1);
    return height / row;
}
