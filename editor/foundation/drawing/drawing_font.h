#pragma once
// What a drawing port asks of the font it draws text in: the advance width of a rune and a GDI
// font for its device context. The model's fonts implement it.

#include <cstdint>

class CDC;
class CFont;

class MDrawingFont {
public:
    // The advance width of a rune (a double-byte character is one rune, lead byte high).
    virtual int16_t CharWidth(unsigned short rune) = 0;
    // A new GDI font for the context, owned by the caller; NULL when the font has none.
    virtual CFont* NewCFont(CDC* dc) = 0;

protected:
    ~MDrawingFont() = default;
};
