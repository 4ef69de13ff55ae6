/*
 * Checks every id in shell_resources.h against the loaded resource module. Texts must exist and be
 * non-empty, and menus must form well-shaped trees. The main menu must carry exactly the listed
 * commands. Accelerators must be distinct virtual keys for commands on their menu. Tool-bar
 * buttons need complete pictures and commands on the main menu. The X-macro lists expand again
 * into TNamedId tables, so a failure prints the constant's name beside its number. The fixture
 * stops each test when the module cannot be loaded.
 */
#include "editor/shell/resources/shell_resources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/win32/resources.h"

namespace {

struct TNamedId {
    const char* name;
    unsigned id;
};

#define TESSARY_NAMED_ID(name, id) {#name, id},
const TNamedId kStringIds[] = {TESSARY_SHELL_STRINGS(TESSARY_NAMED_ID)};
const TNamedId kMenuIds[] = {TESSARY_SHELL_MENUS(TESSARY_NAMED_ID)};
// Every menu id is also checked as an accelerator table, next to the tables that have no menu.
const TNamedId kAcceleratorIds[] = {TESSARY_SHELL_MENUS(TESSARY_NAMED_ID) TESSARY_SHELL_ACCELERATORS(TESSARY_NAMED_ID)};
const TNamedId kToolBarIds[] = {TESSARY_SHELL_TOOLBARS(TESSARY_NAMED_ID)};
const TNamedId kMainMenuCommands[] = {TESSARY_MAIN_MENU_COMMANDS(TESSARY_NAMED_ID)};
#undef TESSARY_NAMED_ID

class ShellResources : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(AfxLoadResourceModule()) << "ZQLocal.so must lie beside the test program"; }
};

TEST_F(ShellResources, EveryStringTheShellNamesHasAText) {
    for (const TNamedId& named : kStringIds) {
        const char* text = AfxFindString(named.id);
        ASSERT_NE(text, nullptr) << named.name << " " << named.id;
        EXPECT_GT(std::strlen(text), 0u) << named.name << " " << named.id;
    }
}

TEST_F(ShellResources, EveryMenuIsWellFormed) {
    for (const TNamedId& named : kMenuIds) {
        size_t count = 0;
        // The menu comes back as a flat array of rows; each row's depth gives its place in the
        // tree.
        const AFX_MENU_ROW_RESOURCE* rows = AfxFindMenu(named.id, &count);
        ASSERT_NE(rows, nullptr) << named.name;
        ASSERT_GT(count, 0u);
        // Top level holds popups only; a row lies at most one level below the one before it,
        // and only below a popup; every popup holds at least one row.
        EXPECT_EQ(rows[0].depth, 0) << named.name;
        for (size_t i = 0; i < count; ++i) {
            const AFX_MENU_ROW_RESOURCE& row = rows[i];
            // A row with text and no command counts as a popup; every other row does not.
            bool popup = row.command == 0 && row.text != nullptr;
            if (row.depth == 0) {
                EXPECT_TRUE(popup) << named.name << " row " << i;
            }
            if (i > 0) {
                const AFX_MENU_ROW_RESOURCE& before = rows[i - 1];
                bool beforePopup = before.command == 0 && before.text != nullptr;
                // After a popup at depth 1 the next row may be at depth 2. After an item at depth
                // 2 it may be at depth 2 or shallower, never 3.
                EXPECT_LE(row.depth, before.depth + (beforePopup ? 1 : 0)) << named.name << " row " << i;
            }
            if (popup) {
                // The next row must sit exactly one level deeper, so a popup that is last, or
                // followed by a sibling, fails.
                EXPECT_TRUE(i + 1 < count && rows[i + 1].depth == row.depth + 1) << named.name << " row " << i;
            }
            if (row.text != nullptr) {
                EXPECT_GT(std::strlen(row.text), 0u);
            }
        }
    }
}

