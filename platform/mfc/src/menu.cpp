/*
 * Keeps menus as trees of CMenu objects, each holding a vector of items whose popups own their
 * submenus and point back through fParent. Locate is the single lookup path: by position it looks
 * only at this menu, and by command it searches depth-first through submenus. Every mutator
 * resolves its target with Locate and then calls Changed on the menu that holds the item. That
 * bumps fChanges on that menu and each ancestor, so a counter on the top menu reflects edits
 * anywhere below it.
 */
#include "platform/mfc/menu.h"

#include "platform/win32/resources.h"

CMenu::CMenu() = default;
CMenu::~CMenu() = default;

void CMenu::Changed() {
    for (CMenu* menu = this; menu != nullptr; menu = menu->fParent)
        ++menu->fChanges;
}

BOOL CMenu::LoadMenu(UINT id) {
    DestroyMenu();
    size_t count = 0;
    // count receives the number of rows. Each row carries a depth, and a popup row opens the next
    // depth for the rows after it.
    const AFX_MENU_ROW_RESOURCE* rows = AfxFindMenu(id, &count);
    if (rows == nullptr)
        return FALSE;
    // The popup open at each depth.
    std::vector<CMenu*> open = {this};
    for (size_t i = 0; i < count; ++i) {
        const AFX_MENU_ROW_RESOURCE& row = rows[i];
        size_t depth = size_t(row.depth);
        if (depth >= open.size())
            return FALSE;  // a row below no popup: the resource is malformed
        // Going back to a shallower depth drops the deeper popups. With rows File(popup, depth 0),
        // Open(depth 1), Help(depth 0), open goes [this, File], Open lands in File, then it is cut
        // to [this] for Help.
        open.resize(depth + 1);
        CMenu* into = open[depth];
        // A null text marks a separator. Text with command 0 marks a popup, and anything else is a
        // command item.
        if (row.text == nullptr) {
            into->AppendMenu(MF_SEPARATOR);
        } else if (row.command == 0) {
            CMenu* popup = new CMenu;
            // The popup pointer travels as the id, and the new item takes ownership of it.
            into->AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(popup), row.text);
            open.push_back(popup);
        } else {
            into->AppendMenu(MF_STRING, row.command, row.text);
        }
    }
    return TRUE;
}

BOOL CMenu::CreateMenu() {
    DestroyMenu();
    return TRUE;
}

BOOL CMenu::CreatePopupMenu() { return CreateMenu(); }

BOOL CMenu::DestroyMenu() {
    fItems.clear();
    Changed();
    return TRUE;
}

int CMenu::GetMenuItemCount() const { return int(fItems.size()); }

UINT CMenu::GetMenuItemID(int pos) const {
    // Popup items and out-of-range positions both yield UINT(-1).
    if (pos < 0 || size_t(pos) >= fItems.size() || fItems[size_t(pos)].popup)
        return UINT(-1);
    return fItems[size_t(pos)].id;
}

CMenu* CMenu::GetSubMenu(int pos) const {
    if (pos < 0 || size_t(pos) >= fItems.size())
        return nullptr;
    return fItems[size_t(pos)].popup.get();
}

// By command, it matches only non-popup, non-separator items by id. It returns the first match in
// depth-first order and reports the submenu that actually holds it.
bool CMenu::Locate(UINT item, UINT flags, const CMenu** menu, size_t* index) const {
    if (flags & MF_BYPOSITION) {
        if (item >= fItems.size())
            return false;
        *menu = this;
        *index = item;
        return true;
    }
    for (size_t i = 0; i < fItems.size(); ++i) {
        const TItem& it = fItems[i];
        if (!it.popup && !(it.flags & MF_SEPARATOR) && it.id == item) {
            *menu = this;
            *index = i;
            return true;
        }
        if (it.popup && it.popup->Locate(item, flags, menu, index))
            return true;
    }
    return false;
}

bool CMenu::Locate(UINT item, UINT flags, CMenu** menu, size_t* index) {
    const CMenu* found = nullptr;
    // Delegates to the const search and then drops const from the menu it found.
    if (!static_cast<const CMenu*>(this)->Locate(item, flags, &found, index))
        return false;
    *menu = const_cast<CMenu*>(found);
    return true;
}

int CMenu::GetMenuString(UINT item, CString& text, UINT flags) const {
    const CMenu* menu = nullptr;
    size_t index = 0;
    text.Empty();
    if (!Locate(item, flags, &menu, &index))
        return 0;
    text = menu->fItems[index].text;
    return text.GetLength();
}

