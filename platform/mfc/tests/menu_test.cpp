/*
 * Tests the menu class: loading a menu resource into a tree of popups, changing items by command
 * ID or by position, and the update pass in which CCmdUI asks a target's message map whether an
 * item has a handler. TTarget's message map supplies the handlers; an ID with no entry ends up
 * grayed.
 */
#include "platform/mfc/menu.h"

#include <gtest/gtest.h>

#include "platform/mfc/frame.h"
#include "platform/win32/resources.h"

namespace {

TEST(Menu, LoadsAResourceAsATreeOfPopups) {
    // The resource module must be loaded before LoadMenu can find a menu by its ID.
    ASSERT_TRUE(AfxLoadResourceModule());
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(451));
    ASSERT_GT(menu.GetMenuItemCount(), 2);
    CMenu* file = menu.GetSubMenu(0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetMenuItemID(0), 57600u);
    CString text;
    EXPECT_GT(menu.GetMenuString(0, text, MF_BYPOSITION), 0);
    // The text keeps its & mnemonic marker.
    EXPECT_EQ(text, "&File");
    int pos = -1;
    // FindCommand searches the popups and returns the one holding the command, with the item's
    // index in pos.
    EXPECT_EQ(menu.FindCommand(57665, &pos), file);
    EXPECT_EQ(file->GetMenuItemID(pos), 57665u);
    // A failed load leaves the menu empty rather than keeping the earlier tree.
    EXPECT_FALSE(menu.LoadMenu(4000000u));
    EXPECT_EQ(menu.GetMenuItemCount(), 0);
}

TEST(Menu, ItemsChangeByCommandAndByPosition) {
    CMenu menu;
    menu.CreateMenu();
    // Made with new because it is appended as a popup; RemoveMenu later hands it back and the test
    // deletes it.
    auto* popup = new CMenu;
    popup->CreatePopupMenu();
    popup->AppendMenu(MF_STRING, 10, "Ten");
    popup->AppendMenu(MF_SEPARATOR);
    popup->AppendMenu(MF_STRING, 12, "Twelve");
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(popup), "Numbers");
    // Each edit raises the count, so a greater value afterwards shows the insert was registered.
    unsigned long changes = menu.GetChangeCount();
    // MF_BYCOMMAND finds item 12 inside the popup and inserts before it, giving 10, separator, 11,
    // 12.
    EXPECT_TRUE(menu.InsertMenu(12, MF_BYCOMMAND | MF_STRING, 11, "Eleven"));
    EXPECT_GT(menu.GetChangeCount(), changes);
    EXPECT_EQ(popup->GetMenuItemID(2), 11u);
    EXPECT_EQ(popup->GetMenuItemID(1), 0u);  // the separator
    // EnableMenuItem and CheckMenuItem return the item's previous state.
    EXPECT_EQ(menu.EnableMenuItem(11, MF_GRAYED), 0u);
    EXPECT_EQ(menu.GetMenuState(11, MF_BYCOMMAND) & MF_GRAYED, UINT(MF_GRAYED));
    EXPECT_EQ(menu.CheckMenuItem(10, MF_CHECKED), 0u);
    EXPECT_EQ(menu.CheckMenuItem(10, MF_UNCHECKED), UINT(MF_CHECKED));
    EXPECT_TRUE(menu.DeleteMenu(10, MF_BYCOMMAND));
    // UINT(-1) means there is no such item.
    EXPECT_EQ(menu.GetMenuState(10, MF_BYCOMMAND), UINT(-1));
    // A popup item has no command ID and reads as UINT(-1), unlike the separator's 0.
    EXPECT_EQ(menu.GetMenuItemID(0), UINT(-1));  // a popup
    EXPECT_FALSE(menu.DeleteMenu(99, MF_BYCOMMAND));
    // Unlike DeleteMenu, RemoveMenu returns the popup instead of destroying it.
    CMenu* taken = menu.RemoveMenu(0, MF_BYPOSITION);
    EXPECT_EQ(taken, popup);
    delete taken;
    EXPECT_EQ(menu.GetMenuItemCount(), 0);
}

// A command target with command handlers for 1 and 2 and an update handler only for 2.
class TTarget : public CCmdTarget {
public:
    void OnHandled() {}
    void OnUpdateChecked(CCmdUI* cmdUI) { cmdUI->SetCheck(1); cmdUI->Enable(TRUE); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TTarget, CCmdTarget)
    ON_COMMAND(1, OnHandled)
    ON_COMMAND(2, OnHandled)
    ON_UPDATE_COMMAND_UI(2, OnUpdateChecked)
END_MESSAGE_MAP()

TEST(CmdUI, AnItemWithoutHandlerIsDisabledAndUpdateHandlersSetTheState) {
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, 1, "Handled");
    menu.AppendMenu(MF_STRING, 2, "Checked");
    menu.AppendMenu(MF_STRING, 3, "Nobody's");
    TTarget target;
    for (UINT i = 0; i < 3; ++i) {
        CCmdUI ui;
        ui.m_pMenu = &menu;
        ui.m_nIndex = i;
        ui.m_nID = menu.GetMenuItemID(int(i));
        // TRUE disables an item whose ID the target does not handle.
        ui.DoUpdate(&target, TRUE);
    }
    EXPECT_EQ(menu.GetMenuState(1, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_EQ(menu.GetMenuState(2, MF_BYCOMMAND) & MF_CHECKED, UINT(MF_CHECKED));
    EXPECT_EQ(menu.GetMenuState(3, MF_BYCOMMAND) & MF_GRAYED, UINT(MF_GRAYED));
    // A handler probe names the target and calls nothing.
    AFX_CMDHANDLERINFO info = {nullptr};
    // Given a handler-info struct, OnCmdMsg reports that 1 has a handler and fills pTarget without
    // calling OnHandled.
    EXPECT_TRUE(target.OnCmdMsg(1, CN_COMMAND, nullptr, &info));
    EXPECT_EQ(info.pTarget, &target);
}

}  // namespace
