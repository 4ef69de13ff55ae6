/*
 * Implements SStringUtils over byte strings and 16-bit rune strings. Double-byte characters are
 * found with TScriptServices lead and trail byte tests. Bytes become runes as lead << 8 | trail,
 * and runes above 255 become bytes again high byte first, so 0x88 0x9F and rune 0x889F map to each
 * other when the script pairs them. Functions that allocate answer new[] arrays the caller frees
 * with delete[]. A shared scratch buffer is grown by GetScratchBuffer and released by
 * FreeTextGlobals.
 */
#include "editor/foundation/text/string_utils.h"

#include <cctype>
#include <cstring>

#include "editor/foundation/text/script_services.h"
#include "platform/win32/cstring.h"

namespace {

// Scratch bytes and the rune count they fit; each rune may need two bytes, plus two for a
// terminator.
char* gScratch = nullptr;
unsigned long gScratchRunes = 0;

// Runes in the first n of s, stopping early at a terminator.
unsigned long RuneLength(const unsigned short* s, unsigned long n) {
    // An n of 0 means no limit: for "ab", an n of 5 answers 2 and an n of 1 answers 1.
    unsigned long length = 0;
    while ((n == 0 || length < n) && s[length]) length++;
    return length;
}

// Bytes of a double-byte pair in script at p: 2 for a pair, else 1.
int CharSize(const char* p, short script) {
    // p[1] is read whenever p is, so p must be followed at least by a terminator.
    TScriptServices& scripts = TScriptServices::Get();
    bool pair =
        scripts.IsLeadByte((unsigned char)p[0], script) && scripts.IsTrailByte((unsigned char)p[1], script);
    return pair ? 2 : 1;
}

// Converts length bytes of s to runes at dst in the current script; answers the runes written.
unsigned long BytesToRunes(unsigned short* dst, const char* s, unsigned long length) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
    TScriptServices& scripts = TScriptServices::Get();
    unsigned long out = 0;
    for (unsigned long i = 0; i < length;) {
        // The i + 1 guard keeps a lead byte that ends the input as a one-byte rune. The -1 script
        // relies on ConvertBytes having set the current one.
        if (i + 1 < length && scripts.IsLeadByte(p[i], -1) && scripts.IsTrailByte(p[i + 1], -1)) {
            dst[out++] = (unsigned short)(p[i] << 8 | p[i + 1]);
            i += 2;
        } else {
            dst[out++] = p[i++];
        }
    }
    // Each rune uses at least one byte, so length + 1 runes hold the output and its terminator.
    dst[out] = 0;
    return out;
}

unsigned short* ConvertBytes(unsigned short* dst, const char* s, unsigned long n, int useLanguageScript) {
    TScriptServices& scripts = TScriptServices::Get();
    // The current script is restored afterwards so the language-script switch does not outlast the
    // call.
    int16_t saved = scripts.GetCurrentScript();
    if (useLanguageScript) scripts.SetCurrentScript(scripts.GetLanguageScript());
    BytesToRunes(dst, s, n);
    scripts.SetCurrentScript(saved);
    return dst;
}

// Writes the runes as bytes, high byte first for double-byte runes; answers the bytes written.
unsigned long RunesToBytes(char* dst, const unsigned short* s, unsigned long count, int upper) {
    // No terminator is written here; callers add it.
    unsigned long out = 0;
    for (unsigned long i = 0; i < count; i++) {
        unsigned short r = s[i];
        if (r > 255) {
            dst[out++] = char(r >> 8);
            dst[out++] = char(r & 0xFF);
        } else {
            dst[out++] = char(upper ? toupper(r) : r);
        }
    }
    return out;
}

}  // namespace

// n limits the copy, which stops earlier at a terminator; an n of 0 copies all of s.
char* SStringUtils::strdup(const char* s, unsigned long n) {
    if (!s) return nullptr;
    unsigned long length = n ? strnlen(s, n) : strlen(s);
    char* copy = new char[length + 1];
    memcpy(copy, s, length);
    copy[length] = 0;
    return copy;
}

