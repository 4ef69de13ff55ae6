#pragma once
// The links of a server-side image-map file (NCSA or CERN form) as texts: the site core shares
// the editor's image maps and their map-file reader and writer (editor/images), and this is
// all it asks of them. A map written back keeps its form, its line ends and every byte but the
// links that changed and the entries that were removed.
//
// (Apart from the collector: the editor's image maps name the editor's URL classes, which a
// source that names the site core's URL classes must not see.)

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "site/Kernel/brevane_api.h"

class TImageMap;
class TImageShape;
class TOutputStream;

inline namespace brevane {

class BREVANE_API TMapFileLinks {
public:
    TMapFileLinks();
    ~TMapFileLinks();
    TMapFileLinks(const TMapFileLinks&) = delete;
    TMapFileLinks& operator=(const TMapFileLinks&) = delete;

    // 0 when the file is not a map file (a syntax error, or more than a map file holds); a
    // file that cannot be opened throws its error as a long.
    int Read(const char* path);
    // 1 CERN or 2 NCSA; 1 CR, 2 LF or 3 CR LF.
    int GetForm() const;
    int GetLineEnd() const;

    // The areas in file order, then the default when the file has one.
    size_t GetCount() const { return fLinks.size(); }
    int IsDefault(size_t index) const;
    // The link as written; empty for an area without one ("_URL_NOT_SUPPLIED_").
    const std::string& GetLink(size_t index) const { return fLinks[index]; }
    void SetLink(size_t index, const std::string& text);
    // The area leaves the map, or the default its line; what stood before the entry stays.
    void Remove(size_t index);

    // Throws the long 2 (the writer's refusal) before writing anything.
    void Write(TOutputStream& out) const;

private:
    std::unique_ptr<TImageMap> fMap;
    std::vector<TImageShape*> fAreas;  // by index; null once removed
    std::vector<std::string> fLinks;
    int fHasDefault = 0;
};

}  // namespace brevane
