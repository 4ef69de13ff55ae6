#pragma once
// The %xx escaping of URL texts. TURL takes these as its own static operations by deriving
// from TURLEscapes, so callers write TURL::Escape.
//
// Each answer lives in an area of its function and stays valid until the next call of the same
// function; the areas grow with the text, so a long URL is never cut.

// Class bits of the printable characters: kURLSafe (1 and 2, the same set) and kURLPath (4,
// the safe characters plus # $ % / ?).
enum { kURLSafe = 1, kURLSafeToo = 2, kURLPath = 4 };

// The mask that keeps the safe characters, the equals sign and the comma.
constexpr unsigned char kURLKeepQuery = 'k';

struct TURLEscapes {
    // Every character outside the classes of the mask becomes % and two upper-case hex digits.
    static const char* Escape(const char* text, unsigned char mask);
    static const char* EscapeFilename(const char* text);
    // Escapes each component of a path and keeps the separators.
    static const char* EscapeSeparatedFilename(const char* path, char separator);
    static bool HasSpecialCharacters(const char* text);
    // Decodes %xx (either case); other percent signs stay.
    static const char* UnEscape(const char* text);
};
