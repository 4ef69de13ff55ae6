/*
 * Collects, fixes and deletes the links of a server-side image-map file through TMapFileLinks,
 * reading the file anew for each job. Collecting adds each non-empty link with AddMapLink. Fixing
 * runs each link through TranslateMapURL, and deleting removes each one IsTarget picks. Both then
 * rewrite the file through RewriteFile, with the map writing its text to the given stream.
 */
#include "site/Kernel/links/map_url_collector.h"

#include <cstring>

#include "editor/foundation/services/alert.h"
#include "platform/win32/cstring.h"
#include "site/Kernel/file_replace.h"
#include "site/Kernel/links/map_file_links.h"
#include "site/Kernel/site_settings.h"

inline namespace brevane {

int TMapURLCollector::ReadMap(TMapFileLinks& map) const { return map.Read(GetFileName()); }

void TMapURLCollector::WriteMap(const TMapFileLinks& map) const {
    const std::string path = GetFileName();
    RewriteFile(path.c_str(), [&](TOutputStream& out) { map.Write(out); });
}

void TMapURLCollector::CollectURLs(TCompoundProgressIndicator*) {
    TMapFileLinks map;
    if (!ReadMap(map)) {
        if (SSiteSettings::GetBooleanSetting(SSiteSettings::kAlertBadImageMap)) {
            CString text;
            text.LoadString(441);
            const char* name = GetFileName();
            // The alert names only the part of the path after its last "/".
            const char* slash = strrchr(name, '/');
            text += " : ";
            text += slash ? slash + 1 : name;
            TAlert(text.GetString(), 1, TAlert::kOKAlert, 1);
        }
        return;
    }
    for (size_t i = 0; i < map.GetCount(); i++)
        if (!map.GetLink(i).empty())
            AddMapLink(map.GetLink(i).c_str());
}

void TMapURLCollector::FixupURLs(int) {
    if (!CheckFile())
        return;
    TMapFileLinks map;
    if (!ReadMap(map))
        return;
    for (size_t i = 0; i < map.GetCount(); i++) {
        const std::string link = map.GetLink(i);
        if (link.empty())
            continue;
        const char* answer = TranslateMapURL(link.c_str());
        // A null answer keeps the link, and so does an answer with the same text; a new one is
        // written relative to the map file.
        if (answer && strcmp(answer, link.c_str()) != 0)
            map.SetLink(i, TSiteURL::CreateURL(answer, fFile)->GetRelativeTo(fFile));
    }
    WriteMap(map);
}

void TMapURLCollector::DeleteURLs(int) {
    if (!CheckFile())
        return;
    TMapFileLinks map;
    if (!ReadMap(map))
        return;
    for (size_t i = 0; i < map.GetCount(); i++)
        if (!map.GetLink(i).empty() && IsTarget(map.GetLink(i).c_str()))
            map.Remove(i);
    WriteMap(map);
}

const char* TMapURLCollector::TranslateMapURL(const char* text) {
    const std::string local = TSiteURL::MapRemoteToLocal(text);
    const char* answer = TranslateURL(local.c_str());
    // TranslateURL hands back its argument's own pointer for an unchanged link, and the caller
    // then gets its own text back, not the local form.
    if (answer == local.c_str())
        return text;
    if (!answer)
        return nullptr;
    // A moved folder's links come back written from the file's new place, as every page's do;
    // only a job that names a new folder alone writes them from that folder.
    TSiteURL* base = fMoving ? fFile : GetLocation();
    const std::string moved = TSiteURL::CreateURL(answer, base)->GetEscapedString(1);
    // It is kept in fAnswer so that the returned pointer outlives this call.
    fAnswer = TSiteURL::MapLocalToRemote(moved.c_str());
    return fAnswer.c_str();
}

void TMapURLCollector::AddMapLink(const char* text) {
    // The remote form is added first when there is one; the local form is always added.
    if (const char* remote = TSiteURL::GetRemoteURLString(text)) {
        const std::string copy = remote;
        AddLink(copy.c_str());
    }
    const std::string local = TSiteURL::MapRemoteToLocal(text);
    AddLink(local.c_str());
}

}  // namespace brevane
