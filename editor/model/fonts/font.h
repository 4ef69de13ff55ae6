#pragma once
// Shared fonts: TFont is a family at a point size in a face, with the widths and metrics that
// layout and painting read; TFontFamily holds the fonts of one face name. The font manager
// (font_manager.h) hands them out; the platform side is TPlatformFont (platform_font.h).

#include <cstdint>

#include "editor/foundation/drawing/geometry.h"
#include "editor/foundation/objects/ref_counted.h"

class TFontFamily;
class TFontManager;
class TObjectList;

// Face bits, the first five bits of a character style.
enum : int32_t {
    kBoldFace = 0x1,
    kItalicFace = 0x2,
    kUnderlineFace = 0x4,
    kOutlineFace = 0x8,
    kShadowFace = 0x10,
};

class TFont : public TRefCntObject {
public:
    // Joins the family's list of fonts. Widths and metrics stay 0 until measured.
    TFont(TFontFamily* family, int16_t pointSize, int32_t face);
    ~TFont() override;

    // The family id.
    unsigned long Hash() const override;
    // The same family id, point size and face.
    int IsEqual(const TObject* other) const override;

    // The sum of CharWidth over count characters, -1 for zero-terminated text.
    virtual int16_t TextWidth(const unsigned short* text, int count);
    // The widths entry below 256; entry 131 for every double-byte character.
    virtual int16_t CharWidth(unsigned short rune);
    // How many characters of the zero-terminated text are taken until their widths reach
    // width; the character that crosses it counts.
    virtual int CharsThatFit(const unsigned short* text, int32_t width);

    // Bytes of the current script: a lead byte with the byte after it is one character of
    // width entry 131.
    int16_t TextWidth(const char* text, int count);
    // (0, -ascent, width, descent); the empty rectangle for NULL text.
    TRect MeasureText(const char* text, int count);

    int16_t GetFamilyID() const;
    const unsigned short* GetFamilyName() const;
    TFontFamily* GetFamily() const { return fFamily; }
    int32_t GetFace() const { return fFace; }
    int16_t GetPointSize() const { return fPointSize; }
    int16_t GetHeight() const { return fHeight; }
    int16_t GetAscent() const { return fAscent; }
    int16_t GetDescent() const { return fDescent; }
    int16_t GetScript() const { return fScript; }
    // The largest of width entries 0 to 254.
    int32_t GetWidest();
    // This font when the face matches, else the manager's font of this family and size in it.
    TFont* GetVariant(int32_t face);
    TFont* GetSizeVariant(int16_t points);

protected:
    // The last reference leaves the family (a family left without fonts and manager goes with
    // it), then the font is deleted.
    void NoMoreReferences() override;

    TFontFamily* fFamily;
    int16_t fWidths[256] = {};
    int16_t fHeight = 0;
    int16_t fPointSize;
    int16_t fAscent = 0;
    int16_t fDescent = 0;
    int32_t fWidest = 0;
    int32_t fFace;
    int16_t fScript = 0;
};

class TFontFamily : public TObject {
public:
    // name: 16-bit text, copied.
    TFontFamily(const unsigned short* name, int32_t scalable, int16_t script);
    // Deletes the fonts still in the list.
    ~TFontFamily() override;

    const unsigned short* GetName() const { return fName; }
    int16_t GetID() const { return fID; }
    int32_t IsFixedPitch() const { return fFixedPitch; }
    int32_t IsScalable() const { return fScalable; }
    int16_t GetScript() const { return fScript; }
    TFontManager* GetManager() const { return fManager; }
    int CountFonts() const;
    // The font of that size and face in the list; NULL when none.
    TFont* FindFont(int16_t pointSize, int32_t face) const;
    // Calls f on each font of the list.
    template <typename F>
    void ForEachFont(F f) const;

private:
    friend class TFont;
    friend class TFontManager;

    void AddFont(TFont* font);
    void RemoveFont(TFont* font);
    TFont* FontAt(int index) const;

    TObjectList* fFonts = nullptr;  // made with the first font; the fonts are not owned
    unsigned short* fName;
    int16_t fID = 0;
    int32_t fFixedPitch = 0;
    int32_t fScalable;
    TFontManager* fManager = nullptr;
    int16_t fScript;
};

template <typename F>
void TFontFamily::ForEachFont(F f) const {
    for (int i = 0, n = CountFonts(); i < n; ++i)
        f(FontAt(i));
}
