#pragma once
// Menus: a tree of items the layer keeps, loaded from a menu resource of ZQLocal or built by
// calls. A frame shows its menu as its menu bar and rebuilds what it shows from the tree each
// time a popup opens, so changes made by update handlers show at once.

#include <memory>
#include <vector>

#include "platform/win32/cstring.h"
#include "platform/win32/window_types.h"

enum : UINT {
    MF_STRING = 0x0000,
    MF_ENABLED = 0x0000,
    MF_BYCOMMAND = 0x0000,
    MF_GRAYED = 0x0001,
    MF_DISABLED = 0x0002,
    MF_UNCHECKED = 0x0000,
    MF_CHECKED = 0x0008,
    MF_POPUP = 0x0010,
    MF_BYPOSITION = 0x0400,
    MF_SEPARATOR = 0x0800,
};

class CMenu {
public:
    CMenu();
    ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    // Replaces the items with those of menu resource id; FALSE (and no items) when it is missing.
    BOOL LoadMenu(UINT id);
    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    // Removes every item.
    BOOL DestroyMenu();

    int GetMenuItemCount() const;
    // The command id at pos; 0 for a separator, (UINT)-1 for a popup or a position outside.
    UINT GetMenuItemID(int pos) const;
    // The popup at pos, owned by this menu; NULL for any other item.
    CMenu* GetSubMenu(int pos) const;
    // The item's text into text; its length, 0 when there is no such item.
    int GetMenuString(UINT item, CString& text, UINT flags) const;
    // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_POPUP, MF_SEPARATOR bits of the item; (UINT)-1 when
    // there is none.
    UINT GetMenuState(UINT item, UINT flags) const;

    // With MF_POPUP, idOrPopup is a CMenu* made with new, which this menu then owns.
    BOOL AppendMenu(UINT flags, UINT_PTR idOrPopup = 0, const char* text = nullptr);
    // Inserts before the item at pos (MF_BYPOSITION) or before the item of command pos; at the
    // end for a position of -1 or past the last.
    BOOL InsertMenu(UINT pos, UINT flags, UINT_PTR idOrPopup = 0, const char* text = nullptr);
    // Replaces the item's kind, id and text; a popup it held is deleted.
    BOOL ModifyMenu(UINT item, UINT flags, UINT_PTR idOrPopup = 0, const char* text = nullptr);
    // Removes the item; a popup it held is deleted.
    BOOL DeleteMenu(UINT item, UINT flags);
    // Takes the item out; a popup it held is handed to the caller (NULL otherwise).
    CMenu* RemoveMenu(UINT item, UINT flags);
    // The previous state bits of the item, (UINT)-1 when there is none.
    UINT EnableMenuItem(UINT item, UINT flags);
    UINT CheckMenuItem(UINT item, UINT flags);

    // The menu within this tree that holds command id, and its position there through *pos;
    // NULL when none does.
    CMenu* FindCommand(UINT id, int* pos);

    // Counts every change, so that what shows the menu knows when to build again.
    unsigned long GetChangeCount() const { return fChanges; }

private:
    struct TItem {
        UINT flags = 0;
        UINT id = 0;
        CString text;
        std::unique_ptr<CMenu> popup;
    };

    // The index of the item, searching popups for a command; NULL menu when there is none.
    bool Locate(UINT item, UINT flags, CMenu** menu, size_t* index);
    bool Locate(UINT item, UINT flags, const CMenu** menu, size_t* index) const;
    // Sets the bits of mask from flags; the bits held before, (UINT)-1 without the item.
    UINT SetStateBits(UINT item, UINT flags, UINT mask);
    static TItem MakeItem(UINT flags, UINT_PTR idOrPopup, const char* text);
    void Changed();

    std::vector<TItem> fItems;
    CMenu* fParent = nullptr;
    unsigned long fChanges = 0;
};
