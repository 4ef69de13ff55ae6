/*
 * Decides whether files on a network server may be examined, asking about each upper-cased server
 * name at most once per run. CheckServerEncounter resolves a URL to a path and its server, and
 * CheckServerName looks the name up in the refused list, then the accepted list, and only then
 * reads the site settings and calls the question function. Every answer is added to one of the two
 * lists, so later calls are answered from them. AcceptSiteServer adds a site's server to the
 * accepted list without asking.
 */
#include "editor/foundation/services/server_encounter.h"

#include <memory>

#include "editor/foundation/services/component_call.h"
#include "editor/foundation/services/site_settings.h"
#include "editor/foundation/urls/url.h"
#include "editor/foundation/urls/url_status.h"
#include "platform/mfc/server_encounter_dialog.h"
#include "platform/win32/path_form.h"

CStringArray gAcceptedServers;
CStringArray gRefusedServers;

namespace {

int AskWithDialog(const char* path, const char* server) {
    CServerEncounterDialog dialog(path, server);
    return dialog.DoModal();
}

// SetServerQuestion replaces this function, and a null question restores the dialog.
TServerQuestion gQuestion = AskWithDialog;

bool Holds(const CStringArray& list, const CString& name) {
    for (int i = 0; i < list.GetSize(); ++i)
        if (list[i] == name)
            return true;
    return false;
}

}  // namespace

TSiteSettings* GetSiteSettings() {
    return reinterpret_cast<TSiteSettings*>(CallComponent("Tessary", kGetSiteSettingsCommand));
}

void SetServerQuestion(TServerQuestion question) { gQuestion = question ? question : AskWithDialog; }

int CheckServerName(const char* path, const char* server) {
    CString name(server);
    // Upper-casing first lets differently cased spellings of one server share a single stored
    // answer.
    name.MakeUpper();
    if (Holds(gRefusedServers, name))
        return 1;
    if (Holds(gAcceptedServers, name))
        return 0;
    std::unique_ptr<TSiteSettings> settings(GetSiteSettings());
    // Without a settings record the setting has its default: ask.
    bool ask = !settings || settings->checks[TSiteSettings::kServerEncounter];
    // With the setting off, the server is accepted without asking, and it is still recorded, so
    // later calls skip the settings lookup.
    if (ask && gQuestion(path, name) != IDOK) {
        gRefusedServers.Add(name);
        return 1;
    }
    gAcceptedServers.Add(name);
    return 0;
}

int CheckServerEncounter(TURL* url) {
    CString path = GetResolvedFilename(url);
    CString server = GetNetworkServerName(path);
    if (server.IsEmpty())
        return 0;
    return CheckServerName(path, server);
}

void AcceptSiteServer(TURL* url) {
    TURL* top = url;
    // Climbs to the topmost folder, so the server is taken from the site's root rather than from
    // the given URL.
    while (TURL* folder = GetParentFolder(top))
        top = folder;
    CString server = GetNetworkServerName(GetResolvedFilename(top));
    if (server.IsEmpty())
        return;
    server.MakeUpper();
    if (!Holds(gAcceptedServers, server))
        gAcceptedServers.Add(server);
}
