#pragma once
// Shared character styles: the values a run of characters is drawn with (font, colour, family,
// style bits), the one TCharStyle of each combination, the change records of the edit actions
// and the pair of counted references (style and bundle) that runs and texts hold.

#include <cstdint>

#include "editor/foundation/objects/ref_counted.h"

class TAttributeBundle;
struct TAttributeChange;
class TColorEntry;
class TFont;
class TObjectList;
class TOutputStream;

// Character style bits.
enum : int32_t {
    kBoldStyle = 0x0001,
    kItalicStyle = 0x0002,
    kUnderlineStyle = 0x0004,
    kCiteStyle = 0x0020,
    kEmphStyle = 0x0040,
    kStrongStyle = 0x0080,
    kVarStyle = 0x0100,
    kStrikeStyle = 0x0200,
    kCodeStyle = 0x0400,
    kKeybStyle = 0x0800,
    kSampStyle = 0x1000,
    kTTStyle = 0x2000,
    kLinkStyle = 0x4000,
    kRawStyle = 0x8000,
    kTagStyle = 0x10000,
    kMonospacedStyles = kCodeStyle | kKeybStyle | kSampStyle | kTTStyle,
};

// Character change kinds, and the modes of a `TFontSpec`.
enum : int32_t {
    kFamilyChange = 0x01,
    kFaceChange = 0x02,
    kSizeChange = 0x04,
    kSizeStepChange = 0x08,
    kRelativeSizeChange = 0x10,
    kColorChange = 0x20,
    kStyleBitsChange = 0x80,
};
enum : int32_t { kToggleMode = 0, kSetMode = 1, kClearMode = 2 };

// A style reference pair: counted references to a style and its bundle (the link bundle of a
// character run, the paragraph bundle of a paragraph run). The bundle is released first.
class TStyleRefPair {
public:
    TStyleRefPair(MRefCounted* style = nullptr, MRefCounted* bundle = nullptr) : fStyle(style), fBundle(bundle) {}

    TObject* GetStyleObject() const;
    TAttributeBundle* GetBundle() const;
    // Both styles NULL or equal, and both bundles NULL or alike in content.
    int IsEqual(const TStyleRefPair& other) const;

    TCountedRef fStyle;
    TCountedRef fBundle;
};

class TCharStyleValues {
public:
    TCharStyleValues();

    TFont* GetFont() const;
    // Derives the face from the bits, takes the monospaced family for the code bits, and
    // re-finds the font when its family or face no longer agree.
    void ResolveFont();
    void SetFamily(int16_t family);
    void SetFont(int16_t family, TFont* font);
    // NULL is the default entry.
    void SetColor(TColorEntry* colour);
    // Bits, family, font and colour equal (the font and colour by identity).
    int IsEqual(const TCharStyleValues& other) const;

    TCountedRef fFont;
    TColorEntry* fColor;
    int32_t fFamily;
    int32_t fBits;
};

// A family id with script ids resolved; the default family for one that names no family.
int16_t NormalizeFamily(int16_t id);
// The face bits that style bits draw with.
int32_t FaceForBits(int32_t bits);

class TCharStyle : public TRefCntObject {
public:
    explicit TCharStyle(const TCharStyleValues& values) : fValues(values) {}

    TObject* Clone() const override;

    // The listed style of these values, made and listed when there is none. The caller takes
    // its own count.
    static TCharStyle* Find(const TCharStyleValues& values);
    // Bits 0; without a font, the current script's base font and family.
    static TCharStyle* Find(int16_t family, TFont* font, TColorEntry* colour);
    static TCharStyle* Find(int32_t bits, int16_t family, TFont* font, TColorEntry* colour);
    static TCharStyle* FindForFont(int16_t family, int32_t face, int16_t size, TColorEntry* colour);
    static int CountListed();

    const TCharStyleValues& GetValues() const { return fValues; }
    int32_t GetBits() const { return fValues.fBits; }
    TFont* GetFont() const { return fValues.GetFont(); }
    TColorEntry* GetColor() const { return fValues.fColor; }
    void Dump(TOutputStream& out) const;

protected:
    // Leaves the list, then ends.
    void NoMoreReferences() override;

private:
    TCharStyleValues fValues;
};

TCharStyle* GetDefaultCharStyle();
void SetDefaultCharStyle(TCharStyle* style);
TCharStyle* GetCharStyleForHTMLSize(int size);
void FreeCharStyles();
// "  Char Style List:\n", each listed style, then "  ===\n".
void DumpCharStyles(TOutputStream& out);
// The frame the style-list dumps share, around each listed style written by dump.
void DumpStyleList(TOutputStream& out, const char* title, TObjectList* list,
                   void (*dump)(const TObject* style, TOutputStream& out));

// What a character change sets.
struct TFontSpec {
    TFontSpec();
    int32_t fBits;
    int16_t fFamily;
    int32_t fFace;
    int16_t fSize;
    int32_t fMode;
    TColorEntry* fColor;
    TFont* fFont;  // not counted: a hint that is used when it matches
};

// Replaces pair's style by the style the change makes of it.
void ApplyCharChange(TStyleRefPair& pair, int32_t kind, const TFontSpec& spec);
// The family of the first name of the link bundle's FACE, or -1 when it names none.
int16_t FamilyOfFaceName(const TAttributeBundle* bundle);
// The FACE text up to its first comma; a new[] string the caller deletes, or NULL.
unsigned short* GetFaceName(const TStyleRefPair& pair);
// Applies an attribute change to the bundle a reference holds, copying it first when shared.
void ApplyBundleChange(TCountedRef& bundle, const TAttributeChange& change);
