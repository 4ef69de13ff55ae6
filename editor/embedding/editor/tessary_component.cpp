/*
 * Implements the editor's "Tessary" component. Dispatch maps numbered commands onto the
 * preferences, onto the site key reached through the installed services, and onto the shell's
 * service callbacks; a command whose callback is not installed does nothing and answers 0.
 * Arguments arrive as intptr_t values that, depending on the command, are addresses of
 * caller-owned CStrings, CStringArrays, placements, menus or notices. The recent-site list lives
 * under the site key as a count plus numbered string values, and UpdateRecentSites rewrites it.
 * Module globals hold the single component, made and deleted by CreateEditorComponent and
 * DeleteEditorComponent, and the services copied in by SetEditorServices.
 */
#include "editor/embedding/editor/tessary_component.h"

#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

#include "editor/embedding/editor/editor_services.h"
#include "editor/foundation/drawing/dib_pal.h"
#include "editor/foundation/platform_services/browser.h"
#include "editor/foundation/platform_services/link_target.h"
#include "editor/foundation/services/preferences.h"
#include "editor/foundation/services/site_notice.h"
#include "editor/foundation/urls/file_spec.h"
#include "editor/foundation/urls/url.h"
#include "editor/foundation/urls/url_handle.h"
#include "editor/model/fonts/script_system.h"
#include "platform/mfc/cstring_array.h"

namespace {

// The single instance; constructing it registers it under the name "Tessary".
CTessaryComponent* gEditorComponent = nullptr;
// Held by value, so the caller's struct need not outlive SetEditorServices; a null member turns
// its command into a no-op.
TEditorServices gEditorServices;

constexpr const char* kRecentSitesName = "RecentSites";
constexpr const char* kLastPathName = "LastPath";
// The site settings of command 5 in the record's order.
constexpr const char* kSiteCheckNames[TSiteSettings::kCheckCount] = {
    "MissingLocalExternsAreErrors", "ConfirmMoveRename", "AlertBadImageMap",
    "AlertLockedFiles",             "AutoDetails",       "ServerEncounter"};
// 461 is the string resource of the default resources-folder name; 3 and 6 are commands sent to
// the "Vandrel" component.
enum { kResourcesFolderString = 461, kSiteWindowComponentResources = 3, kSiteFileNotice = 6 };

// When no OpenSiteKey is installed, every site-key access sees no key and falls back to its
// defaults.
std::unique_ptr<MSiteKey> OpenEditorSiteKey(bool create) {
    return gEditorServices.OpenSiteKey ? gEditorServices.OpenSiteKey(create ? 1 : 0) : nullptr;
}

// Value names of the list entries: index 3 gives "RecentSites3".
CString RecentSiteName(long index) {
    CString name;
    name.Format("%s%ld", kRecentSitesName, index);
    return name;
}

// "NumRecentSites", the DWORD that says how many numbered entries are valid.
CString CountName() { return CString("Num") + kRecentSitesName; }

// Precondition: the argument must be the address of a live CString owned by the caller.
CString& TextArgument(intptr_t argument) { return *reinterpret_cast<CString*>(argument); }

}  // namespace

TURL* URLOfComponentText(const char* text) {
    if (!text || !*text)
        return nullptr;
    // A long thrown while the URL is made becomes NULL; any other exception passes on to the
    // caller.
    try {
        return TURL::CreateURL(text, nullptr);
    } catch (long) {
        return nullptr;
    }
}

void SetEditorServices(const TEditorServices& services) { gEditorServices = services; }

const TEditorServices& GetEditorServices() { return gEditorServices; }

CTessaryComponent::CTessaryComponent() : CVorrelsComponent("Tessary") {}

int CTessaryComponent::GetRecentSiteCount() {
    std::unique_ptr<MSiteKey> key = OpenEditorSiteKey(false);
    DWORD count = 0;
    // A missing key or a missing count reads as an empty list.
    if (!key || !key->ReadDWord(CountName(), count))
        return 0;
    return static_cast<int>(count);
}

