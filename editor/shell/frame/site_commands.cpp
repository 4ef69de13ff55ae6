/*
 * Routes site and upload commands to two components reached by name through CallComponent, and
 * keeps the menu items those components drive up to date. DoCommand and UpdateCommand each try, in
 * this order: ids renumbered from the merged site menu, the server submenu range, the three-item
 * mode groups, the plain and edit tables, and finally a switch of single commands. RebuildMenus
 * runs while the reload item is updated inside a menu; it rebuilds the server submenu and
 * re-merges the site component's menu. The tables it fills (server ids, names and roots, recent
 * sites, the overflow, recent and final indices, and the merged id maps) are what
 * DoServerMenuCommand, UpdateCommand and GetPrompt later read.
 */
#include "editor/shell/frame/site_commands.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "editor/foundation/services/component_call.h"
#include "editor/shell/resources/shell_resources.h"
#include "platform/mfc/app.h"

namespace {

const char kSite[] = "Vandrel";
const char kUploader[] = "Uploader";
const char kEditor[] = "Tessary";

// Passes a command code and up to three pointer-sized arguments to the named component and returns
// its integer answer; unused arguments go as 0.
intptr_t Site(long command, intptr_t a1 = 0, intptr_t a2 = 0, intptr_t a3 = 0) {
    return CallComponent(kSite, command, a1, a2, a3);
}

intptr_t Uploader(long command, intptr_t a1 = 0, intptr_t a2 = 0, intptr_t a3 = 0) {
    return CallComponent(kUploader, command, a1, a2, a3);
}

// Turns a pointer into an integer argument. Callers read values such as paths and server ids back
// from the pointed-to objects after the call.
template <typename T>
intptr_t Arg(T* pointer) {
    return reinterpret_cast<intptr_t>(pointer);
}

CString LoadText(UINT id) {
    CString text;
    text.LoadString(id);
    return text;
}

// The string with %1 and %2 replaced by the texts.
CString FormatText(UINT id, const char* first, const char* second = "") {
    // Only the first occurrence of each mark is replaced, and null texts become empty. %1 is
    // replaced before %2 is searched for, so a first text that contains "%2" would take the second
    // text. Example: "Server %1 at %2" with "A" and "/w" gives "Server A at /w".
    std::string text = static_cast<const char*>(LoadText(id));
    for (auto [mark, with] : {std::pair<const char*, const char*>{"%1", first}, {"%2", second}}) {
        size_t at = text.find(mark);
        if (at != std::string::npos)
            text.replace(at, 2, with ? with : "");
    }
    return CString(text.c_str());
}

// The site's three-state commands: (first id, the query of enabled, the query of the mode,
// the command that sets the mode).
struct TModeGroup {
    UINT first;
    long enabledQuery;
    long modeQuery;
    long setMode;
};
// Each group covers ids first, first+1 and first+2, and the offset 0..2 is the mode value.
// Example: kSiteSubModeFirstCommand+1 sends site command 24 with the value 1, and its update
// checks it when site command 23 answers 1.
constexpr TModeGroup kModeGroups[] = {
    {kSiteDisplayFirstCommand, 19, 20, 21},
    {kSiteSubModeFirstCommand, 22, 23, 24},
};

// The site operations that take no argument: command, the site component's command, and the
// condition of their update (0 always enabled, 1 a site is open).
struct TPlainSiteCommand {
    UINT id;
    long siteCommand;
};
// DoCommand sends these with no arguments. Their enabled state is decided in UpdateCommand's
// switch.
constexpr TPlainSiteCommand kPlainSiteCommands[] = {
    {kVerifyLinksCommand, 4},
    {kSiteStatisticsCommand, 8},
    {kGatherFilesCommand, 9},
};

// The edit commands the site window takes while it has the focus, and its operation code.
struct TSiteEditCommand {
    UINT id;
    int operation;
};
// The operation code goes to site command 27 to run it and to site command 28 to ask whether it
// can run.
constexpr TSiteEditCommand kSiteEditCommands[] = {
    {ID_EDIT_CUT, 0},
    {ID_EDIT_COPY, 1},
    {ID_EDIT_PASTE, 2},
    {kSelectAllCommand, 3},
};

}  // namespace

