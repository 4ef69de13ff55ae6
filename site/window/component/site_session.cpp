/*
 * Holds the one open site in file-scope state: the root handle, upload server, label, a cached
 * setting and the verification request id. Opening goes through CheckSiteFolder, then LoadSite,
 * which first drops any earlier site and loads every page's links under a progress display. It
 * then reapplies the editor's local aliases, rereads settings and asks each view to accept the
 * site. Any failure there gives the site up, leaving an empty root handle and no server.
 */
#include "site/window/component/site_session.h"

#include <sys/stat.h>

#include <filesystem>
#include <memory>

#include "editor/foundation/services/alert.h"
#include "editor/foundation/services/component_call.h"
#include "editor/foundation/services/site_settings.h"
#include "site/Kernel/progress.h"
#include "site/Kernel/site_settings.h"
#include "site/Kernel/site_url.h"
#include "site/Kernel/url_table.h"
#include "site/window/commands/site_commands.h"
#include "site/window/component/site_view.h"
#include "site/window/component/upload_component.h"

const char kMissingLinksFolder[] = "/__Missing Links__/";
const char kExternalFolder[] = "/__External URL__/";
const char kLocalFolder[] = "/__Local URL__/";

namespace {
enum {
    kFolderGoneString = 7,
    kNoFolderString = 455,
    kLockedFilesString = 458,
    kLoadingString = 464,
    kAskServerString = 474
};
enum {
    kEditorLocalAliasCount = 0,
    kEditorLocalAlias = 1,
    kEditorSiteSettings = 5,
    kEditorRememberSite = 10,
    kEditorForgetSite = 19
};

// An empty handle rather than null while no site is open; it is null only inside DropSite until a
// caller assigns a new handle, which is why IsSiteOpen tests both.
TURLHandle* gRoot = new TURLHandle;
int gServer = TUploader::kNoServer;
CString gLabel;
int gMissingLocalsAreErrors = 0;
int gRequestId = 0;

// Sets the cache of file status for its life.
class TSafeCache {
public:
    // Turning the cache off in the destructor covers the early returns of LoadSite as well.
    TSafeCache() { TURL::SetUseCache(1); }
    virtual ~TSafeCache() { TURL::SetUseCache(0); }
};

CString LoadText(unsigned id) {
    CString text;
    text.LoadString(id);
    return text;
}

void Alert(const char* text, int kind) { TAlert alert(text, 0, kind, 0); }

void UpdateTree(TURL* url) {
    url->UpdateModDate();
    for (unsigned long i = 0; i < url->GetNumberOfKids(); ++i)
        UpdateTree(url->GetKid(i));
}

// Clears every alias set directly on a URL and refreshes its subtree's dates, then sets each
// folder and remote pair the editor lists; a pair with either side empty is skipped.
void ApplyLocalAliases() {
    if (TURLTable* table = TURL::GetURLTable()) {
        unsigned long cursor = 0;
        while (auto* url = static_cast<TURL*>(table->GetNextRecord(cursor)))
            if (url->GetThisLocalAlias()) {
                url->SetLocalAlias(nullptr);
                UpdateTree(url);
            }
    }
    long count = static_cast<long>(CallEditor(kEditorLocalAliasCount));
    for (long i = 0; i < count; ++i) {
        CString folder, text;
        CallEditor(kEditorLocalAlias, i, reinterpret_cast<intptr_t>(&folder),
                   reinterpret_cast<intptr_t>(&text));
        if (folder.IsEmpty() || text.IsEmpty())
            continue;
        // The folder becomes an absolute, normalized file URL ending in '/', and the remote text
        // gets a '/' if it lacks one.
        std::string alias =
            FileURLText(std::filesystem::absolute(folder.GetString()).lexically_normal(), true);
        std::string remote = text.GetString();
        if (remote.back() != '/')
            remote += '/';
        TSiteURL* url = TSiteURL::CreateURL(remote.c_str(), nullptr);
        url->SetLocalAlias(alias.c_str());
        if (TURL* set = url->GetThisLocalAlias())
            set->UpdateModDate();
        UpdateTree(url);
    }
}

void ReadSettings() {
    gMissingLocalsAreErrors = SSiteSettings::GetBooleanSetting(SSiteSettings::kMissingLocalExternsAreErrors);
}

void GiveUpSite() {
    DropSite();
    gRoot = new TURLHandle;
    gServer = TUploader::kNoServer;
}

// The folder without its trailing separators ("/" stays).
std::string Unslashed(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}
}  // namespace

intptr_t CallEditor(int command, intptr_t a1, intptr_t a2, intptr_t a3) {
    return CallComponent("Tessary", command, a1, a2, a3);
}

