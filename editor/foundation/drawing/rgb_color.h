#pragma once
// The colour value of the editor, with its Windows and HTML forms.

#include <cstdint>

#include "platform/win32/types.h"


// Components are 0 to 255 in every colour but the two greys of the horizontal rule, of which
// only the low 8 bits reach the screen; the writers assume 0 to 255.
class TRGBColor {
public:
    TRGBColor() : red(0), green(0), blue(0) {}
    TRGBColor(uint16_t inRed, uint16_t inGreen, uint16_t inBlue)
        : red(inRed), green(inGreen), blue(inBlue) {}
    explicit TRGBColor(COLORREF color);
    // Three bytes stored blue, green, red, as in the colour tables of Windows bitmaps.
    explicit TRGBColor(const unsigned char* blueGreenRed);

    bool operator==(const TRGBColor& other) const {
        return red == other.red && green == other.green && blue == other.blue;
    }
    bool operator!=(const TRGBColor& other) const { return !(*this == other); }

    // Palette-relative, so that drawing uses the program palette.
    COLORREF GetPaletteRGB() const;
    // "#RRGGBB" in upper-case digits: the form of the pasteboard file. out holds 8 bytes.
    void Format(char* out) const;
    // "#rrggbb" in lower-case digits: the form of every HTML attribute the editor writes.
    void FormatLowerHex(char* out) const;

    // A hash sign (optional) followed by six hexadecimal digits or one of the 140 colour names
    // in any case. Answers 1 and sets out, or 0 leaving out unchanged.
    static int Parse(const char* text, TRGBColor* out);
    // No validation: callers check the character is a hexadecimal digit first.
    static int HexDigitValue(char c);

    static const TRGBColor kBlack;
    static const TRGBColor kWhite;
    static const TRGBColor kLightGray;
    static const TRGBColor kSilver;
    static const TRGBColor kGray;
    static const TRGBColor kRed;
    static const TRGBColor kGreen;
    static const TRGBColor kBlue;
    static const TRGBColor kPurple;

    uint16_t red;
    uint16_t green;
    uint16_t blue;
};

// Appends src to the zero-terminated dst without its double quotes; the caller guarantees room.
void AppendUnquoted(char* dst, const char* src);
