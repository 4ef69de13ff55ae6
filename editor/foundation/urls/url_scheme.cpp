#include "editor/foundation/urls/url_scheme.h"

#include <vector>

namespace {

struct TScheme {
    TToken name;
    int code;
};

std::vector<TScheme>& Schemes() {
    static std::vector<TScheme> schemes;
    if (schemes.empty()) {
        static const struct { const char* name; int code; } kFixed[] = {
            {"file", 'file'}, {"http", 'http'}, {"ftp", 'ftp '}, {"gopher", 'gofr'},
            {"telnet", 'tlnt'}, {"news", 'news'}, {"nntp", 'nntp'}, {"wais", 'wais'},
            {"mailto", 'mail'}, {"snews", 'snws'}, {"shttp", 'shtp'}, {"javascript", 'jvsc'},
        };
        for (const auto& fixed : kFixed)
            schemes.push_back({TToken(fixed.name), fixed.code});
    }
    return schemes;
}

}  // namespace

int GetServiceFromName(const char* name) {
    if (!name)
        name = "";
    std::vector<TScheme>& schemes = Schemes();
    for (const TScheme& scheme : schemes)
        if (scheme.name == name)
            return scheme.code;
    schemes.push_back({TToken(name), static_cast<int>(schemes.size())});
    return schemes.back().code;
}

const TToken* GetServiceName(int code) {
    for (const TScheme& scheme : Schemes())
        if (scheme.code == code)
            return &scheme.name;
    return nullptr;
}

int GetServiceCount() { return static_cast<int>(Schemes().size()); }

const char* GetServiceNameAt(int index) {
    std::vector<TScheme>& schemes = Schemes();
    if (index < 0 || index >= static_cast<int>(schemes.size()))
        return nullptr;
    return schemes[index].name.GetString();
}

void FreeServiceNames() {
    std::vector<TScheme>& schemes = Schemes();
    schemes.clear();
    schemes.shrink_to_fit();
}