// Only the top level skips position skip, because the recursive calls pass none. Separators (id 0)
// never raise the maximum, and items reporting UINT(-1) are left out. A null menu gives 0.
UINT GetHighestCommandId(CMenu* menu, int skip) {
    UINT highest = 0;
    for (int i = 0; menu != nullptr && i < menu->GetMenuItemCount(); ++i) {
        if (i == skip)
            continue;
        if (CMenu* sub = menu->GetSubMenu(i))
            highest = std::max(highest, GetHighestCommandId(sub));
        else if (menu->GetMenuItemID(i) != UINT(-1))
            highest = std::max(highest, menu->GetMenuItemID(i));
    }
    return highest;
}

// Answers the top-level position whose submenu's FindCommand finds id, or -1 when there is none or
// the menu is null.
int FindSubmenuPosition(CMenu* menu, UINT id) {
    for (int i = 0; menu != nullptr && i < menu->GetMenuItemCount(); ++i) {
        int pos = 0;
        if (CMenu* sub = menu->GetSubMenu(i))
            if (sub->FindCommand(id, &pos) != nullptr)
                return i;
    }
    return -1;
}

TSiteCommands::TSiteCommands(THooks hooks) : fHooks(std::move(hooks)) {}

// Site command 3 reports on the site. Both outputs are written whether or not a site is open, so
// the server id stays -1 unless the component sets it.
bool TSiteCommands::SiteIsOpen(CString* root, int* serverId) const {
    CString path, second;
    int server = -1;
    bool open = Site(3, Arg(&path), Arg(&second), Arg(&server)) != 0;
    if (root != nullptr)
        *root = path;
    if (serverId != nullptr)
        *serverId = server;
    return open;
}

// An id missing from the table counts as enabled.
int TSiteCommands::MergedEnabled(UINT id) const {
    auto found = fMergedEnabled.find(id);
    return found == fMergedEnabled.end() ? 1 : found->second;
}

void TSiteCommands::ClearMergedTables() {
    fMergedIds.clear();
    fMergedEnabled.clear();
}

