#pragma once
// The site component's change notices: files and folders it moved, renamed or merged on disk,
// links to find, and pages to bring up to date. The URLs change in place, so every handle
// follows; then the open page views replace what they show.

#include <vector>

class CURLDoc;
class TURL;
class TURLHandle;

// One page view of an open URL document (one with a root element, a command processor and a
// page frame), as the shell shows it.
class TOpenPageView {
public:
    virtual ~TOpenPageView() = default;
    // Whether the page's background image lies within the URL (never for an empty handle).
    virtual int HasBackgroundWithin(const TURLHandle& url) = 0;
    // Whether the page frame shows the page in browse mode.
    virtual int IsBrowseMode() = 0;
    virtual void ReturnToEditMode() = 0;
    // The root element replaces the URL with the mode: undoable, through the view's command
    // processor and document, or at once without either. Answers whether anything changed.
    virtual int ReplaceURL(const TURLHandle& url, int mode, int undoable) = 0;
    // Executes a new background-image action for the page's body through the view's command
    // processor.
    virtual void ResetBackgroundImage() = 0;
};

// What the notices need of the shell; it installs them at start-up.
struct TSiteNoticeServices {
    std::vector<TOpenPageView*> (*GetOpenPageViews)() = nullptr;
    std::vector<CURLDoc*> (*GetOpenDocumentsWithin)(TURL* url) = nullptr;
    void (*SetDocumentURL)(CURLDoc* document, TURL* url) = nullptr;
    // The find commander searches the current page for links to the URL, or for its anchor.
    void (*FindLinksTo)(TURL* url) = nullptr;
    void (*FindAnchor)(TURL* url) = nullptr;
};
void SetSiteNoticeServices(const TSiteNoticeServices& services);

// Runs the URL step of the code, then brings the page views up to date where the code asks
// for it. Answers the URL step's answer, or the code; 0 for a notice refused because it lacks
// the URL (or the name) its code needs.
int HandleSiteNotice(int code, TURL* url, TURL* other, const char* text);

// The notice as the editor component receives it: each non-empty text becomes the table's URL.
// A text that makes no URL leaves it null, so a code that needs it is refused.
int HandleSiteNoticeTexts(int code, const char* urlText, const char* otherText, const char* text);
