#pragma once
// Script-dependent character services: word classes of double-byte characters, the line-break
// classes that keep opening brackets off line ends and closing punctuation off line starts, and
// the conversions between full-width and half-width forms that find and replace use.

#include <cstdint>

// Word class in the current script: 0 no word, 1 letters and digits, 2 half-width katakana,
// 3 full-width letters and digits, 4 hiragana, 5 katakana, 6 ideographs.
int GetCharClass(unsigned short c);
// A line may not break after it.
int IsOpeningChar(unsigned short c);
// A line may not break before it.
int IsClosingChar(unsigned short c);

// Each changes *c to its other width in the script and answers whether it changed.
int ToggleLetterWidth(unsigned short* c, int16_t script);
int ToggleDigitWidth(unsigned short* c, int16_t script);
// A voiced or semi-voiced katakana in half width is carried as one value: the base byte with
// 0xDE or 0xDF in the high byte.
int ToggleKatakanaWidth(unsigned short* c, int16_t script);
int ToggleSymbolWidth(unsigned short* c, int16_t script);
// The full-width form of a single-byte character in a double-byte script, 0 when none.
unsigned short GetFullWidthForm(unsigned char c, int16_t script);

struct TWidthOptions {
    int doubleBytePattern = 0;
    int letters = 0;
    int digits = 0;
    int katakana = 0;
    int symbols = 0;
};

// Rewrites *buffer (malloc'ed, count characters) into a new malloc'ed, zero-terminated buffer
// with every enabled conversion applied; the old one is freed and *count updated.
void ConvertWidths(const TWidthOptions& options, unsigned short** buffer, long* count, int32_t charset);
// Whether c belongs to an enabled class in the width the search must also match.
int IsWidthVariant(unsigned short c, const TWidthOptions& options, const unsigned short* pattern, long count,
                   int32_t charset);