// Copies the resource character by character; at each "^0" it inserts the text (nothing when null)
// and skips the '0', so "Open ^0?" with "x" gives "Open x?"; a lone '^' is copied.
CString FormatString(unsigned id, const char* text) {
    std::string format = LoadText(id).GetString(), out;
    for (size_t i = 0; i < format.size(); ++i)
        if (format.compare(i, 2, "^0") == 0) {
            out += text ? text : "";
            ++i;
        } else {
            out += format[i];
        }
    return CString(out.c_str(), static_cast<int>(out.size()));
}

std::string FileURLText(const std::string& path, bool folder) {
    std::string text = std::string("file://") + TURL::EscapeSeparatedFilename(path.c_str(), '/');
    if (folder && text.back() != '/')
        text += '/';
    return text;
}

TSiteURL* MakeSiteURL(const char* text) {
    TSiteURL* url = TSiteURL::CreateURL(text, nullptr);
    url->UpdateModDate();
    return url;
}

TURLHandle& SiteRoot() { return *gRoot; }
TSiteURL* SiteRootURL() { return gRoot ? static_cast<TSiteURL*>(gRoot->GetURL()) : nullptr; }
int GetUploadServer() { return gServer; }
const CString& GetSiteLabel() { return gLabel; }
bool IsSiteOpen() { return gRoot && gRoot->GetURL(); }
bool MissingLocalsAreErrors() { return gMissingLocalsAreErrors != 0; }
int& VerifierRequestId() { return gRequestId; }

bool IsURLNamed(TURL* url, const char* pseudoFolder) {
    return url && url == TURL::GetURL(pseudoFolder, nullptr);
}

// The order of checks decides overlaps: the missing-links folder first, then anything within the
// root by its status, then the local and external pseudo-folders, then 'file' URLs, where missing
// ones count as missing links only when the setting says so; null is a missing link.
int GetDisplayKind(TURL* url) {
    if (!url)
        return kMissingLink;
    if (IsURLNamed(url, kMissingLinksFolder))
        return kMissingLink;
    TURL* root = SiteRootURL();
    if (root && url->IsWithin(root))
        return url->IsStatusOK(0) ? kInSite : kMissingLink;
    if (IsURLNamed(url, kLocalFolder))
        return kOutsideFile;
    if (IsURLNamed(url, kExternalFolder))
        return kExternal;
    if (url->GetService(0) == 'file')
        return gMissingLocalsAreErrors && !url->IsStatusOK(0) ? kMissingLink : kOutsideFile;
    return kExternal;
}

int GetDisplayKind(const TURLHandle& url) { return GetDisplayKind(url.GetURL()); }

bool CheckSiteFolderGone() {
    if (!IsSiteOpen())
        return false;
    struct stat info;
    if (stat(SiteRootURL()->GetAsFilename(1), &info) == 0)
        return false;
    Alert(LoadText(kFolderGoneString), TAlert::kOKAlert);
    return true;
}

