#pragma once
// The editor's own component "Tessary": the preferences, settings and recent sites the site
// libraries ask for, the pages and dialogs they open in the editor, and the site change notices
// by which the site core says what moved on disk.

#include <cstdint>

#include "editor/embedding/components/component.h"
#include "editor/foundation/services/site_settings.h"

class TURL;

// The site change notice of command 6, built and freed by the sender.
struct TSiteChangeNotice {
    int32_t code;
    CString firstURL;
    CString secondURL;
    CString text;
};

class CTessaryComponent : public CVorrelsComponent {
public:
    enum { kRecentSiteLimit = 10, kWindowLimit = 25, kDefaultAtlasWidth = 166 };

    CTessaryComponent();
    // Commands 0 to 30; any other answers 0. A failure inside a command answers 0.
    intptr_t Dispatch(const char* sender, int command, intptr_t a1, intptr_t a2, intptr_t a3) override;

    // The recent sites under the site key, oldest first.
    static int GetRecentSiteCount();
    static CString GetRecentSite(int index);
    static void AddRecentSite(const char* folder);
    static void RemoveRecentSite(const char* folder);
    // "LastPath", emptied first.
    static void GetLastSitePath(CString& out);
    // The seven defaults of a new page: five colours, the background image, the file suffix.
    static void GetNewPageDefaults(CString* out);
    // Command 5: a new record of the site key's settings, the defaults where none is stored.
    static TSiteSettings* GetSiteSettingsRecord();

private:
    static void UpdateRecentSites(const char* folder, bool adding);
    static intptr_t GetImageFolder(CString* inOut);
};

// The table's URL of a text a component passes, with no parent; NULL for an empty text or one
// that makes no URL.
TURL* URLOfComponentText(const char* text);

// Made at start-up before the main frame shows, deleted near the exit.
void CreateEditorComponent();
void DeleteEditorComponent();
// Tells the site window that a file was saved ('fpSF') or removed ('fpRF').
void NotifySiteOfFile(int32_t code, TURL* url);
