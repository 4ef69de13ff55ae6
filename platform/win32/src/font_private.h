#pragma once
// The drawing layer's fonts behind CFont: a logical font realised as a raw font of the
// resolved family, with whole-unit metrics and advances, and the code pages text arrives in.

#include <QFont>
#include <QRawFont>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/win32/src/code_page.h"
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

// Null when the process has no GUI application (fonts need the font database) or the font
// cannot be realised.
GdiFontFace* FaceOf(GdiFont& font);
GdiFontFace* DcFace(const DeviceContext& dc);
