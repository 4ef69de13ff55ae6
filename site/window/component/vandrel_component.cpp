/*
 * Implements the site window component, whose commands arrive through Dispatch as numbers with
 * intptr_t arguments. Those arguments are often pointers to caller-owned CString or int outputs,
 * and each is skipped when null. One component is kept in gComponent: CreateVandrelComponent makes
 * it and DeleteVandrelComponent frees it. Its constructor reads the script code and makes the
 * shared URL verifier, and its destructor frees that verifier. The page list persists in gPageList
 * across calls, so the reference command 0 returns stays valid until the next listing or the
 * delete.
 */
#include "site/window/component/vandrel_component.h"

#include <cstring>
#include <string>

#include "editor/foundation/services/site_settings.h"
#include "editor/model/fonts/script_system.h"
#include "site/Kernel/site_url.h"
#include "site/window/commands/gather.h"
#include "site/window/commands/new_page_writer.h"
#include "site/window/commands/site_commands.h"
#include "site/window/component/site_session.h"
#include "site/window/component/site_view.h"
#include "site/window/commands/url_verifier.h"

namespace {
CVandrelComponent* gComponent = nullptr;
// Set in the constructor from the Tessary component's answer and read by GetScriptCode; it stays 0
// until a component is made.
int gScriptCode = 0;
TURLTextList* gPageList = nullptr;
// Made with the component while there is no site dock to make it.
CURLVerifier* gVerifier = nullptr;

enum { kEditorScript = 24, kEditorResourcesName = 5 };

// Walks the URL tree depth-first and inserts each qualifying page's text after every entry that is
// equal or less under strcmp. This keeps the list ascending, with equal texts in the order they
// were visited. Frame-set pages are skipped unless withFrameSets is nonzero.
void CollectPages(TURL* url, int withFrameSets, TURLTextList& list) {
    if (url->GetType() == 'html' && url->IsStatusOK(1) &&
        (withFrameSets || url->GetMediaFormat() != 'hfst')) {
        CString text(url->GetAsString(1));
        auto at = list.begin();
        while (at != list.end() && std::strcmp(at->GetString(), text.GetString()) <= 0)
            ++at;
        list.insert(at, text);
    }
    for (unsigned long i = 0; i < url->GetNumberOfKids(); ++i)
        CollectPages(url->GetKid(i), withFrameSets, list);
}

// The file notice names the file by its path (the editor's) or by its URL text.
std::string NoticeURLText(const char* text) {
    if (!text)
        return {};
    // A leading '/' marks a path, which is turned into file URL text; any other text is used as it
    // stands.
    return text[0] == '/' ? FileURLText(text, false) : std::string(text);
}
}  // namespace

CVandrelComponent* GetVandrelComponent() { return gComponent; }
void CreateVandrelComponent() {
    if (!gComponent)
        gComponent = new CVandrelComponent;
}
// Also frees the page list, so any reference CollectPageList returned earlier dangles after this.
void DeleteVandrelComponent() {
    delete gComponent;
    gComponent = nullptr;
    delete gPageList;
    gPageList = nullptr;
}
int GetScriptCode() { return gScriptCode; }

CVandrelComponent::CVandrelComponent() : CVorrelsComponent("Vandrel") {
    // Kept for the sort orders, which choose locale collation or case-insensitive comparison from
    // it.
    gScriptCode = static_cast<int>(Call("Tessary", kEditorScript));
    if (!gVerifier)
        gVerifier = new CURLVerifier;
}

CVandrelComponent::~CVandrelComponent() {
    delete gVerifier;
    gVerifier = nullptr;
}

void CVandrelComponent::OnHostClosing() {}

const TURLTextList& CollectPageList(int withFrameSets, int wholeSite) {
    if (!gPageList)
        gPageList = new TURLTextList;
    // Cleared on every call, so a reference returned earlier now sees the new contents.
    gPageList->clear();
    // Without site displays no display holds the edit focus, so only the whole site is listed.
    if (wholeSite && IsSiteOpen())
        CollectPages(SiteRootURL(), withFrameSets, *gPageList);
    return *gPageList;
}

intptr_t CVandrelComponent::Dispatch(const char*, int command, intptr_t a1, intptr_t a2, intptr_t a3) {
    switch (command) {
    case 0: return reinterpret_cast<intptr_t>(&CollectPageList(static_cast<int>(a1), static_cast<int>(a2)));
    case 1:
        if (a1 && a2)
            OpenSiteFolder(*reinterpret_cast<CString*>(a1), *reinterpret_cast<CString*>(a2),
                           static_cast<int>(a3));
        return 0;
    case 3: {
        // The upload server is written even when no site is open; in that case the other outputs
        // are left untouched and 0 is returned.
        if (a3)
            *reinterpret_cast<int*>(a3) = GetUploadServer();
        if (!IsSiteOpen())
            return 0;
        if (a1)
            *reinterpret_cast<CString*>(a1) = SiteRootURL()->GetAsString(1);
        if (a2) {
            CString folder(SiteRootURL()->GetAsFilename(1));
            // The settings text is appended to the root's file name. The settings object is owned
            // here and deleted after use.
            if (TSiteSettings* settings = GetSiteSettings()) {
                folder += settings->text;
                delete settings;
            }
            *reinterpret_cast<CString*>(a2) = folder;
        }
        return 1;
    }
    case 4: VerifyExternalURLs(); return 0;
    case 5: CloseSite(); return 0;
    case 6: {
        std::string text = NoticeURLText(reinterpret_cast<const char*>(a2));
        if (text.empty())
            return 0;
        TURLHandle url(text.c_str(), nullptr);
        // a1 is matched against three four-character codes; any other code does nothing.
        if (static_cast<int32_t>(a1) == 'fpRF') {
            TZQArray<TURLHandle> urls;
            urls.Append(url);
            AfterDelete(urls, 0);
        } else if (static_cast<int32_t>(a1) == 'fpSF') {
            if (url.GetURL()->IsFile(0))
                ReloadPageLinks(url);
        } else if (static_cast<int32_t>(a1) == 'laUP') {
            SitePrefsChanged();
        }
        return 0;
    }
    case 9: GatherAll(); return 0;
    case 10: {
        int gatherable = 0, external = 0;
        // No site tree display recounts while the component runs without windows.
        if (IsSiteOpen()) {
            RecountOutsideURLs();
            GetOutsideCounts(gatherable, external);
        }
        // Both counts stay 0 when no site is open.
        if (a1)
            *reinterpret_cast<int*>(a1) = gatherable;
        if (a2)
            *reinterpret_cast<int*>(a2) = external;
        return 0;
    }
    case 7: SitePrefsChanged(); return 0;
    case 11: SetUploadSite(static_cast<int>(a1)); return 0;
    case 14:
        if (a1) {
            NewPageWriter writer(*reinterpret_cast<CString*>(a1), TNewPageDefaults::FromEditor());
            writer.Write();
        }
        return 0;
    case 25: TellSiteViews([](MSiteView* view) { view->RefreshView(); }); return 0;
    case 26: ReloadSite(); return 0;
    default:
        // The window commands (the dock, details windows, menus) answer 0 while the component
        // runs without windows.
        return 0;
    }
}