// Returns true when the command was handled, and false to let other handlers have it. Merged ids
// are checked first, so a renumbered id is never taken for any other command.
bool TSiteCommands::DoCommand(UINT id) {
    auto refresh = [this]() {
        if (fHooks.refreshSearchWindows)
            fHooks.refreshSearchWindows();
    };
    if (auto merged = fMergedIds.find(id); merged != fMergedIds.end()) {
        // The merged item's own id, from before renumbering, goes back to the site component.
        Site(13, merged->second);
        return true;
    }
    if (id >= kServerMenuFirstCommand && id <= kServerMenuLastCommand) {
        DoServerMenuCommand(id);
        refresh();
        return true;
    }
    for (const TModeGroup& group : kModeGroups)
        if (id >= group.first && id < group.first + 3) {
            // id - group.first is the mode 0..2 that the group's set command receives.
            Site(group.setMode, intptr_t(id - group.first));
            return true;
        }
    for (const TPlainSiteCommand& plain : kPlainSiteCommands)
        if (plain.id == id) {
            Site(plain.siteCommand);
            return true;
        }
    for (const TSiteEditCommand& edit : kSiteEditCommands)
        if (edit.id == id) {
            // Only while the site window has the focus; otherwise the command is someone else's.
            if (Site(29) == 0)
                return false;
            Site(27, edit.operation);
            return true;
        }
    CString root;
    int server = -1;
    switch (id) {
    case kReloadSiteCommand:
        // The user is asked only if some document is modified, and all are saved only on Yes. The
        // reload itself (site command 26) runs whatever the answer. Missing hooks simply skip
        // their step.
        if (fHooks.anyDocumentModified && fHooks.anyDocumentModified() && fHooks.ask &&
            fHooks.ask(kSaveBeforeReloadString, MB_YESNO) == IDYES && fHooks.saveAll)
            fHooks.saveAll();
        Site(26);
        return true;
    case kUploadSiteCommand:
        if (SiteIsOpen(&root, &server)) {
            // A site with no server gets one from uploader command 0, and that server is recorded
            // with site command 11 before the upload starts. With no site open, nothing happens
            // but the command still counts as handled.
            if (server == -1) {
                server = int(Uploader(0, Arg(&root), 1));
                Site(11, server);
            }
            Uploader(1, server, Arg(&root));
        }
        return true;
    case kUploadServersCommand:
        Uploader(6);
        if (SiteIsOpen(&root, &server))
            Site(11, server);
        return true;
    case kCloseSiteCommand:
        Site(5);
        refresh();
        return true;
    // -1 from the uploader means nothing was chosen, so no site is opened.
    case kNewSiteFromServerCommand: {
        CString text;
        server = int(Uploader(7, Arg(&text)));
        if (server == -1)
            return true;
        OpenServerSite(server);
        refresh();
        return true;
    }
    case kEditUploadServerCommand:
        // With no site open, the server stays -1 and is passed on as it is.
        SiteIsOpen(&root, &server);
        Uploader(8, server);
        Site(11, server);
        return true;
    case kChooseUploadServerCommand: {
        SiteIsOpen(&root, &server);
        // The root without its last character (its closing slash).
        CString folder(root);
        // Example: the root "/www/site/" becomes "/www/site". Whatever uploader command 7 returns,
        // including -1, goes to site command 11.
        if (folder.GetLength() > 0)
            folder = CString(std::string(static_cast<const char*>(root), size_t(root.GetLength() - 1)).c_str());
        Site(11, Uploader(7, Arg(&folder)));
        return true;
    }
    case kUploadQueueCommand:
        Uploader(10);
        return true;
    case kSiteWindowFocusCommand:
        // UpdateCommand enables this item in exactly the cases where one of these branches runs: a
        // site is open and either site command 18 answers nonzero or site command 16 answers 0.
        if (SiteIsOpen()) {
            if (Site(18) != 0) {
                if (fHooks.takeFocus)
                    fHooks.takeFocus();
            } else if (Site(16) == 0) {
                Site(15);
            }
        }
        return true;
    case kSitePaneCommand:
        if (SiteIsOpen())
            Site(17, Site(16) == 0 ? 1 : 0);
        return true;
    default:
        return false;
    }
}

// Returns false for ids it leaves to others, including merged ids and the edit commands while site
// command 29 answers 0.
bool TSiteCommands::UpdateCommand(UINT id, CCmdUI* cmdUI, CMenu* mainMenu) {
    if (fMergedIds.count(id) != 0)
        return false;  // a merged item keeps the state it was merged with
    for (const TModeGroup& group : kModeGroups)
        if (id >= group.first && id < group.first + 3) {
            cmdUI->Enable(Site(group.enabledQuery) != 0);
            // Only the item whose offset equals the mode is checked. Example: mode 2 checks
            // first+2 and unchecks the other two.
            cmdUI->SetCheck(Site(group.modeQuery) == intptr_t(id - group.first));
            return true;
        }
    for (const TSiteEditCommand& edit : kSiteEditCommands)
        if (edit.id == id) {
            // Enabled only while the site window has the focus and can do it.
            if (Site(29) == 0)
                return false;
            cmdUI->Enable(Site(28, edit.operation) != 0);
            return true;
        }
    int first = 0, second = 0;
    switch (id) {
    case kReloadSiteCommand:
        // The rebuild runs only when the update comes from a menu (m_pMenu set) and a main menu is
        // given. The server list and site menu are therefore built again each time that menu's
        // items are updated, using the row count AfxGetMenuRows gives.
        if (mainMenu != nullptr && cmdUI->m_pMenu != nullptr)
            RebuildMenus(mainMenu, AfxGetMenuRows());
        cmdUI->Enable(SiteIsOpen());
        return true;
    case kUploadSiteCommand:
    case kCloseSiteCommand:
    case kSiteStatisticsCommand:
        cmdUI->Enable(SiteIsOpen());
        return true;
    case kVerifyLinksCommand:
        // Site command 10 fills two counts. Verify Links depends on the second and Gather Files on
        // the first.
        Site(10, Arg(&first), Arg(&second));
        cmdUI->Enable(second > 0);
        return true;
    case kGatherFilesCommand:
        Site(10, Arg(&first), Arg(&second));
        cmdUI->Enable(first > 0);
        return true;
    case kUploadQueueCommand:
        cmdUI->Enable(Uploader(11) != 0);
        return true;
    case kSiteWindowFocusCommand:
        cmdUI->Enable(SiteIsOpen() && (Site(18) != 0 || Site(16) == 0));
        return true;
    case kSitePaneCommand: {
        bool open = SiteIsOpen();
        bool paneShown = Site(16) != 0;
        cmdUI->SetText(LoadText(!open || paneShown ? kShowSitePaneString : kHideSitePaneString));
        cmdUI->Enable(open);
        return true;
    }
    case kUploadServersCommand:
    case kNewSiteFromServerCommand:
    case kEditUploadServerCommand:
    case kChooseUploadServerCommand:
        cmdUI->Enable(TRUE);
        return true;
    default:
        // Every id in the server range is enabled; any other id is left to other handlers.
        return id >= kServerMenuFirstCommand && id <= kServerMenuLastCommand ? (cmdUI->Enable(TRUE), true) : false;
    }
}

