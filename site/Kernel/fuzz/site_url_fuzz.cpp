// Parses the input's first line as a page's URL text and the rest as a link on that page,
// makes both in the URL table and reads every text the link gives.

#include <string>

#include "site/Kernel/site_url.h"
#include "testing/fuzz_entry.h"

namespace site_url_fuzz {

int FuzzOne(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t line = input.find('\n');
    std::string page = input.substr(0, line), link = line == std::string::npos ? "" : input.substr(line + 1);
    page.erase(page.find('\0') == std::string::npos ? page.size() : page.find('\0'));
    link.erase(link.find('\0') == std::string::npos ? link.size() : link.find('\0'));
    try {
        TSiteURL* base = TSiteURL::CreateURL(page.c_str(), nullptr);
        TSiteURL* url = TSiteURL::CreateURL(link.c_str(), base);
        std::string escaped = url->GetEscapedString(1);
        TSiteURL::CreateURL(escaped.c_str(), nullptr);
        url->GetAsFilename(1);
        url->GetServerString(0);
        TSiteURL::CreateURL(url->GetRelativeTo(base), base);
        url->IsWithin(base);
    } catch (long) {
        // Texts too long to make or to write are refused.
    }
    TURL::ResetURLTable();
    return 0;
}

FUZZ_ENTRY("site_url");

}  // namespace site_url_fuzz
