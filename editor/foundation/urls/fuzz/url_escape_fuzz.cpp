// Escapes and unescapes the input's text, its first byte giving the mask of kept classes.

#include <string>

#include "editor/foundation/urls/url_escape.h"
#include "testing/fuzz_entry.h"

namespace url_escape_fuzz {

int FuzzOne(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const unsigned char mask = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string escaped = TURLEscapes::Escape(text.c_str(), mask);
    TURLEscapes::UnEscape(escaped.c_str());
    TURLEscapes::UnEscape(text.c_str());
    TURLEscapes::EscapeFilename(text.c_str());
    TURLEscapes::EscapeSeparatedFilename(text.c_str(), '/');
    TURLEscapes::EscapeSeparatedFilename(text.c_str(), static_cast<char>(mask));
    TURLEscapes::HasSpecialCharacters(text.c_str());
    return 0;
}

FUZZ_ENTRY("url_escape");

}  // namespace url_escape_fuzz
