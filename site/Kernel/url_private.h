#pragma once
// What the URL sources share: expansions held in a vector, the text written from an expansion
// or from a URL's own fields, and the static answer areas.

#include <string>
#include <vector>

#include "site/Kernel/url.h"

inline namespace brevane {

// Throws the long 7000 for a text of kMaxURLText bytes or more.
void CheckURLTextLength(size_t length);
long PortNumberOf(const TToken& port);

// The expanded tokens of a URL, leaf first, with their field map.
struct TExpandedURL {
    TExpandedURL() = default;
    TExpandedURL(const TURL& url, int useAlias);

    std::vector<const TToken*> tokens;
    TFieldMap map;

    unsigned long PathCount() const { return map.firstPath < 0 ? 0 : map.lastPath - map.firstPath + 1; }
    // The i-th path component from the root end.
    const TToken& PathFromRoot(unsigned long i) const { return *tokens[map.lastPath - i]; }
};

// The pieces of a URL text, from which every text form is written.
struct TURLPieces {
    const TToken* scheme = nullptr;
    const TToken* host = nullptr;
    const TToken* port = nullptr;
    std::vector<const TToken*> path;  // root first
    const TToken* file = nullptr;
    const TToken* anchor = nullptr;
    const TToken* query = nullptr;
    int relative = 0;
    bool ownFields = false;
    bool opaque = false;
    TURL::EServiceType service = 'file';

    static TURLPieces FromExpansion(const TExpandedURL& expansion, TURL::EServiceType service);
    static TURLPieces FromOwnFields(const TURL& url);
    // The escaped text; throws the long 7000 when it would reach kMaxURLText bytes.
    std::string Write() const;
};

// Copies the text into the static area of one operation and answers the area.
const char* Answer(std::string& area, const std::string& text);

}  // namespace brevane
