/*
 * Fills a TEditorServices table with callbacks into the shell and hands it to SetEditorServices.
 * The site key opens a registry section through TRegistrySiteKey. Window counts and open-document
 * checks go to CTheApp and the URL document list, and the site window's placement and atlas width
 * go to the stored settings.
 */
#include "editor/shell/app/editor_component_services.h"

#include "editor/embedding/editor/editor_services.h"
#include "editor/embedding/editor/tessary_component.h"
#include "editor/foundation/urls/url.h"
#include "editor/foundation/urls/url_handle.h"
#include "editor/shell/app/the_app.h"
#include "editor/shell/documents/url_documents.h"
#include "editor/shell/prefs/registry.h"
#include "editor/shell/prefs/stored_settings.h"

namespace {

constexpr const char* kSiteSection = "Vandrel";

// The site key as a section of the editor's registry root.
class TRegistrySiteKey : public MSiteKey {
public:
    // Fails when the registry is not connected. Otherwise create picks between making the section
    // and opening an existing one.
    BOOL Open(bool create) {
        return fRegistry.IsConnected() && (create ? fRegistry.CreateSection(kSiteSection) : fRegistry.OpenSection(kSiteSection));
    }
    BOOL ReadDWord(const char* name, DWORD& out) override {
        // out is written only on success, so a missing value leaves the caller's default in place.
        DWORD value = 0;
        if (!fRegistry.ReadDWord(name, value))
            return FALSE;
        out = value;
        return TRUE;
    }
    BOOL ReadString(const char* name, CString& out) override {
        CString value;
        if (!fRegistry.ReadString(name, value))
            return FALSE;
        out = value;
        return TRUE;
    }
    void WriteDWord(const char* name, DWORD value) override { fRegistry.WriteDWord(name, value); }
    void WriteString(const char* name, const char* text) override { fRegistry.WriteString(name, text); }

private:
    CRegistry fRegistry;
};

// Answers null when the section can neither be opened nor made; the key is handed out as its
// MSiteKey base.
std::unique_ptr<MSiteKey> OpenSiteKey(int create) {
    auto key = std::make_unique<TRegistrySiteKey>();
    if (!key->Open(create != 0))
        return nullptr;
    return key;
}

}  // namespace

void InstallEditorComponentServices() {
    TEditorServices services;
    services.OpenSiteKey = OpenSiteKey;
    services.GetOpenWindowCount = [] { return CTheApp::GetOpenWindowCount(); };
    // A nonzero opened counts a component window up; zero counts one down.
    services.CountComponentWindow = [](int opened) {
        if (opened)
            CTheApp::IncrementComponentWindowCount();
        else
            CTheApp::DecrementComponentWindowCount();
    };
    services.IsURLOpen = [](const char* url) {
        TURL* page = URLOfComponentText(url);
        // 0 when the text names no URL or no document has that URL open.
        return page && FindURLDoc(TURLHandle(page)) ? 1 : 0;
    };
    services.AccessDetailsPlacement = [](WINDOWPLACEMENT* placement, int store) {
        // Storing passes the placement first. Reading clears it and passes it as the second
        // argument instead.
        if (store)
            return AccessSiteDetailsPlacement(placement);
        *placement = WINDOWPLACEMENT{};
        return AccessSiteDetailsPlacement(nullptr, placement);
    };
    // The width goes by reference, and the store flag is passed on unchanged.
    services.AccessSiteAtlasWidth = [](int* width, int store) { AccessSiteAtlasWidth(*width, store); };
    SetEditorServices(services);
}