// Uploader command 5 fills the server's text and root. If the root is an existing empty directory,
// a home page path is sent with site command 14 before site command 1 opens the site. Filesystem
// errors land in error and count as false. Example: "/srv/www" gives "/srv/www/index.htm" unless
// the fileSuffix hook answers 1.
void TSiteCommands::OpenServerSite(int serverId) {
    CString text, root;
    Uploader(5, Arg(&text), Arg(&root), serverId);
    // A new server's empty folder gets its home page first.
    std::error_code error;
    if (!root.IsEmpty() && std::filesystem::is_directory(static_cast<const char*>(root), error) &&
        std::filesystem::is_empty(static_cast<const char*>(root), error)) {
        std::string home = static_cast<const char*>(root);
        if (home.empty() || home.back() != '/')
            home += '/';
        home += fHooks.fileSuffix && fHooks.fileSuffix() == 1 ? "index.html" : "index.htm";
        CString homePath(home.c_str());
        Site(14, Arg(&homePath));
    }
    Site(1, Arg(&root), Arg(&text), serverId);
}

// The offset from the first server id is tested in this order: the final item, the overflow item,
// a shown server, a recent site. Anything else is ignored. Server ids are stored as text and read
// with atoi.
void TSiteCommands::DoServerMenuCommand(UINT id) {
    int index = int(id - kServerMenuFirstCommand);
    if (index == fFinalIndex) {
        Site(2);
        return;
    }
    int server = -1;
    if (fOverflow && index == fOverflowIndex) {
        // The overflow item lets the hook choose from all server names, not just the shown ones.
        // The answer is checked against the id list before use.
        int chosen = fHooks.chooseServer ? fHooks.chooseServer(fServerNames) : -1;
        if (chosen < 0 || chosen >= fServerIds.GetSize())
            return;
        server = std::atoi(fServerIds[chosen]);
    } else if (index >= 0 && index < fShownServers) {
        server = std::atoi(fServerIds[index]);
    } else if (fFirstRecentIndex >= 0 && index >= fFirstRecentIndex &&
               index - fFirstRecentIndex < fRecentSites.GetSize()) {
        CString path = fRecentSites[index - fFirstRecentIndex];
        CString empty;
        Site(1, Arg(&path), Arg(&empty), -1);
        return;
    } else {
        return;
    }
    OpenServerSite(server);
}

void TSiteCommands::RebuildMenus(CMenu* mainMenu, int rows) {
    BuildServerMenu(mainMenu, rows);
    MergeSiteMenu(mainMenu);
}

