#pragma once
// The code pages of the character sets: the bytes text reaches the drawing layer in, decoded to
// Unicode with iconv.

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/fonts.h"

// One character of a text in a code page: its code point and the bytes it came from.
struct DecodedChar {
    char32_t code;
    int32_t start;
    int32_t length;
};

int CodePageOf(BYTE charSet);
std::vector<DecodedChar> DecodeText(int codePage, const char* text, int32_t count);
// The bytes of a text in a code page; characters it lacks become "?".
std::string EncodeText(int codePage, const QString& text);
// The character a character code of the width calls stands for (a byte, or lead × 256 + trail).
char32_t DecodeCharCode(int codePage, UINT code);