CString CTessaryComponent::GetRecentSite(int index) {
    CString site;
    std::unique_ptr<MSiteKey> key = OpenEditorSiteKey(false);
    // An index past the count finds no value and gives an empty text.
    if (key && !key->ReadString(RecentSiteName(index), site))
        site.Empty();
    return site;
}

// Rewrites the list in place. Entries equal to path are dropped, the rest are renumbered from 0,
// and when adding, path goes last, so the newest entry has the highest index. Example: ten entries
// site0..site9 plus an unlisted "new" gives first = 10 - 10 + 1 = 1; site0 is skipped,
// site1..site9 become 0..8, "new" becomes 9, and the count stays 10.
void CTessaryComponent::UpdateRecentSites(const char* folder, bool adding) {
    const CString path = folder ? folder : "";
    const int count = GetRecentSiteCount();
    int first = 0;
    // Only a full list receiving an unlisted newcomer needs trimming; a listed one just moves to
    // the end.
    if (adding && count >= kRecentSiteLimit) {
        bool listed = false;
        for (int i = 0; i < count && !listed; ++i)
            listed = GetRecentSite(i) == path;
        if (!listed)
            first = count - kRecentSiteLimit + 1;
    }
    // The key is opened with create only after the reads. When the root is missing, adding and
    // removing write nothing, not even LastPath.
    std::unique_ptr<MSiteKey> key = OpenEditorSiteKey(true);
    if (!key)
        return;
    if (adding)
        key->WriteString(kLastPathName, path);
    long written = 0;
    for (int i = first; i < count; ++i) {
        CString site;
        if (!key->ReadString(RecentSiteName(i), site))
            site.Empty();
        if (site == path)
            continue;
        key->WriteString(RecentSiteName(written++), site);
    }
    if (adding)
        key->WriteString(RecentSiteName(written++), path);
    // Entries numbered past the new count stay stored, but readers stop at the count and never see
    // them.
    key->WriteDWord(CountName(), static_cast<DWORD>(written));
}

void CTessaryComponent::AddRecentSite(const char* folder) { UpdateRecentSites(folder, true); }

void CTessaryComponent::RemoveRecentSite(const char* folder) { UpdateRecentSites(folder, false); }

void CTessaryComponent::GetLastSitePath(CString& out) {
    out.Empty();
    if (std::unique_ptr<MSiteKey> key = OpenEditorSiteKey(false); key && !key->ReadString(kLastPathName, out))
        out.Empty();
}

TSiteSettings* CTessaryComponent::GetSiteSettingsRecord() {
    // The caller owns the returned record and must delete it; fields with no stored value keep
    // their starting values.
    auto* record = new TSiteSettings;
    record->text.LoadString(kResourcesFolderString);
    record->value = 1;
    if (std::unique_ptr<MSiteKey> key = OpenEditorSiteKey(false)) {
        for (int i = 0; i < TSiteSettings::kCheckCount; ++i)
            if (DWORD value = 0; key->ReadDWord(kSiteCheckNames[i], value))
                record->checks[i] = static_cast<int>(value);
        if (CString name; key->ReadString("ResourcesFolderName", name))
            record->text = name;
        if (DWORD mode = 0; key->ReadDWord("DetailsMode", mode))
            record->value = static_cast<int>(mode);
    }
    return record;
}

void CTessaryComponent::GetNewPageDefaults(CString* out) {
    // Text, background, link, active link and visited link colours.
    constexpr int kColourSlots[5] = {0, 7, 1, 2, 3};
    // Each colour becomes lower-case hex in an 8-byte buffer; out must point at seven CStrings.
    for (int i = 0; i < 5; ++i) {
        TRGBColor colour;
        TPreferences::GetColor(colour, kColourSlots[i]);
        char hex[8];
        colour.FormatLowerHex(hex);
        out[i] = hex;
    }
    // Without a background image, out[5] keeps whatever the caller put there.
    if (TURL* background = TPreferences::GetBackgroundImage())
        out[5] = background->GetEscapedString(1);
    // A suffix preference of 1 gives ".html"; any other value gives ".htm".
    out[6] = TPreferences::GetFileSuffix() == 1 ? ".html" : ".htm";
}