// Finds the top menu that holds kNewSiteFromServerCommand. The server submenu's position inside it
// is looked up once and then reused.
void TSiteCommands::BuildServerMenu(CMenu* mainMenu, int rows) {
    int top = FindSubmenuPosition(mainMenu, kNewSiteFromServerCommand);
    CMenu* siteMenu = top >= 0 ? mainMenu->GetSubMenu(top) : nullptr;
    if (siteMenu == nullptr)
        return;
    if (fServerMenuItem < 0)
        fServerMenuItem = FindSubmenuPosition(siteMenu, kServerMenuPlaceholder);
    CMenu* submenu = fServerMenuItem >= 0 ? siteMenu->GetSubMenu(fServerMenuItem) : nullptr;
    if (submenu == nullptr)
        return;
    submenu->DestroyMenu();
    fServerIds.RemoveAll();
    fServerNames.RemoveAll();
    fServerRoots.RemoveAll();
    fRecentSites.RemoveAll();
    Uploader(9, Arg(&fServerIds), Arg(&fServerNames), Arg(&fServerRoots));
    // needed counts every server, every recent entry, the final item and the separators, even
    // recent entries later skipped. Example: 10 rows, 8 servers and 3 recent give needed 14, so
    // overflow is on, allowed is max(8+10-14-1,1)=3, and three servers appear before the More
    // item. At most 50 servers are shown.
    int servers = std::min({fServerIds.GetSize(), fServerNames.GetSize(), fServerRoots.GetSize()});
    int recent = int(CallComponent(kEditor, 8));
    int needed = servers + recent + 1 + (servers > 0 ? 1 : 0) + (recent > 0 ? 1 : 0);
    fOverflow = rows < needed;
    int allowed = fOverflow ? std::max(servers + rows - needed - 1, 1) : servers;
    UINT next = kServerMenuFirstCommand;
    fShownServers = 0;
    for (int i = 0; i < servers && fShownServers < 50 && fShownServers < allowed; ++i, ++fShownServers)
        submenu->AppendMenu(MF_STRING, next++, fServerNames[i]);
    fOverflowIndex = -1;
    if (fOverflow) {
        fOverflowIndex = int(next - kServerMenuFirstCommand);
        submenu->AppendMenu(MF_STRING, next++, LoadText(kMoreItemString));
    }
    // Recent sites from the last down; one that is a listed server's root shows as the server.
    fFirstRecentIndex = -1;
    bool separated = false;
    // Recent entries are read from the last down. The shown ones get consecutive ids starting at
    // fFirstRecentIndex, which matches the order they are stored in fRecentSites.
    for (int i = recent - 1; i >= 0; --i) {
        CString path;
        CallComponent(kEditor, 9, i, Arg(&path));
        bool isServerRoot = false;
        for (int s = 0; s < servers; ++s)
            isServerRoot = isServerRoot || fServerRoots[s] == path;
        if (isServerRoot || path.IsEmpty())
            continue;
        // The separator before the first recent site is added only when servers were shown.
        if (!separated && fShownServers > 0)
            submenu->AppendMenu(MF_SEPARATOR);
        separated = true;
        if (fFirstRecentIndex < 0)
            fFirstRecentIndex = int(next - kServerMenuFirstCommand);
        fRecentSites.Add(path);
        submenu->AppendMenu(MF_STRING, next++, path);
    }
    if (submenu->GetMenuItemCount() > 0)
        submenu->AppendMenu(MF_SEPARATOR);
    fFinalIndex = int(next - kServerMenuFirstCommand);
    submenu->AppendMenu(MF_STRING, next, LoadText(kChooseSiteFolderString));
}

