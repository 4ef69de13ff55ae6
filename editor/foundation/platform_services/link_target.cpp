/*
 * Opens a link's target according to its kind. Pages go to the content view that the link's target
 * name picks, images to the image editor, sounds to the player, other document kinds to the
 * desktop opener, and non-file URLs to the remote browser. The shell's window operations arrive as
 * function pointers in gServices, which SetLinkOpenerServices sets, and each pointer is checked
 * for null before it is called.
 */
#include "editor/foundation/platform_services/link_target.h"

#include <cstring>
#include <string>

#include "editor/foundation/platform_services/browser.h"
#include "editor/foundation/platform_services/std_filename.h"
#include "editor/foundation/services/alert.h"
#include "editor/foundation/services/preferences.h"
#include "editor/foundation/urls/file_kind.h"
#include "editor/foundation/urls/file_spec.h"
#include "editor/foundation/urls/path_name.h"
#include "editor/foundation/urls/url_handle.h"
#include "platform/win32/process.h"

namespace {

enum { kShellDidNotOpen = 618, kTargetMissing = 641, kNoRemoteBrowser = 649, kEmptyLink = 650 };
constexpr long kNoMapImage = 20005;

TLinkOpenerServices gServices;

CString& DocumentOpener() {
    static CString opener("xdg-open");
    return opener;
}

void Alert(unsigned id) { TAlert(id, 1, TAlert::kOKAlert, 1); }

// The link's target exists; else the alert was shown.
bool TargetPresent(TURL* url) {
    // An unknown status is refreshed from the file's modification date and read again; any status
    // other than OK after that stops the link.
    TURL::EStatus status = url->GetStatus(1);
    if (status == TURL::kStatusUnknown) {
        url->UpdateModDate();
        status = url->GetStatus(0);
        if (status != TURL::kStatusOK) {
            Alert(kTargetMissing);
            return false;
        }
    }
    const char* name = url->GetFilename();
    // A missing status stops the link only when the URL names a file; a URL with no file name
    // passes.
    if (status == TURL::kStatusMissing && name && *name) {
        Alert(kTargetMissing);
        return false;
    }
    return true;
}

// The image beside a server-side map file, as a link beside the map's.
TURLHandle MapImage(const TURLHandle& map, const std::string& path) {
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    // The extension is cut only when its period follows the last slash. "/maps/nav.map" tries
    // "/maps/nav.gif", then "/maps/nav.jpg" and so on, and the empty entry tries "/maps/nav"
    // itself; "/my.maps/nav" keeps its whole path as the stem.
    std::string stem =
        dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path;
    for (const char* extension : {".gif", ".jpg", ".jpeg", "", ".jfif", ".pict"}) {
        std::string candidate = stem + extension;
        if (PathExists(candidate.c_str())) {
            std::string name = candidate.substr(slash == std::string::npos ? 0 : slash + 1);
            return TURLHandle(TURLEscapes::EscapeFilename(name.c_str()), map.GetURL()->GetParent());
        }
    }
    throw kNoMapImage;
}

void OpenPage(const TURLHandle& link, const char* target, int newWindow) {
    // With no target name, or with "_self", the active page view shows the page; a frame name that
    // finds no frame falls back to that view too.
    CContentView* view = gServices.GetActivePageView ? gServices.GetActivePageView() : nullptr;
    TURLHandle shown = link;
    if (target && strcmp(target, "_blank") == 0) {
        view = gServices.OpenPageWindow ? gServices.OpenPageWindow(link, newWindow) : nullptr;
    } else {
        if (target && (strcmp(target, "_top") == 0 || strcmp(target, "_parent") == 0)) {
            view = view && gServices.GetTopView ? gServices.GetTopView(view) : view;
        } else if (target && *target && strcmp(target, "_self") != 0 && gServices.FindFrameByName) {
            if (CContentView* frame = gServices.FindFrameByName(target))
                view = frame;
        }
        // File links are shown under their standard file URL. When CreateStdFilename gives none,
        // as for a path that is too long, the link itself is shown.
        if (link.GetURL()->IsFile(1)) {
            TFileSpec file(link.GetAsFilename(1));
            if (char* text = CreateStdFilename(file, 1)) {
                shown = TURLHandle(text, nullptr);
                delete[] text;
            }
        }
        // A view that already shows the document is not navigated again, but its anchor is still
        // shown below.
        if (view && gServices.NavigateTo &&
            !(gServices.ShowsDocument && gServices.ShowsDocument(view, shown)))
            gServices.NavigateTo(view, shown);
    }
    if (view && gServices.ShowAnchor)
        gServices.ShowAnchor(view, shown);
}

// Only files of a document kind open in the desktop's application, and never one that would
// run as a program: a link must not be a way to start one.
bool IsDocumentKind(int type) { return type == 'pdf ' || type == 'text' || type == 'vdeo' || type == 'data'; }

void OpenDocument(int type, const std::string& path) {
    if (!IsDocumentKind(type) || IsExecutableFile(path.c_str())) {
        Alert(kShellDidNotOpen);
        return;
    }
    // The folder keeps its trailing slash. For a path with no slash, rfind answers npos and npos +
    // 1 wraps to 0, so the folder is empty and the opener starts with no working folder given.
    std::string folder = path.substr(0, path.rfind('/') + 1);
    CString opener = FindProgramPath(DocumentOpener());
    const char* argv[] = {DocumentOpener().GetString(), path.c_str(), nullptr};
    if (opener.IsEmpty() || !StartDetachedProcess(opener, argv, folder.empty() ? nullptr : folder.c_str()))
        Alert(kShellDidNotOpen);
}

}  // namespace

void SetLinkOpenerServices(const TLinkOpenerServices& services) { gServices = services; }

void SetDocumentOpener(const char* program) { DocumentOpener() = program; }

const CString& GetDocumentOpener() { return DocumentOpener(); }

void OpenLinkTarget(const TURLHandle& inLink, const char* target, int newWindow) {
    TURL* url = inLink.GetURL();
    if (!url || url == TURLHandle::kDeletedURL) {
        Alert(kEmptyLink);
        return;
    }
    // Non-file URLs go to the remote browser from the preferences, not to the default browser;
    // when none is set, alert 649 is shown.
    if (!url->IsFile(1)) {
        CString browser;
        TPreferences::GetRemoteBrowser(browser);
        if (browser.IsEmpty())
            Alert(kNoRemoteBrowser);
        else
            OpenURLInBrowser(url, browser);
        return;
    }
    if (!TargetPresent(url))
        return;

    // Working on a copy means that swapping in the map's image leaves the caller's handle
    // unchanged. A throw from MapImage passes out of this function.
    TURLHandle link = inLink;
    const char* name = url->GetAsFilename(1);
    std::string path = name ? name : "";
    if (link.GetType() == 'imap') {
        link = MapImage(link, path);
        name = link.GetAsFilename(1);
        path = name ? name : "";
    }
    if (link.GetType() == kUnknownKind)
        link.GetURL()->SetTypeFromFile(1);

    switch (link.GetType()) {
    case 'anch':
    case 'html': OpenPage(link, target, newWindow); break;
    case 'img ':
        if (gServices.OpenImageFileInEditor)
            gServices.OpenImageFileInEditor(path.c_str());
        break;
    case 'snd ': {
        int creator;
        if (GetFileType(path.c_str(), &creator, 0) == 'snd ')
            link.GetURL()->SetMediaFormat(creator);
        if (gServices.PlaySound)
            gServices.PlaySound(link);
        break;
    }
    default: OpenDocument(link.GetType(), path); break;
    }
}