// An empty string answers its terminator.
char* SStringUtils::strlast(char* s) { return s && *s ? s + strlen(s) - 1 : s; }

const char* SStringUtils::strlast(const char* s) { return s && *s ? s + strlen(s) - 1 : s; }

void SStringUtils::LowerCase(char* s) {
    if (!s) return;
    for (; *s; s++) *s = char(tolower((unsigned char)*s));
}

void SStringUtils::UpperCase(char* s) {
    if (!s) return;
    for (; *s; s++) *s = char(toupper((unsigned char)*s));
}

void SStringUtils::UpperCase(const char* s, char* out) {
    if (s)
        for (; *s; s++) *out++ = char(toupper((unsigned char)*s));
    *out = 0;
}

// Walks whole characters in the language script and matches only single-byte ones, so a trail byte
// equal to c inside a pair is not found.
char* SStringUtils::strchr(const char* s, char c) {
    if (!s) return nullptr;
    short script = TScriptServices::Get().GetLanguageScript();
    while (*s) {
        int size = CharSize(s, script);
        if (size == 1 && *s == c) return const_cast<char*>(s);
        s += size;
    }
    return nullptr;
}

// Cuts s at the first c and answers the text after it: "key=val" with '=' leaves s as "key" and
// answers "val". Without c, s is untouched.
char* SStringUtils::delim(char* s, char c) {
    char* found = strchr(s, c);
    if (!found) return nullptr;
    *found = 0;
    return found + 1;
}

char* SStringUtils::Strpbrk(const char* s, const char* set, short script) {
    if (!s || !set) return nullptr;
    // Double-byte scripts compare whole characters: a set member matches only with the same size
    // and bytes, so a single byte never matches half of a pair.
    if (!TScriptServices::Get().IsDoubleByteScript(script)) return const_cast<char*>(::strpbrk(s, set));
    for (; *s; s += CharSize(s, script)) {
        int size = CharSize(s, script);
        for (const char* m = set; *m; m += CharSize(m, script)) {
            if (CharSize(m, script) == size && memcmp(s, m, size) == 0) return const_cast<char*>(s);
        }
    }
    return nullptr;
}

