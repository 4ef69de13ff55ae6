// The resource module: every user-visible text of the editor and the site libraries, by id.

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace {

struct StringResource {
    uint32_t id;
    const char* text;
};

const StringResource kStrings[] = {
#include "resources/strings.inc"
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const char* ZQLocalFindString(uint32_t id) {
    static const bool sorted = std::is_sorted(std::begin(kStrings), std::end(kStrings),
        [](const StringResource& a, const StringResource& b) { return a.id < b.id; });
    if (sorted) {
        auto it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
            [](const StringResource& s, uint32_t key) { return s.id < key; });
        return (it != std::end(kStrings) && it->id == id) ? it->text : nullptr;
    }
    for (const StringResource& s : kStrings)
        if (s.id == id) return s.text;
    return nullptr;
}
