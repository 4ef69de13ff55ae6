#pragma once
// Helpers shared by the URL sources: the process-wide answer area, expansions as vectors and
// the text built from an expansion.

#include <string>
#include <vector>

#include "editor/foundation/urls/url.h"

// Copies the text into the process-wide area of URL answers and answers the area.
const char* SetURLText(const char* text);

// A rooted file path text gets "file://" in front, unless that would make it too long (the
// path alone still names the same file).
void AddFileScheme(std::string& text);

// A relative text that would read as a rooted one, or as one with a scheme, gets "./" in front.
void KeepRelative(std::string& text);

// The tokens of a URL's expansion, innermost first, with its field map.
struct TExpansion {
    std::vector<const TToken*> tokens;
    TFieldMap map;

    unsigned long PathCount() const
    {
        return map.innerPath < 0 ? 0 : static_cast<unsigned long>(map.outerPath - map.innerPath + 1);
    }
    // The i-th path component counted from the root end.
    const TToken& PathFromRoot(unsigned long i) const { return *tokens[map.outerPath - i]; }
};

void ExpandURL(const TURL& url, TExpansion& out, int followAliases);

// The text of an expansion: scheme, host, port, path, file, anchor, query; those the flags
// leave out are skipped. Throws long 7000 when the text grows beyond 2048 characters.
std::string BuildExpandedText(const TExpansion& expansion, bool withServer);
