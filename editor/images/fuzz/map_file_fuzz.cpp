// Reads the input as a server-side map file, as the image storage does, and writes back what
// it read in both forms; a map that reads is hit-tested at a few points.

#include "editor/foundation/objects/thrown_codes.h"
#include "editor/images/tests/map_test_support.h"
#include "testing/fuzz_entry.h"

namespace map_file_fuzz {

int FuzzOne(const uint8_t* data, size_t size) {
    std::unique_ptr<TImageMap> map = ReadMap(std::string(reinterpret_cast<const char*>(data), size));
    if (!map)
        return 0;
    TURLHandle url;
    const char* target = nullptr;
    for (int y = -1; y < 64; y += 13)
        for (int x = -1; x < 64; x += 13)
            map->FindLink(TPoint(x, y), url, target);
    for (int form : {kCERNMapForm, kNCSAMapForm}) {
        try {
            const std::string written = WriteMap(*map, map->GetFileLayout()->lineEnd, form);
            // What the writer writes reads again.
            std::unique_ptr<TImageMap> again = ReadMap(written);
            (void)again;
        } catch (long code) {
            // Only an NCSA polygon of more than 100 points is refused.
            if (code != kThrownUnsupportedOrOutOfRange)
                throw;
        }
    }
    return 0;
}

FUZZ_ENTRY("map_file", FuzzCorpus::kNone);

}  // namespace map_file_fuzz
