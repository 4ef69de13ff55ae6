// The server-side map of an image: the ".map" file beside the image's file, read once into its
// storage.

#include <memory>
#include <string>

#include "editor/foundation/services/alert.h"
#include "editor/foundation/text/file_stream.h"
#include "editor/foundation/text/string_utils.h"
#include "editor/foundation/urls/file_kind.h"
#include "editor/foundation/urls/url.h"
#include "editor/images/image_map.h"
#include "editor/images/image_storage.h"

namespace {

// Text of the alert that a ".map" file is not a map.
constexpr unsigned long kUnreadableMapString = 441;

// The image's extension replaced by ".map"; a name with no image extension keeps all of it.
std::string MapFilePath(const char* imagePath) {
    std::string path(imagePath);
    int creator = kUnknownKind;
    const size_t dot = path.rfind('.');
    if (dot != std::string::npos && GetFileTypeByExtension(imagePath, &creator) == 'img ')
        path.erase(dot);
    return path + ".map";
}

}  // namespace

void TImageHandle::SetServerMap(TImageMap* map) { storage->serverMap.reset(map); }

void TImageHandle::ReadServerMap(TURL* url) {
    if (storage->serverMap || url == nullptr)
        return;
    try {
        const char* imagePath = url->GetAsFilename(1);
        if (imagePath == nullptr || *imagePath == 0)
            return;
        const std::string path = MapFilePath(imagePath);
        TFileInputStream stream(path.c_str(), 0);
        if (stream.GetOpenError() != 0)
            return;
        if (TImageMap* map = TImageMap::ReadMapFile(&stream)) {
            storage->serverMap.reset(map);
            return;
        }
        const size_t colon = path.rfind(':');
        const std::string text = std::string(SStringUtils::GetCString(kUnreadableMapString)) + " : " +
                                 (colon == std::string::npos ? path : path.substr(colon + 1));
        TAlert(text.c_str(), 1, TAlert::kOKAlert, 1);
    } catch (...) {
        // A map is an extra: nothing about it may stop the image from showing.
    }
}

void TImageHandle::FindServerMapLink(const TPoint& point, TURLHandle& url, const char*& target) const {
    if (const TImageMap* map = storage->serverMap.get()) {
        map->FindLink(point, url, target);
        return;
    }
    url = TURLHandle();
    target = nullptr;
}
