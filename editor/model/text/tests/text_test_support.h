#pragma once
// Shared helpers of the text tests: 16-bit strings from literals and the text's characters.

#include <string>

#include "editor/model/text/text.h"
#include "platform/win32/device_context.h"

inline std::u16string U(const char* s) {
    std::u16string out;
    while (*s)
        out += static_cast<char16_t>(static_cast<unsigned char>(*s++));
    return out;
}

inline const unsigned short* Runes(const std::u16string& s) { return reinterpret_cast<const unsigned short*>(s.c_str()); }

// The characters without the terminator.
inline std::u16string Chars(const TText& text) {
    std::u16string out;
    for (long i = 0; i < text.GetLength() - 1; ++i)
        out += static_cast<char16_t>(text.GetChar(i));
    return out;
}

// Styles measure with the system's fonts.
inline void NeedFonts() { EnsureGuiApplication(); }
