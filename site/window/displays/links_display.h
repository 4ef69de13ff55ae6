#pragma once
// What the list displays and the chooser ask of the links display of a details window, the pane
// that shows the links into and out of one URL.

#include "site/Kernel/url_handle.h"

class CWnd;
class MEditSupport;

class MLinksDisplay {
public:
    virtual ~MLinksDisplay() = default;
    virtual CWnd* GetDisplayWindow() = 0;
    virtual MEditSupport* GetEditSupport() = 0;
    // Shows the links of the URL; an empty handle shows nothing.
    virtual void ShowURL(const TURLHandle& url) = 0;
    // Shows again the URL last given, after the pane was hidden.
    virtual void ShowStoredURL() = 0;
    // The URL in the middle of the pane, and selecting it.
    virtual TURLHandle GetCentreURL() = 0;
    virtual void SelectCentre() = 0;
    // Redraws the selection for the window's active state.
    virtual void SetActive(int active) = 0;
};
