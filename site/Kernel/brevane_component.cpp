/*
 * Keeps the editor's settings for the site core in file-level state: the constructor asks
 * "Tessary" for the script once, and IsCaseSensitive asks for case sensitivity on first use, after
 * which command 0 may overwrite it. BrevaneAttach makes the component and installs the link
 * collectors; BrevaneDetach frees the site core's tables and deletes the component.
 */
#include "site/Kernel/brevane_component.h"

#include "site/Kernel/links/html_url_collector.h"
#include "site/Kernel/pdf/document_library.h"

#include "editor/foundation/objects/token.h"
#include "editor/foundation/urls/url_scheme.h"
#include "site/Kernel/tree/url_collector.h"
#include "site/Kernel/url.h"
#include "site/Kernel/url_handle.h"

inline namespace brevane {

namespace {

int gScript = 0;
int gCaseSensitive = 0;
bool gCaseKnown = false;
CBrevaneComponent* gComponent = nullptr;

}  // namespace

CBrevaneComponent::CBrevaneComponent() : CVorrelsComponent("Brevane") {
    gScript = static_cast<int>(CallComponent("Tessary", kTessaryScript));
}

intptr_t CBrevaneComponent::Dispatch(const char*, int command, intptr_t a1, intptr_t, intptr_t) {
    if (command == 0) {
        // A value given before the first question is replaced by the editor's answer there.
        if (gCaseKnown)
            gCaseSensitive = a1 != 0;
    }
    return 0;
}

int CBrevaneComponent::GetScript() { return gScript; }

int CBrevaneComponent::EncodingModeOfScript(int script) {
    switch (script) {
    case 1: return 4;
    case 3: return 7;
    case 2: return 8;
    case 25: return 10;
    default: return 1;
    }
}

int CBrevaneComponent::IsCaseSensitive() {
    if (!gCaseKnown) {
        gCaseSensitive = CallComponent("Tessary", kTessaryCaseSensitive) != 0;
        gCaseKnown = true;
    }
    return gCaseSensitive;
}

void BrevaneAttach() {
    // Clearing the flag makes the next IsCaseSensitive ask the editor again, after any reload.
    gCaseKnown = false;
    // A second attach without a detach keeps the existing component.
    if (!gComponent)
        gComponent = new CBrevaneComponent;
    InstallLinkCollectors();
}

void BrevaneDetach() {
    UnloadDocumentLibrary();
    TURLHandle::NukeTable();
    TURL::Done();
    FreeServiceNames();
    DeleteURLCollectors();
    TToken::DeleteAll();
    // Deleting a null pointer does nothing, so a detach without an attach is harmless here.
    delete gComponent;
    gComponent = nullptr;
}

}  // namespace brevane
