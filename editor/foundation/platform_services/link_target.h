#pragma once
// Following a link: pages open in the window the link's target names, images in the image
// editor, sounds play, documents open in the desktop's application for them, and URLs that are
// not local files go to the remote browser. A link never runs a program.

#include "platform/win32/cstring.h"

class CContentView;
class TURLHandle;

// What the link opener needs of the shell's windows; the shell installs it at start-up.
// Missing operations find no window and open nothing.
struct TLinkOpenerServices {
    // The content view of the active page window, or null.
    CContentView* (*GetActivePageView)() = nullptr;
    // The page in a window of its own: the open document of the URL activated in its page
    // window when that window may take it, else the page opened in a new one; answers the
    // window's content view, or null.
    CContentView* (*OpenPageWindow)(const TURLHandle& link, int newWindow) = nullptr;
    // The view of the window that contains the view.
    CContentView* (*GetTopView)(CContentView* view) = nullptr;
    // The content view of the frame of that name in the active frame set, or null.
    CContentView* (*FindFrameByName)(const char* name) = nullptr;
    // Whether the view shows the document of the link (anchors count as their documents).
    int (*ShowsDocument)(CContentView* view, const TURLHandle& link) = nullptr;
    void (*NavigateTo)(CContentView* view, const TURLHandle& link) = nullptr;
    // The view's page manager shows the link's anchor.
    void (*ShowAnchor)(CContentView* view, const TURLHandle& link) = nullptr;
    void (*OpenImageFileInEditor)(const char* path) = nullptr;
    // A sound document made for the URL plays it.
    void (*PlaySound)(const TURLHandle& link) = nullptr;
};
void SetLinkOpenerServices(const TLinkOpenerServices& services);

// The program that opens documents in the desktop's application for their type, started with
// the file's path; "xdg-open" until set.
void SetDocumentOpener(const char* program);
const CString& GetDocumentOpener();

// Throws long 20005 when no image lies beside a server-side image-map link.
void OpenLinkTarget(const TURLHandle& link, const char* target, int newWindow);