UINT CMenu::GetMenuState(UINT item, UINT flags) const {
    const CMenu* menu = nullptr;
    size_t index = 0;
    if (!Locate(item, flags, &menu, &index))
        return UINT(-1);
    const TItem& it = menu->fItems[index];
    // MF_POPUP is not stored in flags. It is added here from the presence of a submenu.
    return it.flags | (it.popup ? UINT(MF_POPUP) : 0u);
}

CMenu::TItem CMenu::MakeItem(UINT flags, UINT_PTR idOrPopup, const char* text) {
    TItem item;
    // Only the gray, disabled, check and separator bits are kept, so positional and popup flags
    // never leak into the stored state.
    item.flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR);
    if (flags & MF_POPUP)
        item.popup.reset(reinterpret_cast<CMenu*>(idOrPopup));
    else if (!(flags & MF_SEPARATOR))
        item.id = UINT(idOrPopup);
    if (text != nullptr && !(flags & MF_SEPARATOR))
        item.text = text;
    return item;
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idOrPopup, const char* text) {
    // Position UINT(-1) is never below the item count, so InsertMenu appends at the end.
    return InsertMenu(UINT(-1), flags | MF_BYPOSITION, idOrPopup, text);
}

BOOL CMenu::InsertMenu(UINT pos, UINT flags, UINT_PTR idOrPopup, const char* text) {
    if ((flags & MF_POPUP) && idOrPopup == 0)
        return FALSE;
    CMenu* menu = this;
    size_t index = fItems.size();
    if (!(flags & MF_BYPOSITION)) {
        // By command, the new item goes just before the located one, in whichever submenu holds
        // it.
        if (!Locate(pos, MF_BYCOMMAND, &menu, &index))
            return FALSE;
    } else if (pos < fItems.size()) {
        index = pos;
    }
    TItem item = MakeItem(flags, idOrPopup, text);
    if (item.popup)
        item.popup->fParent = menu;
    // A positional pos at or past the end leaves index at fItems.size(), which appends.
    menu->fItems.insert(menu->fItems.begin() + long(index), std::move(item));
    menu->Changed();
    return TRUE;
}

BOOL CMenu::ModifyMenu(UINT item, UINT flags, UINT_PTR idOrPopup, const char* text) {
    CMenu* menu = nullptr;
    size_t index = 0;
    if (!Locate(item, flags, &menu, &index))
        return FALSE;
    TItem replaced = MakeItem(flags, idOrPopup, text);
    if (replaced.popup)
        replaced.popup->fParent = menu;
    // The whole item is replaced, so any submenu the old item owned goes with it.
    menu->fItems[index] = std::move(replaced);
    menu->Changed();
    return TRUE;
}

BOOL CMenu::DeleteMenu(UINT item, UINT flags) {
    CMenu* menu = nullptr;
    size_t index = 0;
    if (!Locate(item, flags, &menu, &index))
        return FALSE;
    // Unlike RemoveMenu, an owned submenu is destroyed with the item.
    menu->fItems.erase(menu->fItems.begin() + long(index));
    menu->Changed();
    return TRUE;
}

CMenu* CMenu::RemoveMenu(UINT item, UINT flags) {
    CMenu* menu = nullptr;
    size_t index = 0;
    if (!Locate(item, flags, &menu, &index))
        return nullptr;
    // Ownership of the submenu passes to the caller, detached from this tree.
    CMenu* popup = menu->fItems[index].popup.release();
    if (popup != nullptr)
        popup->fParent = nullptr;
    menu->fItems.erase(menu->fItems.begin() + long(index));
    menu->Changed();
    return popup;
}

UINT CMenu::SetStateBits(UINT item, UINT flags, UINT mask) {
    CMenu* menu = nullptr;
    size_t index = 0;
    if (!Locate(item, flags, &menu, &index))
        return UINT(-1);
    TItem& it = menu->fItems[index];
    // Returns the old masked bits and calls Changed only if they differ. For example, graying an
    // enabled item under mask MF_GRAYED|MF_DISABLED returns 0 and sets MF_GRAYED, leaving
    // MF_CHECKED untouched.
    UINT previous = it.flags & mask;
    if (previous != (flags & mask)) {
        it.flags = (it.flags & ~mask) | (flags & mask);
        menu->Changed();
    }
    return previous;
}

UINT CMenu::EnableMenuItem(UINT item, UINT flags) { return SetStateBits(item, flags, MF_GRAYED | MF_DISABLED); }

UINT CMenu::CheckMenuItem(UINT item, UINT flags) { return SetStateBits(item, flags, MF_CHECKED); }

CMenu* CMenu::FindCommand(UINT id, int* pos) {
    CMenu* menu = nullptr;
    size_t index = 0;
    if (!Locate(id, MF_BYCOMMAND, &menu, &index))
        return nullptr;
    *pos = int(index);
    return menu;
}
