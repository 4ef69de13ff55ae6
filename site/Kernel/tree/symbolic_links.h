#pragma once
// The real folders of the sites loaded and the symbolic links met inside them: a link that leads
// out of a site is not followed and nothing outside a site is written; a move or rename that
// would leave a link of a site leading nowhere is refused before anything changes.

#include <string>
#include <unordered_map>
#include <vector>

#include "site/Kernel/brevane_api.h"

inline namespace brevane {

// The real path (no symbolic links, no final separator) of a path; empty when it does not exist.
BREVANE_API std::string RealPath(const std::string& path);
// 1 when the path lies in the folder (or is it); both real paths.
BREVANE_API int LiesIn(const std::string& path, const std::string& folder);

// The real folder of the site a load of the folder belongs to: the site loaded before that holds
// it, else the folder itself, which becomes a site.
BREVANE_API std::string SiteRootFor(const std::string& path);
// 1 when the file's real path lies in a site that was loaded (or when none was).
BREVANE_API int IsInsideLoadedSite(const std::string& path);
// The real folders met during one site operation, which moves none of them meanwhile: the files
// of one folder are judged with one lookup of the folder instead of one of every file.
class BREVANE_API TRealFolders {
public:
    // IsInsideLoadedSite of a file that exists and is no symbolic link.
    int LiesInLoadedSite(const std::string& file);

private:
    std::unordered_map<std::string, std::string> fReal;
};
// A symbolic link of a site, met while loading it.
BREVANE_API void NoteSymbolicLink(const std::string& path);
// A symbolic link noted at load that still leads where it led and would lead elsewhere or
// nowhere once the file or folder at from (no final separator) is at to, with the text that
// leads it to the same file then: relative when its text was relative.
struct BREVANE_API TLinkRepair {
    std::string link;
    std::string text;
};
BREVANE_API std::vector<TLinkRepair> LinksToRepair(const std::string& from, const std::string& to);

}  // namespace brevane