// Asks the "Vandrel" component first, and a nonzero answer means a site is open with inOut filled
// in. Answers 1 only when this call created the folder; answers 0 when the folder already existed,
// was empty, or could not be made.
intptr_t CTessaryComponent::GetImageFolder(CString* inOut) {
    CString root;
    int32_t server = -1;
    if (CallComponent("Vandrel", kSiteWindowComponentResources, reinterpret_cast<intptr_t>(&root),
                      reinterpret_cast<intptr_t>(inOut), reinterpret_cast<intptr_t>(&server)) != 0) {
        // A site is open: its resources folder, made with its parents when missing.
        const std::string folder = static_cast<const char*>(*inOut);
        std::error_code failed;
        // The error_code overloads report failures instead of throwing.
        if (folder.empty() || std::filesystem::is_directory(folder, failed))
            return 0;
        return std::filesystem::create_directories(folder, failed) && !failed ? 1 : 0;
    }
    TFileSpec preferred;
    try {
        // With no site open, the preference's image folder is used, and its answer is passed back.
        const int made = TPreferences::GetImageFolder(preferred);
        *inOut = preferred.FullPath();
        return made;
    } catch (long) {
        // The preference's folder cannot be made: the caller gets its path and no folder.
        *inOut = preferred.FullPath();
        return 0;
    }
}

