#pragma once
// The main frame's site and upload commands: the fixed commands that forward to the site
// window component "Vandrel" and the upload component "Uploader", the site component's menu
// merged into the main menu under fresh ids, the submenu of upload servers and recent sites,
// and the status-bar prompts of those items. A component that is not loaded answers 0 to every
// call: the site commands then stay disabled.

#include <functional>
#include <map>

#include "platform/mfc/cstring_array.h"
#include "platform/mfc/frame.h"

class TSiteCommands {
public:
    // What the commands need of the rest of the program.
    struct THooks {
        // Asks a question of string id with the MB_ buttons; answers the IDYES style result.
        std::function<int(UINT stringId, UINT type)> ask;
        std::function<bool()> anyDocumentModified;
        std::function<void()> saveAll;
        // The find and spelling windows take up the new site.
        std::function<void()> refreshSearchWindows;
        // The main frame takes the focus.
        std::function<void()> takeFocus;
        // Lets the user pick one of the texts (the overflow list); its index, or -1.
        std::function<int(const CStringArray& texts)> chooseServer;
        // 1 when new pages end in ".html", else ".htm".
        std::function<int()> fileSuffix;
    };

    explicit TSiteCommands(THooks hooks);

    // Runs a fixed site or upload command, a server-submenu command or a merged site command;
    // false when the id is none of these.
    bool DoCommand(UINT id);
    // Sets the item of a fixed command; false when the id is none of them. The update of 40223
    // rebuilds the merged site menu and the server submenu of mainMenu.
    bool UpdateCommand(UINT id, CCmdUI* cmdUI, CMenu* mainMenu);

    // Rebuilds the server submenu and merges the site component's menu into mainMenu; rows is
    // how many menu items fit on the screen.
    void RebuildMenus(CMenu* mainMenu, int rows);
    void BuildServerMenu(CMenu* mainMenu, int rows);
    void MergeSiteMenu(CMenu* mainMenu);

    // The merged ids: whether id is one, and its enabled state when it was merged (1 when it
    // is none).
    bool IsMergedCommand(UINT id) const { return fMergedIds.count(id) != 0; }
    int MergedEnabled(UINT id) const;
    void ClearMergedTables();

    // The frame's own prompt for a menu item; false when the platform's prompt stands.
    bool GetPrompt(UINT id, CString& prompt) const;

    // Indexes in the server submenu, relative to its first id; -1 when absent.
    int GetOverflowIndex() const { return fOverflow ? fOverflowIndex : -1; }
    int GetFinalIndex() const { return fFinalIndex; }
    int GetFirstRecentIndex() const { return fFirstRecentIndex; }
    int GetShownServerCount() const { return fShownServers; }

private:
    bool SiteIsOpen(CString* root = nullptr, int* serverId = nullptr) const;
    void OpenServerSite(int serverId);
    void DoServerMenuCommand(UINT id);
    void RenumberMerged(CMenu* menu, UINT& nextId);

    THooks fHooks;
    CStringArray fServerIds;
    CStringArray fServerNames;
    CStringArray fServerRoots;
    CStringArray fRecentSites;  // by index relative to the first recent item
    int fOverflowIndex = -1;
    int fFirstRecentIndex = -1;
    int fFinalIndex = -1;
    bool fOverflow = false;
    int fShownServers = 0;
    std::map<UINT, UINT> fMergedIds;     // merged id -> the site component's own id
    std::map<UINT, int> fMergedEnabled;  // merged id -> enabled when merged
    // Positions, found once, of the items holding 40412 and 40417 within the site menu.
    int fSiteMenuItem = -1;
    int fServerMenuItem = -1;
};

// The highest command id of a menu and its submenus, leaving out the submenu at position skip
// of the menu (none when -1).
UINT GetHighestCommandId(CMenu* menu, int skip = -1);

// The position of the top-level item of menu whose submenu holds command id; -1 when none.
int FindSubmenuPosition(CMenu* menu, UINT id);