// Binary search, so the table must be sorted ascending by strcmp; a count of 0 answers -1.
long SStringUtils::StringSearch(const char** table, int count, const char* text) {
    if (!text) return -1;
    long lo = 0, hi = long(count) - 1;
    while (hi >= lo) {
        long mid = (lo + hi) / 2;
        int order = ::strcmp(table[mid], text);
        if (order == 0) return mid;
        if (order > 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return -1;
}

const char* SStringUtils::GetCString(unsigned long id) {
    static CString text;
    text.LoadString(UINT(id));
    return text.GetString();
}

unsigned int SStringUtils::Strlen(const unsigned short* s) {
    if (!s) return 0;
    unsigned int n = 0;
    while (s[n]) n++;
    return n;
}

unsigned short* SStringUtils::Strcpy(unsigned short* dst, const unsigned short* src) {
    if (!src) return nullptr;
    unsigned short* d = dst;
    while ((*d++ = *src++)) {
    }
    return dst;
}

// Stops after copying a terminator and, unlike the C function, neither pads nor terminates when
// src is n runes or longer.
unsigned short* SStringUtils::Strncpy(unsigned short* dst, const unsigned short* src, unsigned long n) {
    if (!src) return nullptr;
    for (unsigned long i = 0; i < n; i++) {
        dst[i] = src[i];
        if (!src[i]) break;
    }
    return dst;
}

unsigned short* SStringUtils::Strcat(unsigned short* dst, const unsigned short* src) {
    if (!src) return nullptr;
    Strcpy(dst + Strlen(dst), src);
    return dst;
}

// The match is tested before the end, so an r of 0 finds the terminator.
unsigned short* SStringUtils::Strchr(const unsigned short* s, unsigned short r) {
    if (!s) return nullptr;
    for (;; s++) {
        if (*s == r) return const_cast<unsigned short*>(s);
        if (!*s) return nullptr;
    }
}

unsigned short* SStringUtils::Strlast(unsigned short* s) { return s && *s ? s + Strlen(s) - 1 : s; }

const unsigned short* SStringUtils::Strlast(const unsigned short* s) { return s && *s ? s + Strlen(s) - 1 : s; }

unsigned short* SStringUtils::Strdup(const unsigned short* s, unsigned long n) {
    if (!s) return nullptr;
    unsigned long length = RuneLength(s, n);
    unsigned short* copy = new unsigned short[length + 1];
    memcpy(copy, s, length * sizeof(unsigned short));
    copy[length] = 0;
    return copy;
}

// Compares the byte forms, so runes order by their high byte and then their low byte. upper folds
// single-byte runes first, and the answer is normalised to -1, 0 or 1.
int SStringUtils::Strcmp(const unsigned short* a, const unsigned short* b, int upper) {
    char* x = strdup(a, 0, upper);
    char* y = strdup(b, 0, upper);
    int order = ::strcmp(x ? x : "", y ? y : "");  // a NULL string sorts as an empty one
    delete[] x;
    delete[] y;
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// Only runes below 255 change; double-byte runes are left as they are.
void SStringUtils::LowerCase(unsigned short* s) {
    if (!s) return;
    for (; *s; s++)
        if (*s < 255) *s = (unsigned short)tolower(*s);
}

void SStringUtils::UpperCase(unsigned short* s) {
    if (!s) return;
    for (; *s; s++)
        if (*s < 255) *s = (unsigned short)toupper(*s);
}

void SStringUtils::UpperCase(const unsigned short* s, unsigned short* out) {
    if (s)
        for (; *s; s++) *out++ = *s < 255 ? (unsigned short)toupper(*s) : *s;
    *out = 0;
}

char* SStringUtils::strdup(const unsigned short* s, unsigned long n, int upper) {
    if (!s) return nullptr;
    unsigned long count = RuneLength(s, n);
    // Two bytes per rune covers an all-double-byte string, plus two zero bytes to end it.
    char* bytes = new char[2 * count + 2];
    unsigned long length = RunesToBytes(bytes, s, count, upper);
    bytes[length] = bytes[length + 1] = 0;
    return bytes;
}

// dst must hold up to two bytes per rune plus the terminator.
char* SStringUtils::strcpy(char* dst, const unsigned short* src) {
    if (!src) return nullptr;
    dst[RunesToBytes(dst, src, Strlen(src), 0)] = 0;
    return dst;
}

unsigned short* SStringUtils::Strdup(const char* s, unsigned long n, int useLanguageScript) {
    if (!s) return nullptr;
    if (n == 0) n = strlen(s);
    // n + 1 runes suffice, since each rune takes at least one byte.
    return ConvertBytes(new unsigned short[n + 1], s, n, useLanguageScript);
}

unsigned short* SStringUtils::Strdup(unsigned short* dst, const char* s, unsigned long n,
                                     int useLanguageScript) {
    if (!s) return nullptr;
    if (n == 0) n = strlen(s);
    return ConvertBytes(dst, s, n, useLanguageScript);
}

// Grows only when asked for more runes than it holds, dropping the old contents. A first request
// for 10 allocates 22 bytes, 5 then reuses them, and 20 replaces them with 42.
char* SStringUtils::GetScratchBuffer(unsigned long n) {
    if (!gScratch || gScratchRunes < n) {
        delete[] gScratch;
        gScratch = nullptr;
        gScratch = new char[2 * n + 2];
        gScratchRunes = n;
    }
    return gScratch;
}

void SStringUtils::FreeTextGlobals() {
    delete[] gScratch;
    gScratch = nullptr;
    gScratchRunes = 0;
    // The character-style and paragraph-style lists are released here too once they exist.
}
