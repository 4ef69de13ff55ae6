// Resolves a reference against a base, the input being the base's text, a line end and the
// reference's text: parsed below the base, reduced into the URL table, made relative to the
// base again and resolved once more.

#include <string>

#include "editor/foundation/urls/fuzz/url_fuzz_private.h"
#include "testing/fuzz_entry.h"

namespace url_resolution_fuzz {

int FuzzOne(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t end = input.find('\n');
    const std::string baseText = input.substr(0, end);
    const std::string reference = end == std::string::npos ? std::string() : input.substr(end + 1);
    return url_fuzz::RunWithTables([&] {
        TURL* base = TURL::CreateURL(baseText.c_str(), nullptr);
        TURL link(reference.c_str(), base);
        url_fuzz::ReadParts(link);
        link.IsWithin(base);
        if (TURL* made = TURL::CreateURL(reference.c_str(), base)) {
            url_fuzz::ReadParts(*made);
            made->IsWithin(base);
            const std::string relative = url_fuzz::Text(made->GetRelativeTo(base));
            TURL again(relative.c_str(), base);
            url_fuzz::ReadParts(again);
        }
    });
}

FUZZ_ENTRY("url_resolution");

}  // namespace url_resolution_fuzz
