#pragma once
// What the editor component asks of the application shell, which installs the services at
// start-up. A service the shell has not installed is a command that does nothing and answers 0.

#include <cstdint>
#include <memory>

#include "platform/win32/cstring.h"
#include "platform/win32/types.h"
#include "platform/win32/window_types.h"

class CMenu;

// The site key of the editor's settings: the section "Vandrel" below the registry root.
class MSiteKey {
public:
    virtual ~MSiteKey() = default;
    // FALSE, leaving out as it was, when the value is missing or of another kind.
    virtual BOOL ReadDWord(const char* name, DWORD& out) = 0;
    virtual BOOL ReadString(const char* name, CString& out) = 0;
    virtual void WriteDWord(const char* name, DWORD value) = 0;
    virtual void WriteString(const char* name, const char* text) = 0;
};

struct TEditorServices {
    // The site key opened, or with create also made; NULL when the registry root is not there.
    std::unique_ptr<MSiteKey> (*OpenSiteKey)(int create) = nullptr;
    // Command 2: the preferences sheet on the named page.
    void (*RunPreferencesSheet)(const char* page) = nullptr;
    // Commands 3 and 4: the find window's and the spelling window's scope becomes the site.
    void (*SearchWholeSite)() = nullptr;
    void (*SpellWholeSite)() = nullptr;
    // Command 12: the download statistics of the page of the URL.
    void (*ShowDownloadStatistics)(const char* url) = nullptr;
    // Commands 13 to 15: the page windows plus the component windows; the component windows'
    // counter.
    int (*GetOpenWindowCount)() = nullptr;
    void (*CountComponentWindow)(int opened) = nullptr;
    // Command 16: the sites submenu rebuilt inside the menu.
    void (*BuildSitesMenu)(CMenu* menu) = nullptr;
    // Command 23: 1 when a document of the URL is open in any window.
    int (*IsURLOpen)(const char* url) = nullptr;
    // Command 28: with store, writes the placement and answers 1 when the root is there; else
    // reads it into placement and answers 1 when a valid one was stored.
    int (*AccessDetailsPlacement)(WINDOWPLACEMENT* placement, int store) = nullptr;
    // Command 29: with store, writes the width; else 166 or the stored width.
    void (*AccessSiteAtlasWidth)(int* width, int store) = nullptr;
    // Command 30: the menu bar brought up to date for the active page window.
    void (*UpdatePageMenus)() = nullptr;
};

void SetEditorServices(const TEditorServices& services);
const TEditorServices& GetEditorServices();
