#include "editor/foundation/urls/url_scheme.h"

#include <strings.h>

#include <cctype>
#include <cstring>
#include <vector>

namespace {

struct TScheme {
    TToken name;
    int code;
};

// On the heap and never destroyed by the exit: a library's unload frees it (FreeServiceNames),
// and at a program's exit that unload runs after the static objects are gone.
std::vector<TScheme>* gSchemes = nullptr;

std::vector<TScheme>& Schemes() {
    if (!gSchemes)
        gSchemes = new std::vector<TScheme>;
    std::vector<TScheme>& schemes = *gSchemes;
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
    delete gSchemes;
    gSchemes = nullptr;
}

namespace {

// The registered scheme that begins the text, followed at once by ':'.
const char* LeadingSchemeName(const std::string& text) {
    if (text.find(':') == std::string::npos)
        return nullptr;
    for (const TScheme& scheme : Schemes()) {
        const char* name = scheme.name.GetString();
        size_t n = name ? std::strlen(name) : 0;
        if (n && text.size() > n && text[n] == ':' && strncasecmp(text.c_str(), name, n) == 0)
            return name;
    }
    return nullptr;
}

void EscapeEvery(std::string& text, char c, const char* escape) {
    std::string out;
    for (char x : text) {
        if (x == c)
            out += escape;
        else
            out += x;
    }
    text.swap(out);
}

}  // namespace

const char* PassSchemeText(std::string& text, bool keepServers) {
    const char* scheme = LeadingSchemeName(text);
    // https is not a fixed name but registered at first use: a link is read as a browser reads
    // it from the first https text on.
    if (!scheme && keepServers && strncasecmp(text.c_str(), "https:", 6) == 0)
        scheme = GetServiceName(GetServiceFromName("https"))->GetString();
    if (!scheme)
        return nullptr;
    size_t afterColon = std::strlen(scheme) + 1;
    if (!strcasecmp(scheme, "mailto") || !strcasecmp(scheme, "javascript")) {
        EscapeEvery(text, '/', "%2F");
        EscapeEvery(text, '#', "%23");
        return scheme;
    }
    size_t slash = text.find('/', afterColon);
    bool served = !strcasecmp(scheme, "http") || !strcasecmp(scheme, "https") || !strcasecmp(scheme, "ftp");
    if (served && keepServers) {
        // "http:www.example.com/" names its server as a browser reads it; the name is never
        // dropped. A server's path keeps its doubled slashes ("/web/1997/http://x/").
        if (slash != afterColon)
            text.insert(afterColon, "//");
        return scheme;
    }
    if (slash != std::string::npos && slash > afterColon)
        text.erase(afterColon, slash - afterColon);
    size_t rest = text.find_first_not_of('/', afterColon);
    size_t at;
    while (rest != std::string::npos && (at = text.find("//", rest)) != std::string::npos &&
           at < text.find_first_of("#?", rest))
        text.erase(at, 1);
    return scheme;
}

bool IsSchemeName(const std::string& name) {
    if (name.empty() || !std::isalpha(static_cast<unsigned char>(name[0])))
        return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return false;
    return true;
}