bool CheckSiteFolder(const CString& folder, const CString& label, int server, CString& rootText,
                     CString& outLabel, int& outServer) {
    // Stat runs on "folder/.": "site" and "site/" both become "site/.", and the message names the
    // probe minus those two characters.
    std::string probe = folder.GetString();
    if (!probe.ends_with("/."))
        probe += probe.ends_with("/") ? "." : "/.";
    struct stat info;
    if (stat(probe.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        CString message = FormatString(
            kNoFolderString, probe.size() > 2 ? probe.substr(0, probe.size() - 2).c_str() : probe.c_str());
        // Without a server to fall back on, the editor is told to forget the folder.
        if (server == TUploader::kNoServer || !TUploader::IsPresent()) {
            Alert(message, TAlert::kOKAlert);
            CString forget(folder);
            CallEditor(kEditorForgetSite, reinterpret_cast<intptr_t>(&forget));
            return false;
        }
        message += "\n\n";
        message += LoadText(kAskServerString);
        TAlert ask(message, 0, TAlert::kYesNoAlert, 0);
        // If the user edits the server entry and its folder or name then differ, the site is
        // opened from the new entry; this call still answers false.
        if (ask.GetAnswer() == TAlert::kYes) {
            TUploader::EditEntry(server);
            CString name, newFolder;
            if (TUploader::ReadEntry(server, name, newFolder) &&
                (newFolder.Compare(folder) != 0 || name.Compare(label) != 0))
                OpenSiteFolder(newFolder, name, server);
        }
        return false;
    }
    // The root text is the absolute, normalized folder without trailing separators, as a file URL
    // ending in '/'.
    std::string full = std::filesystem::absolute(probe.substr(0, probe.size() - 2)).lexically_normal();
    rootText = FileURLText(Unslashed(full), true).c_str();
    outLabel = label;
    outServer = server;
    // With no server given, a server whose root matches this folder is adopted, together with its
    // name as the label.
    if (server == TUploader::kNoServer) {
        int found = TUploader::ServerOfRoot(TSiteURL::CreateURL(rootText, nullptr)->GetAsString(1));
        CString name, entryFolder;
        if (found != TUploader::kNoServer && TUploader::ReadEntry(found, name, entryFolder)) {
            outServer = found;
            outLabel = name;
        }
    }
    return true;
}

bool OpenSiteFolder(const CString& folder, const CString& label, int server) {
    CString rootText, outLabel;
    int outServer = server;
    if (!CheckSiteFolder(folder, label, server, rootText, outLabel, outServer))
        return false;
    LoadSite(rootText, outLabel, outServer);
    // Only a site without an upload server is remembered by the editor, under its folder without
    // trailing separators.
    if (outServer == TUploader::kNoServer) {
        CString remembered(Unslashed(folder.GetString()).c_str());
        CallEditor(kEditorRememberSite, reinterpret_cast<intptr_t>(&remembered));
    }
    return true;
}

void LoadSite(const CString& rootText, const CString& label, int server) {
    TSafeCache cache;
    DropSite();
    TSiteURL* root = TSiteURL::CreateURL(rootText, nullptr);
    gRoot = new TURLHandle(root);
    // With a server and an empty label the previous label stays, since DropSite leaves it.
    if (!label.IsEmpty() || server == TUploader::kNoServer)
        gLabel = label;
    gServer = server;
    TURL::SetRootOK(root);
    long count = 0;
    int locked = 0;
    try {
        TCompoundProgressIndicator progress(LoadText(kLoadingString), 1, 2, nullptr, 60);
        root->UpdateModDate();
        progress.BeginTask(static_cast<long>(root->CountHTMLFiles()) + 1);
        root->LoadLinksByDirectory(count, locked, &progress, 0);
        progress.EndTask();
        progress.Advance(nullptr);
    } catch (...) {
        GiveUpSite();
        return;
    }
    TURL::SetUseCache(0);
    ApplyLocalAliases();
    ReadSettings();
    // Views are asked in registration order; the first that answers 0 stops the walk and the site
    // is given up.
    for (size_t i = 0; i < SiteViews().size(); ++i)
        if (!SiteViews()[i]->SiteLoaded()) {
            GiveUpSite();
            return;
        }
    if (locked && SSiteSettings::GetBooleanSetting(SSiteSettings::kAlertLockedFiles))
        Alert(LoadText(kLockedFilesString), TAlert::kOKAlert);
}

void DropSite() {
    // The id is raised first so that any verification answer still under way for this site is
    // dropped; the clipboard is emptied before the root and URL tables go.
    ++gRequestId;
    TUploader::SiteClosed();
    ForgetClipboard();
    delete gRoot;
    gRoot = nullptr;
    TURLHandle::NukeTable();
    TURL::ResetURLTable();
}

void CloseSite() {
    DropSite();
    gRoot = new TURLHandle;
    gServer = TUploader::kNoServer;
}

bool ReloadSite() {
    if (!IsSiteOpen())
        return false;
    // The root's file name loses its last character before being checked again with the current
    // label and server.
    std::string folder = SiteRootURL()->GetAsFilename(1);
    if (!folder.empty())
        folder.pop_back();
    CString rootText, label;
    int server = gServer;
    if (!CheckSiteFolder(folder.c_str(), gLabel, gServer, rootText, label, server))
        return false;
    LoadSite(rootText, label, server);
    return true;
}

// Ignored with no site open, no server, or an entry that can't be read.
void SetUploadSite(int server) {
    if (!IsSiteOpen() || server == TUploader::kNoServer)
        return;
    CString name, folder;
    if (!TUploader::ReadEntry(server, name, folder))
        return;
    gServer = server;
    gLabel = name;
}

void SitePrefsChanged() {
    // Settings are read before the aliases are reapplied, and views are told last.
    ReadSettings();
    ApplyLocalAliases();
    TellSiteViews([](MSiteView* view) { view->SettingsChanged(); });
}

void ReloadPageLinks(const TURLHandle& page) {
    auto* url = static_cast<TSiteURL*>(page.GetURL());
    if (!url)
        return;
    // The page's links are dropped and loaded again without a progress display, then the page and
    // each site ancestor get fresh modification dates.
    url->UnloadURL();
    long count = 0;
    int locked = 0;
    url->LoadLinksByDirectory(count, locked, nullptr, 0);
    for (TSiteURL* at = url; at; at = at->GetSiteParent())
        at->UpdateModDate();
    // Views hear of it only when the page lies within the open site.
    if (IsSiteOpen() && url->IsWithin(SiteRootURL()))
        TellSiteViews([&](MSiteView* view) { view->URLReloaded(page); });
}

// A linear scan of the URL table comparing escaped texts exactly; no table or null text answers
// false.
bool FindURLByEscapedText(const char* text) {
    TURLTable* table = TURL::GetURLTable();
    if (!table || !text)
        return false;
    unsigned long cursor = 0;
    while (auto* url = static_cast<TURL*>(table->GetNextRecord(cursor)))
        if (std::string(url->GetEscapedString(1)) == text)
            return true;
    return false;
}
