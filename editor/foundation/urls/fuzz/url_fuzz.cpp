// Parses the input as a URL's text, alone and reduced into the URL table, and reads every text
// and part it gives.

#include <string>

#include "editor/foundation/urls/fuzz/url_fuzz_private.h"
#include "testing/fuzz_entry.h"

namespace url_fuzz {

int FuzzOne(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    return RunWithTables([&] {
        TURL url(text.c_str(), nullptr);
        ReadParts(url);
        if (TURL* made = TURL::CreateURL(text.c_str(), nullptr)) {
            ReadParts(*made);
            made->GetRelativeTo(nullptr);
        }
    });
}

FUZZ_ENTRY("url");

}  // namespace url_fuzz
