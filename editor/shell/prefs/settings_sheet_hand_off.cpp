/*
 * Carries an accepted preferences sheet into the live record and tells the site components what
 * changed. RunSettingsSheet drives it: it snapshots the local aliases before the copy replaces
 * gPreferences, applies the new aliases, then compares, so the snapshot map ends up holding only
 * the URLs that differ, each sent as one notice. The case-sensitivity preference is read before
 * the sheet runs so that a change can be detected after the save.
 */
#include "editor/shell/prefs/settings_sheet_hand_off.h"

#include <map>
#include <string>

#include "editor/foundation/services/component_call.h"
#include "editor/shell/prefs/preference_store.h"
#include "platform/win32/types.h"

namespace {

enum {
    kEditorNoticeCommand = 6,
    kEditorCaseChangedCommand = 27,
    kSiteCoreSettingsCommand = 0,
    kSiteWindowSettingsCommand = 7,
    kSiteWindowCaseChangedCommand = 25,
};

// The aliases of the record by URL (with a final slash: "/a" and "/a/" are one alias).
typedef std::map<std::string, std::string> TAliasMap;

// Null and "" both give "/"; "/a" and "/a/" both give "/a/", so a final slash alone never counts
// as a change.
std::string AliasKey(const char* url)
{
    std::string key = url ? url : "";
    if (key.empty() || key.back() != '/')
        key += '/';
    return key;
}

void TakeSnapshot(TAliasMap& map)
{
    map.clear();
    for (uint32_t i = 0; i < TPreferences::GetLocalAliasCount(); ++i)
        map[AliasKey(TPreferences::GetLocalAliasURL(int(i)))] = TPreferences::GetLocalAliasPath(int(i));
}

// Leaves in the map every alias URL that was added, changed or removed since the snapshot.
void CompareWithSnapshot(TAliasMap& map)
{
    for (uint32_t i = 0; i < TPreferences::GetLocalAliasCount(); ++i) {
        const std::string key = AliasKey(TPreferences::GetLocalAliasURL(int(i)));
        const std::string folder = TPreferences::GetLocalAliasPath(int(i));
        auto it = map.find(key);
        // A URL missing from the snapshot is new and is added; one with the same folder is
        // dropped; one with another folder stays, and snapshot URLs never met again stay as
        // removed.
        if (it == map.end())
            map[key] = folder;
        else if (it->second == folder)
            map.erase(it);
    }
}

void SendEditorNotice(int32_t code, const std::string& url)
{
    TEditorNoticeRecord record;
    record.code = code;
    // The record lives only for this call; its address goes as the integer argument.
    record.firstURL = url.c_str();
    CallComponent("Tessary", kEditorNoticeCommand, reinterpret_cast<intptr_t>(&record));
}

}  // namespace

int RunSettingsSheet(const TPreferencesSheetRunner& runSheet)
{
    const int caseSensitive = TPreferences::GetCaseSensitive();
    TPreferences copy;
    copy = gPreferences;
    const int result = runSheet(copy);
    if (result != IDOK)
        return result;
    TAliasMap changed;
    TakeSnapshot(changed);
    gPreferences = copy;
    TPreferences::ApplyLocalAliases();
    CompareWithSnapshot(changed);
    for (const auto& [url, folder] : changed)
        SendEditorNotice('refh', url);
    SavePreferences();
    CallComponent("Brevane", kSiteCoreSettingsCommand, TPreferences::GetCaseSensitive());
    CallComponent("Vandrel", kSiteWindowSettingsCommand);
    if (TPreferences::GetCaseSensitive() != caseSensitive) {
        CallComponent("Vandrel", kSiteWindowCaseChangedCommand);
        CallComponent("Tessary", kEditorCaseChangedCommand);
    }
    return result;
}
