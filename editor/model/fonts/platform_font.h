#pragma once
// TPlatformFont: the platform side of a font. It makes the GDI font of its family, size and face,
// measures it on an information context of the display (or on the printer while printing), and
// answers the widths of double-byte characters exactly. It also asks the system which font
// families there are. Linked in, the platform fonts serve the drawing ports' text.

#include <cstdint>

#include "editor/model/fonts/font.h"

class CDC;
class CFont;
struct LOGFONT;

class TPlatformFont : public TFont {
public:
    // Takes the font's metrics and widths on the display: measured once for each family, size
    // and face, and kept for the fonts of the same description made later. The display's
    // information context and the GDI font are made when first needed.
    TPlatformFont(TFontFamily* family, int16_t pointSize, int32_t face);
    ~TPlatformFont() override;

    // Below 256 the widths entry; a double-byte character is measured as its two bytes.
    int16_t CharWidth(unsigned short rune) override;

    // A new GDI font of the family, size and face for the context, owned by the caller; NULL
    // when it cannot be made.
    virtual CFont* NewCFont(CDC* dc);
    // Takes the metrics and widths on the context, of font, or of the font's own GDI font
    // (made on first use) when font is NULL.
    virtual void Measure(CDC* dc, CFont* font);

    // Whether the system has a family of the face name (8-bit, in the code page of its
    // script); sets whether it is scalable and its script.
    static int HasSystemFont(const char* faceName, int32_t* scalable, int16_t* script);
    // Registers every scalable family the manager does not have, vertical faces aside.
    static void RegisterSystemFonts(TFontManager* manager);
    // The logical font of the font's own GDI font; FALSE when it has none.
    int GetLogFont(LOGFONT* logFont) const;
    // Measures every font of every family on the context (when printing starts and ends).
    static void MeasureAllFonts(CDC* dc);

private:
    // Makes the display's information context and the font's own GDI font, selected into it,
    // when they are not made yet; answers whether both are there.
    bool MakeOwnFont() const;

    mutable CFont* fCFont = nullptr;  // owned; made on first use
    mutable CDC* fDC = nullptr;       // the display's information context; owned
};

// The script code of a GDI character set.
int16_t CharsetToScriptCode(uint8_t charset);
