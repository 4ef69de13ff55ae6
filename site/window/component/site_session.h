#pragma once
// The one open site of the component: opening a folder as the site, loading, reloading and
// closing it, its upload server, the preferences and local aliases, a page read again after
// the editor saved it, and the display kind of every URL.

#include <string>

#include "platform/win32/cstring.h"
#include "site/Kernel/url_handle.h"

inline namespace brevane {
class TURL;
class TSiteURL;
}  // namespace brevane

// The class of a URL for every display and command.
enum EDisplayKind { kInSite = 0, kMissingLink = 1, kExternal = 2, kOutsideFile = 3 };

extern const char kMissingLinksFolder[];
extern const char kExternalFolder[];
extern const char kLocalFolder[];
// The URL is the pseudo-folder of that text.
bool IsURLNamed(TURL* url, const char* pseudoFolder);

// The root of the open site: an empty handle while none is open.
TURLHandle& SiteRoot();
TSiteURL* SiteRootURL();
int GetUploadServer();
const CString& GetSiteLabel();
bool IsSiteOpen();
// The cached site setting "missing local files are errors".
bool MissingLocalsAreErrors();

int GetDisplayKind(TURL* url);
int GetDisplayKind(const TURLHandle& url);

// With a site open whose folder is gone: says so and answers true.
bool CheckSiteFolderGone();
bool OpenSiteFolder(const CString& folder, const CString& label, int server);
bool CheckSiteFolder(const CString& folder, const CString& label, int server, CString& rootText,
                     CString& outLabel, int& outServer);
void LoadSite(const CString& rootText, const CString& label, int server);
void CloseSite();
void DropSite();
bool ReloadSite();
void SetUploadSite(int server);
void SitePrefsChanged();
void ReloadPageLinks(const TURLHandle& page);
bool FindURLByEscapedText(const char* text);

// Raised by every DropSite, so that verification answers of an earlier site are dropped.
int& VerifierRequestId();

// The "file://" URL text of a local path; a folder's gets a trailing '/'.
std::string FileURLText(const std::string& path, bool folder);
// A site URL of the text with its modification date brought up to date.
TSiteURL* MakeSiteURL(const char* text);

// The string resource with each "^0" replaced by the text.
CString FormatString(unsigned id, const char* text);

// Calls of the editor component.
intptr_t CallEditor(int command, intptr_t a1 = 0, intptr_t a2 = 0, intptr_t a3 = 0);