// Items with id 0 are skipped, and every other item gets the next fresh id while keeping its text,
// its check mark and whether it is grayed; both MF_GRAYED and MF_DISABLED become MF_GRAYED.
// Example: with nextId 901 and items 5, 0, 7, the maps get 901→5 and 902→7.
void TSiteCommands::RenumberMerged(CMenu* menu, UINT& nextId) {
    for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
        if (CMenu* sub = menu->GetSubMenu(i)) {
            RenumberMerged(sub, nextId);
            continue;
        }
        UINT own = menu->GetMenuItemID(i);
        if (own == 0)
            continue;
        UINT state = menu->GetMenuState(UINT(i), MF_BYPOSITION);
        CString text;
        menu->GetMenuString(UINT(i), text, MF_BYPOSITION);
        UINT id = nextId++;
        bool grayed = (state & (MF_GRAYED | MF_DISABLED)) != 0;
        menu->ModifyMenu(UINT(i), MF_BYPOSITION | MF_STRING | (grayed ? MF_GRAYED : 0u) | (state & MF_CHECKED), id,
                         text);
        fMergedIds[id] = own;
        fMergedEnabled[id] = grayed ? 0 : 1;
    }
}

void TSiteCommands::MergeSiteMenu(CMenu* mainMenu) {
    int top = FindSubmenuPosition(mainMenu, kNewSiteFromServerCommand);
    CMenu* siteMenu = top >= 0 ? mainMenu->GetSubMenu(top) : nullptr;
    if (siteMenu == nullptr)
        return;
    if (fSiteMenuItem < 0)
        fSiteMenuItem = FindSubmenuPosition(siteMenu, kSiteMenuPlaceholder);
    if (fSiteMenuItem < 0)
        return;
    // Fresh ids start above every id of the main menu but the merged site menu itself.
    UINT highest = 0;
    // The merged site submenu's position is left out, so the previous merge's ids do not push the
    // numbering up. Each rebuild therefore starts again at highest + 1.
    for (int i = 0; i < mainMenu->GetMenuItemCount(); ++i) {
        CMenu* sub = mainMenu->GetSubMenu(i);
        highest = std::max(highest, sub == siteMenu ? GetHighestCommandId(sub, fSiteMenuItem)
                                                    : GetHighestCommandId(sub));
    }
    UINT nextId = highest + 1;
    ClearMergedTables();
    CString text;
    siteMenu->GetMenuString(UINT(fSiteMenuItem), text, MF_BYPOSITION);
    // Site command 12 answers a menu pointer, or null when it has none.
    CMenu* merged = reinterpret_cast<CMenu*>(Site(12));
    if (merged == nullptr) {
        // The item stays, grayed, with an empty popup.
        auto* empty = new CMenu;
        empty->CreatePopupMenu();
        empty->AppendMenu(MF_STRING | MF_GRAYED, kSiteMenuPlaceholder, text);
        siteMenu->ModifyMenu(UINT(fSiteMenuItem), MF_BYPOSITION | MF_POPUP | MF_GRAYED,
                             reinterpret_cast<UINT_PTR>(empty), text);
        return;
    }
    RenumberMerged(merged, nextId);
    siteMenu->ModifyMenu(UINT(fSiteMenuItem), MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(merged), text);
}

// Merged ids get an empty prompt. Server-range ids are decoded in the same order as
// DoServerMenuCommand, using the tables from the last rebuild. A server prompt fills %1 with the
// name and %2 with the root. Ids outside both give false.
bool TSiteCommands::GetPrompt(UINT id, CString& prompt) const {
    if (fMergedIds.count(id) != 0) {
        prompt.Empty();
        return true;
    }
    if (id < kServerMenuFirstCommand || id > kServerMenuLastCommand)
        return false;
    int index = int(id - kServerMenuFirstCommand);
    if (index == fFinalIndex)
        prompt = LoadText(kChooseSitePromptString);
    else if (fOverflow && index == fOverflowIndex)
        prompt = LoadText(kMoreItemString);
    else if (index >= 0 && index < fShownServers)
        prompt = FormatText(kServerPromptString, fServerNames[index], fServerRoots[index]);
    else if (fFirstRecentIndex >= 0 && index >= fFirstRecentIndex && index - fFirstRecentIndex < fRecentSites.GetSize())
        prompt = FormatText(kRecentSitePromptString, fRecentSites[index - fFirstRecentIndex]);
    else
        return false;
    return true;
}
