/*
 * Gives the links of an image-map file as strings indexed in file order, with the default last,
 * over the map that TImageMap::ReadMapFile builds. fAreas and fLinks run in parallel, and a null
 * area stands for the default or a removed entry. SetLink and Remove edit the map's raw file
 * entries, leaving the rest of each entry's text as read, and Write hands the map to its writer
 * with the layout's line end and form. SetLink, Remove and Write use the map unchecked, so they
 * need a Read that returned 1.
 */
#include "site/Kernel/links/map_file_links.h"

#include "editor/foundation/text/file_stream.h"
#include "editor/images/image_map.h"
#include "editor/images/map_file.h"

inline namespace brevane {

namespace {

// The link is a slice of the entry's raw text; the not-supplied placeholder reads as empty.
std::string LinkOf(const TMapFileEntry& entry) {
    std::string link = entry.text.substr(entry.linkStart, entry.linkLength);
    return link == kURLNotSupplied ? std::string() : link;
}

std::unique_ptr<TMapFileEntry> WithLink(const TMapFileEntry& entry, const std::string& link) {
    auto changed = std::make_unique<TMapFileEntry>(entry);
    // Only the link slice changes, at the same start, so the text around it is kept.
    changed->text.replace(entry.linkStart, entry.linkLength, link);
    changed->linkLength = link.size();
    return changed;
}

}  // namespace

TMapFileLinks::TMapFileLinks() = default;

TMapFileLinks::~TMapFileLinks() = default;

int TMapFileLinks::Read(const char* path) {
    TFileInputStream in(path, 0);
    if (int error = in.GetOpenError())
        throw static_cast<long>(error);
    fMap.reset(TImageMap::ReadMapFile(&in));
    // These are cleared before the null check, so a file that is not a map leaves a count of 0.
    fAreas.clear();
    fLinks.clear();
    fHasDefault = 0;
    if (!fMap)
        return 0;
    for (int i = 0; i < fMap->GetAreaCount(); i++) {
        TImageShape* area = fMap->GetArea(i);
        fAreas.push_back(area);
        fLinks.push_back(area->GetFileEntry() ? LinkOf(*area->GetFileEntry()) : std::string());
    }
    const TMapFileLayout* layout = fMap->GetFileLayout();
    if (layout && layout->hasDefault) {
        fHasDefault = 1;
        // The default has no area; a null keeps the indices of areas and links aligned.
        fAreas.push_back(nullptr);
        fLinks.push_back(LinkOf(layout->defaultEntry));
    }
    return 1;
}

int TMapFileLinks::GetForm() const { return fMap ? fMap->GetFileLayout()->form : kNCSAMapForm; }

int TMapFileLinks::GetLineEnd() const { return fMap ? fMap->GetFileLayout()->lineEnd : kCRLineEnd; }

int TMapFileLinks::IsDefault(size_t index) const { return fHasDefault && index + 1 == fLinks.size(); }

void TMapFileLinks::SetLink(size_t index, const std::string& text) {
    fLinks[index] = text;
    // An empty link is written as the placeholder, so the entry keeps a link to replace later.
    const std::string written = text.empty() ? std::string(kURLNotSupplied) : text;
    if (IsDefault(index)) {
        TMapFileEntry& entry = fMap->GetFileLayout()->defaultEntry;
        entry = *WithLink(entry, written);
    } else if (TImageShape* area = fAreas[index]) {
        area->SetFileEntry(WithLink(*area->GetFileEntry(), written));
    }
}

void TMapFileLinks::Remove(size_t index) {
    TMapFileLayout* layout = fMap->GetFileLayout();
    if (IsDefault(index)) {
        fMap->SetDefaultURL(TURLHandle());
        return;
    }
    TImageShape* area = fAreas[index];
    if (!area)
        return;
    // Indices never shift: fLinks keeps its entry and the slot goes null. A loop over GetCount can
    // remove as it goes, and a later SetLink or Remove of this index touches no area.
    fAreas[index] = nullptr;
    // What stood before the entry (comments, blank lines) goes before the next one.
    const std::string leading = area->GetFileEntry()->leading;
    TCollectiblePtrArray& areas = fMap->GetAreas();
    const int at = areas.FindIndexOf(area);
    TImageShape* previous = at > 0 ? fMap->GetArea(at - 1) : nullptr;
    TImageShape* next = at + 1 < fMap->GetAreaCount() ? fMap->GetArea(at + 1) : nullptr;
    // When the default line follows this area, it takes the leading text and is anchored to the
    // previous area instead (null for the first).
    if (layout->hasDefault && layout->defaultAfter == area) {
        layout->defaultEntry.leading.insert(0, leading);
        layout->defaultAfter = previous;
    } else if (next) {
        auto entry = std::make_unique<TMapFileEntry>(*next->GetFileEntry());
        entry->leading.insert(0, leading);
        next->SetFileEntry(std::move(entry));
    } else {
        layout->tail.insert(0, leading);
    }
    areas.Remove(area);
    delete area;
}

void TMapFileLinks::Write(TOutputStream& out) const {
    const TMapFileLayout* layout = fMap->GetFileLayout();
    fMap->WriteServerMap(&out, layout->lineEnd, layout->form);
}

}  // namespace brevane
