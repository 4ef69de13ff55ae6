#pragma once
// Byte strings (a double-byte character is a lead and a trail byte) and rune strings (one
// 16-bit rune per character, lead byte high), with the conversions between them. A NULL source
// answers NULL (Strlen 0) and leaves the destination alone.

#include <cstdint>

class SStringUtils {
public:
    // Byte strings.
    static char* strdup(const char* s, unsigned long n = 0);
    static char* strlast(char* s);
    static const char* strlast(const char* s);
    static void LowerCase(char* s);
    static void UpperCase(char* s);
    static void UpperCase(const char* s, char* out);
    static char* strchr(const char* s, char c);
    static char* delim(char* s, char c);
    static char* Strpbrk(const char* s, const char* set, short script);
    static long StringSearch(const char** table, int count, const char* text);
    // The text stays valid until the next call.
    static const char* GetCString(unsigned long id);

    // Rune strings.
    static unsigned short CharToRune(char c) { return (unsigned char)c; }
    static unsigned int Strlen(const unsigned short* s);
    static unsigned short* Strcpy(unsigned short* dst, const unsigned short* src);
    static unsigned short* Strncpy(unsigned short* dst, const unsigned short* src, unsigned long n);
    static unsigned short* Strcat(unsigned short* dst, const unsigned short* src);
    static unsigned short* Strchr(const unsigned short* s, unsigned short r);
    static unsigned short* Strlast(unsigned short* s);
    static const unsigned short* Strlast(const unsigned short* s);
    static unsigned short* Strdup(const unsigned short* s, unsigned long n = 0);
    static int Strcmp(const unsigned short* a, const unsigned short* b, int upper);
    static void LowerCase(unsigned short* s);
    static void UpperCase(unsigned short* s);
    static void UpperCase(const unsigned short* s, unsigned short* out);

    // Conversions; pairs are those of the current script, or of the language's when asked.
    static char* strdup(const unsigned short* s, unsigned long n, int upper);
    static char* strcpy(char* dst, const unsigned short* src);
    static unsigned short* Strdup(const char* s, unsigned long n, int useLanguageScript);
    static unsigned short* Strdup(unsigned short* dst, const char* s, unsigned long n,
                                  int useLanguageScript);

    // Text globals.
    static char* GetScratchBuffer(unsigned long n);
    static void FreeTextGlobals();
};