TEST_F(ShellResources, TheMainMenuCarriesEveryCommandOfTheMainFrame) {
    size_t count = 0;
    const AFX_MENU_ROW_RESOURCE* rows = AfxFindMenu(kMainFrameResource, &count);
    ASSERT_NE(rows, nullptr);
    // A multiset keeps duplicates, so a command that appears twice on the menu counts 2 and fails
    // the check for 1.
    std::multiset<unsigned> commands;
    for (size_t i = 0; i < count; ++i)
        if (rows[i].command != 0)
            commands.insert(rows[i].command);
    for (const TNamedId& named : kMainMenuCommands) {
        EXPECT_EQ(commands.count(named.id), 1u) << named.name << " " << named.id;
        // Erasing each named id leaves only commands that no list names.
        commands.erase(named.id);
    }
    // Nothing on the menu that the shell does not name.
    EXPECT_TRUE(commands.empty()) << *commands.begin();
}

TEST_F(ShellResources, AcceleratorsNameCommandsOfTheirMenus) {
    for (const TNamedId& named : kAcceleratorIds) {
        size_t count = 0;
        const AFX_ACCEL_RESOURCE* keys = AfxFindAccelerators(named.id, &count);
        ASSERT_NE(keys, nullptr) << named.name;
        std::set<std::pair<unsigned, unsigned>> seen;
        size_t menuCount = 0;
        // A table with no menu under its id gets null rows and only the checks for distinct and
        // virtual keys.
        const AFX_MENU_ROW_RESOURCE* rows = AfxFindMenu(named.id, &menuCount);
        for (size_t i = 0; i < count; ++i) {
            // insert reports false for a flags-and-key pair already seen.
            EXPECT_TRUE(seen.insert({keys[i].flags, keys[i].key}).second) << named.name << ": a key twice";
            // Bit 0 of the flags is FVIRTKEY.
            EXPECT_NE(keys[i].flags & 1u, 0u) << "virtual keys only";
            if (rows == nullptr)
                continue;
            bool onMenu = false;
            for (size_t r = 0; r < menuCount; ++r)
                onMenu = onMenu || rows[r].command == keys[i].command;
            EXPECT_TRUE(onMenu) << named.name << " command " << keys[i].command;
        }
    }
}

TEST_F(ShellResources, ToolBarPicturesAreWholeAndTheirCommandsOnTheMenu) {
    size_t menuCount = 0;
    const AFX_MENU_ROW_RESOURCE* rows = AfxFindMenu(kMainFrameResource, &menuCount);
    for (const TNamedId& named : kToolBarIds) {
        size_t count = 0;
        const AFX_TOOLBAR_BUTTON_RESOURCE* buttons = AfxFindToolBar(named.id, &count);
        ASSERT_NE(buttons, nullptr) << named.name;
        int pictures = 0;
        for (size_t i = 0; i < count; ++i) {
            // Buttons with command 0 are skipped and do not count as pictures.
            if (buttons[i].command == 0)
                continue;
            ++pictures;
            for (const char* row : buttons[i].rows) {
                ASSERT_NE(row, nullptr) << buttons[i].command;
                EXPECT_EQ(std::strlen(row), 16u) << buttons[i].command;
                // strspn counts leading characters drawn from "X", ".", "o", "r", "g" and space,
                // so 16 means the whole row uses only those.
                EXPECT_EQ(std::strspn(row, "X.org "), 16u) << buttons[i].command;
            }
            bool onMenu = false;
            for (size_t r = 0; r < menuCount; ++r)
                onMenu = onMenu || rows[r].command == buttons[i].command;
            EXPECT_TRUE(onMenu) << buttons[i].command;
        }
        EXPECT_GT(pictures, 0);
    }
}

TEST_F(ShellResources, MissingIdsFindNothing) {
    // count starts at 7 so the test sees a miss reset it to 0.
    size_t count = 7;
    EXPECT_EQ(AfxFindMenu(4000000u, &count), nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(AfxFindAccelerators(4000000u, &count), nullptr);
    EXPECT_EQ(AfxFindToolBar(4000000u, &count), nullptr);
}

}  // namespace