// The sender is ignored, so every caller gets the same answers; text arguments are read or filled
// in place.
intptr_t CTessaryComponent::Dispatch(const char*, int command, intptr_t a1, intptr_t a2, intptr_t a3) {
    const TEditorServices& services = gEditorServices;
    switch (command) {
    case 0: return static_cast<intptr_t>(TPreferences::GetLocalAliasCount());
    case 1: {
        CString& folder = TextArgument(a2);
        CString& url = TextArgument(a3);
        folder.Empty();
        url.Empty();
        // A negative a1 fails the first test, and comparing at 64 bits keeps a large a1 from
        // indexing the alias lists. Out of range, both texts stay empty.
        if (a1 >= 0 && static_cast<uint64_t>(a1) < TPreferences::GetLocalAliasCount()) {
            folder = TPreferences::GetLocalAliasPath(static_cast<int>(a1));
            url = TPreferences::GetLocalAliasURL(static_cast<int>(a1));
        }
        return 0;
    }
    case 2:
        if (services.RunPreferencesSheet)
            services.RunPreferencesSheet(TextArgument(a1));
        return 0;
    case 3:
        if (services.SearchWholeSite)
            services.SearchWholeSite();
        return 0;
    case 4:
        if (services.SpellWholeSite)
            services.SpellWholeSite();
        return 0;
    // Ownership of the new record passes to the caller.
    case 5: return reinterpret_cast<intptr_t>(GetSiteSettingsRecord());
    case 6: {
        const auto* notice = reinterpret_cast<const TSiteChangeNotice*>(a1);
        if (!notice)
            return 0;
        HandleSiteNoticeTexts(notice->code, notice->firstURL, notice->secondURL, notice->text);
        // The site core keeps a notice until it is taken: this one is.
        return 1;
    }
    case 7:
        // An empty or unparsable text opens nothing.
        if (TURL* link = URLOfComponentText(TextArgument(a1)))
            OpenLinkTarget(TURLHandle(link), "_blank", 0);
        return 0;
    case 8: return GetRecentSiteCount();
    case 9: TextArgument(a2) = GetRecentSite(static_cast<int>(a1)); return 0;
    case 10: AddRecentSite(TextArgument(a1)); return 0;
    case 11: return GetImageFolder(&TextArgument(a1));
    case 12:
        if (services.ShowDownloadStatistics)
            services.ShowDownloadStatistics(TextArgument(a1));
        return 0;
    // Answers 1 when another window may open. Example: 24 open windows answer 1 and 25 answer 0;
    // with no count service it always answers 1.
    case 13: return services.GetOpenWindowCount && services.GetOpenWindowCount() >= kWindowLimit ? 0 : 1;
    case 14:
    case 15:
        if (services.CountComponentWindow)
            services.CountComponentWindow(command == 14 ? 1 : 0);
        return 0;
    case 16:
        if (services.BuildSitesMenu)
            services.BuildSitesMenu(reinterpret_cast<CMenu*>(a1));
        return 0;
    case 17: {
        // The layer's string list is CStringArray.
        auto* paths = reinterpret_cast<CStringArray*>(a1);
        auto* names = reinterpret_cast<CStringArray*>(a2);
        // Both lists are cleared first so the caller's stale entries are dropped; the two stay
        // parallel by index.
        paths->RemoveAll();
        names->RemoveAll();
        for (int i = 0; i < TPreferences::GetSwitchToAppCount(); ++i) {
            CString path, name;
            TPreferences::GetSwitchToAppPath(path, i);
            TPreferences::GetSwitchToAppName(name, i);
            paths->Add(path);
            names->Add(name);
        }
        return 0;
    }
    case 18:
        if (TURL* page = URLOfComponentText(TextArgument(a1)))
            PreviewInBrowser(page, TextArgument(a2));
        return 0;
    case 19: RemoveRecentSite(TextArgument(a1)); return 0;
    case 20: return reinterpret_cast<intptr_t>(GetProgramPalette());
    case 21: GetLastSitePath(TextArgument(a1)); return 0;
    case 22: GetNewPageDefaults(reinterpret_cast<CString*>(a1)); return 0;
    case 23: return services.IsURLOpen && services.IsURLOpen(TextArgument(a1)) ? 1 : 0;
    case 24: return GetLanguageScript();
    case 25: return TPreferences::GetDefaultCharset(0);
    case 26: return TPreferences::GetCaseSensitive() ? 1 : 0;
    // Sends a fixed site notice with no URLs and an empty text.
    case 27: HandleSiteNotice('puac', nullptr, nullptr, ""); return 0;
    case 28: {
        auto* placement = reinterpret_cast<WINDOWPLACEMENT*>(a1);
        // A null placement or a missing service answers 0 without touching the placement.
        if (!services.AccessDetailsPlacement || !placement)
            return 0;
        return services.AccessDetailsPlacement(placement, a2 != 0 ? 1 : 0);
    }
    case 29: {
        auto* width = reinterpret_cast<int32_t*>(a1);
        // Loading starts from 166, so that value stands when nothing is stored; storing keeps the
        // caller's width.
        if (a2 == 0)
            *width = kDefaultAtlasWidth;
        if (services.AccessSiteAtlasWidth) {
            // The value is copied through an int because the service takes int* while the argument
            // points to an int32_t.
            int value = *width;
            services.AccessSiteAtlasWidth(&value, a2 != 0 ? 1 : 0);
            *width = value;
        }
        return 0;
    }
    case 30:
        if (services.UpdatePageMenus)
            services.UpdatePageMenus();
        return 0;
    default: return 0;
    }
}

void CreateEditorComponent() {
    // Repeated calls keep the first instance instead of registering a second "Tessary".
    if (!gEditorComponent)
        gEditorComponent = new CTessaryComponent;
}

void DeleteEditorComponent() {
    // Resetting to NULL lets a later CreateEditorComponent make a fresh instance.
    delete gEditorComponent;
    gEditorComponent = nullptr;
}

void NotifySiteOfFile(int32_t code, TURL* url) {
    // A null url sends an empty path; the site window gets the code as a1 and the path's address
    // as a2.
    CString path = url ? CString(url->GetAsFilename(1)) : CString();
    CallComponent("Vandrel", kSiteFileNotice, code, reinterpret_cast<intptr_t>(&path), 0);
}
