/*
 * Percent-escapes and unescapes URL text for the TURLEscapes helpers: a class table decides which
 * bytes pass a given mask, and every other byte becomes %XX in uppercase hex. Each public call
 * clears its function-local static string, fills it and returns its buffer, so an answer stays
 * valid only until the next call writing that same area (EscapeFilename writes Escape's).
 */
#include "editor/foundation/urls/url_escape.h"

#include <cstring>
#include <string>

namespace {

// Letters, digits and ()*+-.:@_~ carry every class bit; # $ % / ? carry only kURLPath. Control
// bytes, space, DEL and bytes from 127 up carry none, so every mask escapes them.
unsigned char CharacterClass(unsigned char c) {
    if (c < 32 || c >= 127)
        return 0;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
        std::strchr("()*+-.:@_~", c))
        return kURLSafe | kURLSafeToo | kURLPath;
    if (std::strchr("#$%/?", c))
        return kURLPath;
    return 0;
}

void AppendEscaped(std::string& out, const char* text, size_t length, unsigned char mask) {
    static const char kHex[] = "0123456789ABCDEF";
    // kURLKeepQuery is compared as a whole mask, not tested as a bit: it escapes like the full
    // mask but also keeps = and , as they are.
    bool keepQuery = mask == kURLKeepQuery;
    if (keepQuery)
        mask = kURLSafe | kURLSafeToo | kURLPath;
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if ((CharacterClass(c) & mask) || (keepQuery && (c == '=' || c == ','))) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // A space (0x20) becomes %20: high nibble 2, then low nibble 0.
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

const char* TURLEscapes::Escape(const char* text, unsigned char mask) {
    static std::string area;
    area.clear();
    if (text)
        AppendEscaped(area, text, std::strlen(text), mask);
    return area.c_str();
}

const char* TURLEscapes::EscapeFilename(const char* text) { return Escape(text, kURLSafe); }

const char* TURLEscapes::EscapeSeparatedFilename(const char* path, char separator) {
    static std::string area;
    area.clear();
    if (!path)
        return area.c_str();
    // Components are escaped one by one and the separator is kept, so "a b/c" with '/' gives
    // "a%20b/c".
    const char* component = path;
    // strchr finds a zero separator at the text's end, which separates nothing.
    for (const char* sep; separator && (sep = std::strchr(component, separator)) != nullptr; component = sep + 1) {
        AppendEscaped(area, component, static_cast<size_t>(sep - component), kURLSafe);
        area += separator;
    }
    AppendEscaped(area, component, std::strlen(component), kURLSafe);
    return area.c_str();
}

bool TURLEscapes::HasSpecialCharacters(const char* text) {
    return text && (std::strchr(text, '#') || std::strchr(text, '?'));
}

const char* TURLEscapes::UnEscape(const char* text) {
    static std::string area;
    area.clear();
    if (!text)
        return area.c_str();
    size_t length = std::strlen(text);
    for (size_t i = 0; i < length; ++i) {
        // Two characters must follow the %, so a % in either of the last two places is copied as
        // is. For example, "a%41" gives "aA".
        if (text[i] == '%' && i + 2 < length) {
            int high = HexValue(text[i + 1]);
            int low = HexValue(text[i + 2]);
            // %00 stays: a NUL would end the text early and name another file.
            if (high >= 0 && low >= 0 && (high | low) != 0) {
                area += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        area += text[i];
    }
    return area.c_str();
}
