/*
 * Tests the hand-off of RunSettingsSheet. The callback receives a copy of the preferences, edits
 * it and returns a button id, and the test then checks gPreferences, the stored hive file and the
 * calls that reached the registered components. Three component entry points record every call as
 * a string in gCalls, so a test compares the exact order of notices across components. The fixture
 * seeds three local aliases and registers the components before clearing gCalls. It unregisters
 * them, resets the preferences and reapplies the aliases afterwards.
 */
#include "editor/shell/prefs/settings_sheet_hand_off.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/foundation/services/component_call.h"
#include "editor/shell/prefs/preference_store.h"
#include "platform/win32/registry.h"
#include "platform/win32/resources.h"
#include "testing/config_home.h"

namespace {

std::vector<std::string> gCalls;

// Command 6 is recorded with the code, both URLs and the text of the notice record its first
// argument points to; the code prints as "refh" when it equals that four-character literal and "?"
// otherwise. Any other command is recorded by number alone, and returning 1 reports success.
intptr_t Editor(long command, intptr_t a, intptr_t, intptr_t)
{
    if (command == 6) {
        const auto* record = reinterpret_cast<const TEditorNoticeRecord*>(a);
        gCalls.push_back("Tessary 6 " + std::string(record->code == 'refh' ? "refh " : "? ") +
                         record->firstURL.GetString() + " [" + record->secondURL.GetString() + "][" +
                         record->text.GetString() + "]");
    } else {
        gCalls.push_back("Tessary " + std::to_string(command));
    }
    return 1;
}

// The first argument is recorded too, so the tests can tell command 0 sent with 1 from command 0
// sent with 0.
intptr_t SiteCore(long command, intptr_t a, intptr_t, intptr_t)
{
    gCalls.push_back("Brevane " + std::to_string(command) + " " + std::to_string(a));
    return 1;
}

intptr_t SiteWindow(long command, intptr_t, intptr_t, intptr_t)
{
    gCalls.push_back("Vandrel " + std::to_string(command));
    return 1;
}

class SettingsSheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(AfxLoadResourceModule());
        gPreferences.Reset();
        const char* urls[] = {"/kept", "/changed/", "/removed"};
        const char* folders[] = {"/srv/kept", "/srv/old", "/srv/removed"};
        gPreferences.SetLocalAliases(3, urls, folders);
        RegisterComponent("Tessary", &Editor);
        RegisterComponent("Brevane", &SiteCore);
        RegisterComponent("Vandrel", &SiteWindow);
        // Cleared last so each test starts from an empty record.
        gCalls.clear();
    }
    void TearDown() override
    {
        UnregisterComponent("Tessary");
        UnregisterComponent("Brevane");
        UnregisterComponent("Vandrel");
        gPreferences.Reset();
        // Called after the reset so the aliases a test applied do not reach the next test.
        TPreferences::ApplyLocalAliases();
    }

    ScopedConfigHome fHome;
};

}  // namespace

TEST_F(SettingsSheet, CancellingChangesNothingAndTellsNobody)
{
    const int result = RunSettingsSheet([](TPreferences& copy) {
        copy.showToolbars = 0;
        copy.caseSensitive = 0;
        return IDCANCEL;
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(gPreferences.showToolbars, 1);
    EXPECT_TRUE(gCalls.empty());
    // Cancelling writes nothing either: the hive file of the current user is never created.
    EXPECT_FALSE(std::filesystem::exists(AfxGetHiveFilePath(HKEY_CURRENT_USER).GetString()));
}

TEST_F(SettingsSheet, AcceptingWithoutChangesSavesAndTellsTheSiteComponentsOnly)
{
    EXPECT_EQ(RunSettingsSheet([](TPreferences& copy) { return IDOK; }), IDOK);
    // With nothing changed, Tessary gets no call; Brevane gets command 0 with argument 1, then
    // Vandrel command 7.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"Brevane 0 1", "Vandrel 7"}));
    EXPECT_TRUE(std::filesystem::exists(AfxGetHiveFilePath(HKEY_CURRENT_USER).GetString()));
}

TEST_F(SettingsSheet, EachAliasAddedChangedOrRemovedGetsOneNotice)
{
    RunSettingsSheet([](TPreferences& copy) {
        // "/kept/" is "/kept" with its slash; "/changed" moves to another folder.
        const char* urls[] = {"/kept/", "/changed", "/added"};
        const char* folders[] = {"/srv/kept", "/srv/new", "/srv/added"};
        copy.SetLocalAliases(3, urls, folders);
        copy.caseSensitive = 0;
        return IDOK;
    });
    // One notice per alias, in the order added, changed, removed, each URL ending in a slash;
    // "/kept/" counts as the same alias as "/kept" and gets none. Brevane then gets 0 with
    // argument 0, not the 1 of the unchanged case, followed by Vandrel 25 and Tessary 27.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"Tessary 6 refh /added/ [][]", "Tessary 6 refh /changed/ [][]",
                                                "Tessary 6 refh /removed/ [][]", "Brevane 0 0", "Vandrel 7",
                                                "Vandrel 25", "Tessary 27"}));
    EXPECT_EQ(TPreferences::GetLocalAliasCount(), 3u);
    // Index 1 holds "/changed", which now points at its new folder.
    EXPECT_STREQ(TPreferences::GetLocalAliasPath(1), "/srv/new");
    EXPECT_EQ(gPreferences.caseSensitive, 0);
}
