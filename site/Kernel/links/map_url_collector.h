#pragma once
// TMapURLCollector: the URL collector of server-side image-map files. Every area's link and the
// default are links of the map file; fixing rewrites the links that moved (relative to the map
// file) and deleting removes the areas and the default that lead to the target, the file keeping
// its form, its line ends and every other byte.

#include <string>

#include "site/Kernel/tree/url_collector.h"

inline namespace brevane {

class TMapFileLinks;

class BREVANE_API TMapURLCollector : public TURLCollector {
public:
    // Reset with the relative flag clear; every job sets it again.
    TMapURLCollector() { Reset(0); }

    // A file that does not read as a map collects nothing and, when the site setting asks for
    // it, alerts (string 441, " : " and the file's name).
    void CollectURLs(TCompoundProgressIndicator* progress) override;
    void FixupURLs(int unused) override;
    void DeleteURLs(int unused) override;

    // The new text of a map link: the argument itself (the same pointer) when it stays, else
    // the moved URL's whole escaped text in the remote form when it has one; valid until the
    // next call.
    const char* TranslateMapURL(const char* text);
    // The link and, for a URL under one of the editor's local aliases, the local file too.
    void AddMapLink(const char* text);

private:
    // The map read from the file; 0 when it is not one.
    int ReadMap(TMapFileLinks& map) const;
    void WriteMap(const TMapFileLinks& map) const;

    std::string fAnswer;
};

}  // namespace brevane
