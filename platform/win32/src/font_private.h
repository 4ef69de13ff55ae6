#pragma once
// The drawing layer's fonts behind CFont: a logical font realised as a raw font of the
// resolved family, with whole-unit metrics and advances, and the code pages text arrives in.

#include <QFont>
#include <QRawFont>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/win32/src/gdi_private.h"

struct GdiGlyph {
    quint32 index = 0;
    int32_t advance = 0;
    ABC abc{};
    ABCFLOAT abcFloat{};
};

struct GdiFontFace {
    // The glyph of a character, measured on first use.
    const GdiGlyph& Glyph(char32_t code);

    QFont font;
    QRawFont raw;
    BYTE charSet = ANSI_CHARSET;
    int codePage = 1252;
    bool antialias = true;
    bool underline = false;
    bool strikeOut = false;
    int32_t underlineOffset = 0;  // below the baseline
    int32_t strikeOutOffset = 0;  // above the baseline
    int32_t lineWidth = 1;
    TEXTMETRIC metrics{};
    std::unordered_map<char32_t, GdiGlyph> glyphs;
};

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

// Null when the process has no GUI application (fonts need the font database) or the font
// cannot be realised.
GdiFontFace* FaceOf(GdiFont& font);
GdiFontFace* DcFace(const DeviceContext& dc);
