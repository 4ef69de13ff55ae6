/*
 * Decodes an attribute value in one pass. Each "&" goes to ReadReference: numeric references
 * become UTF-8 through NumericCharacter, and named ones are looked up in kASCIINames or the legacy
 * entity table. Any other byte is copied as it is. For every decoded byte the constructor records
 * the raw span [fFrom, fTo) of the reference or byte it came from, so the three bytes of one
 * decoded character share one span. Encode reads those spans back to reuse the page's references,
 * and Replaced maps decoded offsets to raw ones through RawStart and RawEnd before splicing in
 * encoded text.
 */
#include "site/Kernel/links/attribute_value.h"

#include <cstring>
#include <map>

#include "editor/model/html/entity_table.h"

inline namespace brevane {

namespace {

// The characters of the printable ASCII range that HTML names beyond the legacy table; they
// are decoded only with their ";".
struct TNamedASCII {
    const char* name;
    char value;
};
// ReadReference checks these names before the legacy table, and only when the name is the whole
// run and is closed by ";", so "&comma" without ";" stays as written.
constexpr TNamedASCII kASCIINames[] = {
    {"Tab", '\t'},    {"NewLine", '\n'}, {"excl", '!'},   {"num", '#'},     {"dollar", '$'},
    {"percnt", '%'},  {"apos", '\''},    {"lpar", '('},   {"rpar", ')'},    {"ast", '*'},
    {"plus", '+'},    {"comma", ','},    {"period", '.'}, {"sol", '/'},     {"colon", ':'},
    {"semi", ';'},    {"equals", '='},   {"quest", '?'},  {"commat", '@'},  {"lsqb", '['},
    {"bsol", '\\'},   {"rsqb", ']'},     {"lowbar", '_'}, {"grave", '`'},   {"lcub", '{'},
    {"verbar", '|'},  {"rcub", '}'},
};

// What browsers read for the numbers 128 to 159, which name Windows-1252's characters.
constexpr char32_t kWindows1252High[32] = {
    0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178,
};

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Picks 1 to 4 bytes by range. For example, 0xE9 is below 0x800 and gives 0xC3 (0xC0 | 3) and 0xA9
// (0x80 | 0x29).
void AppendUTF8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// For example, "&#150;" falls in 128..159 and gives kWindows1252High[22].
char32_t NumericCharacter(unsigned long code) {
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0xFFFD;
    if (code >= 0x80 && code <= 0x9F)
        return kWindows1252High[code - 0x80];
    return char32_t(code);
}

// The reference that starts at raw[at] ("&"): its length, and its decoded bytes in text;
// 0 when no reference starts there.
size_t ReadReference(const std::string& raw, size_t at, std::string& text) {
    size_t p = at + 1;
    if (p < raw.size() && raw[p] == '#') {
        ++p;
        bool hex = p < raw.size() && (raw[p] == 'x' || raw[p] == 'X');
        if (hex)
            ++p;
        size_t digits = p;
        unsigned long code = 0;
        while (p < raw.size() && (hex ? IsHex(raw[p]) : IsDigit(raw[p]))) {
            char c = raw[p++];
            unsigned long digit = IsDigit(c) ? unsigned(c - '0') : unsigned((c | 0x20) - 'a' + 10);
            // Once code passes 0x10FFFF it stops growing, so a long digit run cannot overflow.
            // "&#99999999;" freezes at 9999999, and NumericCharacter turns that into U+FFFD.
            code = code > 0x10FFFF ? code : code * (hex ? 16 : 10) + digit;
        }
        // "&#" or "&#x" with no digit is no reference; the caller then copies the "&" as a plain
        // byte.
        if (p == digits)
            return 0;
        // The ";" is optional after digits, and it counts in the length when present.
        if (p < raw.size() && raw[p] == ';')
            ++p;
        AppendUTF8(text, NumericCharacter(code));
        return p - at;
    }
    size_t end = p;
    while (end < raw.size() && (IsAlpha(raw[end]) || IsDigit(raw[end])))
        ++end;
    if (end == p)
        return 0;
    bool closed = end < raw.size() && raw[end] == ';';
    // The longest legacy name that begins the run, as browsers read "&ampx": only with ";" or
    // when nothing that continues a name or a query pair follows.
    for (size_t length = end - p; length > 0; --length) {
        // Tries the whole run, then each shorter prefix. "&amp!" decodes the whole run "amp" with
        // length 4, because "!" cannot continue a name.
        std::string name = raw.substr(p, length);
        bool whole = length == end - p;
        if (whole && closed)
            for (const TNamedASCII& named : kASCIINames)
                if (name == named.name) {
                    text += named.value;
                    return length + 2;
                }
        int16_t value = GetEntityValue(name.c_str());
        // A negative value means the name is not in the legacy table, so the next shorter prefix
        // is tried.
        if (value < 0 || name[0] == '#')
            continue;
        // The 2 counts the "&" and the ";".
        if (whole && closed) {
            AppendUTF8(text, char32_t(value));
            return length + 2;
        }
        char next = p + length < raw.size() ? raw[p + length] : 0;
        // In "&copy=2" the "=" after "copy" ends the search at once: no shorter prefix is tried,
        // and the text stays raw.
        if (IsAlpha(next) || IsDigit(next) || next == '=')
            return 0;
        AppendUTF8(text, char32_t(value));
        // The 1 counts only the "&", since no ";" follows the name.
        return length + 1;
    }
    return 0;
}

// The length of the UTF-8 sequence that begins with the byte (1 for a stray byte).
size_t SequenceLength(unsigned char lead) {
    // Continuation bytes 0x80..0xBF also count as 1.
    return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

}  // namespace

// For example, "a&amp;b" gives fText "a&b", fFrom {0,1,6} and fTo {1,6,7}.
TAttributeValue::TAttributeValue(const std::string& raw) : fRaw(raw) {
    for (size_t at = 0; at < raw.size();) {
        size_t length = 0;
        // Every byte this step appends gets the same span, however many bytes the decode wrote.
        size_t before = fText.size();
        if (raw[at] == '&')
            length = ReadReference(raw, at, fText);
        // A "&" that starts no reference keeps a one-byte span, which Encode reads as a bare
        // ampersand.
        if (length == 0) {
            fText += raw[at];
            length = 1;
        }
        for (size_t i = before; i < fText.size(); ++i) {
            fFrom.push_back(at);
            fTo.push_back(at + length);
        }
        at += length;
    }
}

std::string TAttributeValue::Encode(const std::string& text) const {
    // The page's own references, by the character they stand for.
    std::map<std::string, std::string> references;
    bool bareAmpersand = false;
    // Each group of decoded bytes sharing a raw start is one raw byte or one whole reference.
    for (size_t i = 0; i < fText.size();) {
        size_t from = fFrom[i], to = fTo[i];
        size_t next = i;
        while (next < fText.size() && fFrom[next] == from)
            ++next;
        // emplace keeps the first reference written for a character. If the page wrote "é" both as
        // "&eacute;" and as "&#233;", the one written first is reused.
        if (to - from > 1 && fRaw[from] == '&')
            references.emplace(fText.substr(i, next - i), fRaw.substr(from, to - from));
        else if (fRaw[from] == '&')
            bareAmpersand = true;
        i = next;
    }
    auto write = [&](bool bare) {
        std::string out;
        // Steps by UTF-8 sequence so that a multi-byte character matches a map key whole. The min
        // keeps a cut-off sequence at the end inside text.
        for (size_t i = 0; i < text.size();) {
            size_t length = std::min(SequenceLength(static_cast<unsigned char>(text[i])), text.size() - i);
            std::string character = text.substr(i, length);
            auto found = references.find(character);
            if (found != references.end())
                out += found->second;
            else if (character == "&")
                out += bare ? "&" : "&amp;";
            else
                out += character;
            i += length;
        }
        return out;
    };
    std::string out = write(bareAmpersand);
    // A bare "&" is kept only when decoding gives text back. Text "a&amp" written bare decodes to
    // "a&", so the value is written again as "a&amp;amp".
    if (bareAmpersand && DecodeAttribute(out) != text)
        out = write(false);
    return out;
}

std::string TAttributeValue::Replaced(size_t start, size_t end, const std::string& text) const {
    // An empty range inserts at rawStart. For "a&amp;b", replacing [1,2) with "+": RawStart(1)=1
    // and RawEnd(2)=6, which gives "a+b".
    size_t rawStart = RawStart(start), rawEnd = start < end ? RawEnd(end) : rawStart;
    return fRaw.substr(0, rawStart) + Encode(text) + fRaw.substr(rawEnd);
}

// Builds the full span tables only to answer the text.
std::string DecodeAttribute(const std::string& raw) { return TAttributeValue(raw).GetText(); }

}  // namespace brevane
