#include "editor/model/html/character_reference.h"

#include <cstring>

#include "editor/foundation/text/encoder_buffer.h"
#include "editor/model/fonts/script_system.h"
#include "editor/model/html/entity_table.h"

namespace {

// The Unicode characters that Windows-1252 holds at 128 to 159, by byte.
constexpr uint16_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

constexpr long kLastCodePoint = 0x10FFFF;

// The code point of "#digits" or "#xhex", -1 when the name is not wholly such a number.
long NumericCodePoint(const char* name) {
    const char* p = name + 1;
    int base = 10;
    if (*p == 'x' || *p == 'X') {
        base = 16;
        p++;
    }
    if (!*p) return -1;
    long code = 0;
    for (; *p; p++) {
        int digit;
        if (*p >= '0' && *p <= '9')
            digit = *p - '0';
        else if (base == 16 && *p >= 'a' && *p <= 'f')
            digit = *p - 'a' + 10;
        else if (base == 16 && *p >= 'A' && *p <= 'F')
            digit = *p - 'A' + 10;
        else
            return -1;
        code = code * base + digit;
        if (code > kLastCodePoint) return -1;
    }
    return code;
}

// The byte of a code point in the current page's code page, -1 when it has none.
int ByteOfCodePoint(long code) {
    if (code <= 0) return -1;
    if (code < 128) return int(code);
    if (IsDoubleByteScript(CharsetToScript(GetCurrentCharset()))) return -1;
    // &#150; names byte 150 of the page, as browsers read it, and the writer writes it back so.
    if (code < 256) return int(code);
    // A UTF-8 page writes runes 128-159 as those code points, so the reference is kept instead.
    if (GetCurrentCharset() == kUTF8Charset)
        return -1;
    for (int i = 0; i < 32; i++)
        if (kWindows1252High[i] == code) return 128 + i;
    return -1;
}

}  // namespace

long ReferenceCodePoint(const char* name) {
    if (!name || !*name) return -1;
    if (name[0] == '#')
        return NumericCodePoint(name);
    return GetEntityValue(name);
}

int ResolveCharacterReference(const char* name) {
    long code = ReferenceCodePoint(name);
    return code < 0 ? -1 : ByteOfCodePoint(code);
}

bool StartsCharacterReference(const char* p) {
    long code = 0;
    if (UnheldCharacterMarkAt(p, int32_t(strnlen(p, 16)), &code))
        return false;
    // A name without its ";" is a reference too to some readers ("&sect" in "&section=").
    char c = p[1];
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '#';
}

std::string EscapedAttributeValue(const char* value, char quote) {
    std::string out;
    for (const char* p = value; *p; p++) {
        if (*p == '&' && StartsCharacterReference(p))
            out += "&amp;";
        else if (*p == quote)
            out += quote == '"' ? "&quot;" : "&#39;";
        else
            out += *p;
    }
    return out;
}
