/*
 * Character styles are interned. Find looks for an entry with equal values in a lazily made global
 * list and adds one only when none matches, so equal styles share one object, and NoMoreReferences
 * takes a style out of the list and deletes it. The values are style bits, a family, a font and a
 * colour, and ResolveFont derives the face the bits call for. ApplyCharChange turns a font spec
 * and a change kind into new values and gets their shared style through Find. Face-name parsing,
 * bundle changes and a debug dump complete the file.
 */
#include "editor/model/text/char_style.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "editor/foundation/drawing/color_table.h"
#include "editor/foundation/objects/object_list.h"
#include "editor/foundation/text/stream.h"
#include "editor/foundation/text/string_utils.h"
#include "editor/model/fonts/font_manager.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"

namespace {

// Created on first use by CharStyleList and deleted by FreeCharStyles.
TObjectList* gCharStyles = nullptr;
// A counted reference, so the default style stays alive as long as it is the default.
TCountedRef gDefaultCharStyle;

TObjectList& CharStyleList() {
    if (gCharStyles == nullptr)
        gCharStyles = new TObjectList(1, 0);
    return *gCharStyles;
}

}  // namespace

// Null when the style held is not a TObject.
TObject* TStyleRefPair::GetStyleObject() const { return dynamic_cast<TObject*>(fStyle.Get()); }

TAttributeBundle* TStyleRefPair::GetBundle() const { return static_cast<TAttributeBundle*>(fBundle.Get()); }

// Styles must both be null or be equal. Two null bundles are equal, one null bundle is not, and
// otherwise the same pointer or IsSameAs decides.
int TStyleRefPair::IsEqual(const TStyleRefPair& other) const {
    TObject* a = GetStyleObject();
    TObject* b = other.GetStyleObject();
    if ((a == nullptr) != (b == nullptr) || (a && !a->IsEqual(b)))
        return 0;
    TAttributeBundle* x = GetBundle();
    TAttributeBundle* y = other.GetBundle();
    if (x == nullptr || y == nullptr)
        return x == y;
    return x == y || x->IsSameAs(y);
}

int16_t NormalizeFamily(int16_t id) {
    TFontManager* manager = GetFontManager();
    int16_t family = manager->ResolveFamily(id);
    // An id for which the manager has no family falls back to the default family.
    return manager->GetFamily(family) ? family : manager->GetDefaultFamily();
}

TCharStyleValues::TCharStyleValues() : fColor(TColorTable::GetEntry()), fFamily(0), fBits(0) {}

TFont* TCharStyleValues::GetFont() const { return static_cast<TFont*>(fFont.Get()); }

// Example: bold and link bits give the bold and underline faces. The outline and shadow bits pass
// through unchanged.
int32_t FaceForBits(int32_t bits) {
    int32_t face = 0;
    if (bits & (kBoldStyle | kStrongStyle))
        face |= kBoldFace;
    if (bits & (kItalicStyle | kCiteStyle | kEmphStyle | kVarStyle))
        face |= kItalicFace;
    if (bits & (kUnderlineStyle | kLinkStyle))
        face |= kUnderlineFace;
    return face | (bits & (kOutlineFace | kShadowFace));
}

void TCharStyleValues::ResolveFont() {
    int32_t face = FaceForBits(fBits);
    // The point size comes from the current font, or from the base font when there is none yet.
    TFont* font = GetFont() ? GetFont() : GetBaseFont();
    int16_t size = font->GetPointSize();
    // Monospaced styles force the fixed family, whatever family was set before.
    if (fBits & kMonospacedStyles) {
        int16_t fixed = 0;
        GetFixedFont(&fixed);
        fFamily = fixed;
    }
    int16_t family = NormalizeFamily(static_cast<int16_t>(fFamily));
    // A new font is fetched, at the same size, only when the family or the face differs.
    if (GetFont() == nullptr || GetFont()->GetFamilyID() != family || GetFont()->GetFace() != face)
        fFont = GetFontManager()->GetFont(family, size, face);
}

void TCharStyleValues::SetFamily(int16_t family) {
    TFont* font = GetFont();
    int16_t resolved = NormalizeFamily(family);
    // Without a font it asks for size 12 and a plain face. fFamily then becomes whatever family
    // the font reports.
    if (font == nullptr || font->GetFamilyID() != resolved)
        fFont = GetFontManager()->GetFont(family, font ? font->GetPointSize() : 12, font ? font->GetFace() : 0);
    fFamily = GetFont()->GetFamilyID();
}

void TCharStyleValues::SetFont(int16_t family, TFont* font) {
    TFont* old = GetFont();
    fFamily = family;
    // When the face changes, the old style bits no longer describe the font, so they are cleared.
    if (font && old && font->GetFace() != old->GetFace())
        fBits = 0;
    fFont = font;
}

// Null gets the default colour entry.
void TCharStyleValues::SetColor(TColorEntry* colour) { fColor = colour ? colour : TColorTable::GetEntry(); }

int TCharStyleValues::IsEqual(const TCharStyleValues& other) const {
    // Fonts are compared by pointer, not by their attributes.
    return fBits == other.fBits && fFamily == other.fFamily && fFont.Get() == other.fFont.Get() &&
           fColor == other.fColor;
}

TObject* TCharStyle::Clone() const { return new TCharStyle(fValues); }

// A linear search; a new style goes to the end of the list. The returned style is the shared one.
TCharStyle* TCharStyle::Find(const TCharStyleValues& values) {
    TObjectList& list = CharStyleList();
    for (int i = 0, n = list.GetCount(); i < n; ++i) {
        TCharStyle* style = static_cast<TCharStyle*>(list.ElementAt(i));
        if (style->fValues.IsEqual(values))
            return style;
    }
    TCharStyle* style = new TCharStyle(values);
    list.InsertAt(style, list.GetCount());
    return style;
}

TCharStyle* TCharStyle::Find(int16_t family, TFont* font, TColorEntry* colour) {
    TCharStyleValues values;
    // Without a font, the base font is used, and GetBaseFont writes its family into family.
    if (font == nullptr)
        font = GetBaseFont(&family);
    values.fFont = font;
    values.fFamily = family;
    values.SetColor(colour);
    return Find(values);
}

TCharStyle* TCharStyle::Find(int32_t bits, int16_t family, TFont* font, TColorEntry* colour) {
    TCharStyleValues values;
    if (font == nullptr)
        font = GetBaseFont(&family);
    values.fFont = font;
    values.fFamily = family;
    values.SetColor(colour);
    values.fBits = bits;
    // The bits pick the face: for example, bold bits give the bold font of the same family and
    // size.
    values.ResolveFont();
    return Find(values);
}

TCharStyle* TCharStyle::FindForFont(int16_t family, int32_t face, int16_t size, TColorEntry* colour) {
    return Find(family, ::GetFont(family, size, face), colour);
}

// Answers 0 before any style has been listed.
int TCharStyle::CountListed() { return gCharStyles ? gCharStyles->GetCount() : 0; }

void TCharStyle::NoMoreReferences() {
    // Removed by identity, not by equal values, and then deleted.
    if (gCharStyles)
        gCharStyles->Remove(this, MatchIdentical);
    delete this;
}

void TCharStyle::Dump(TOutputStream& out) const {
    static const struct {
        int32_t bit;
        const char* name;
    } kNames[] = {{kLinkStyle, "/Link"}, {kBoldStyle, "/bold"},     {kItalicStyle, "/ital"}, {kUnderlineStyle, "/underline"},
                  {kCiteStyle, "/cite"}, {kEmphStyle, "/emph"},     {kStrongStyle, "/strong"}, {kVarStyle, "/var"},
                  {kCodeStyle, "/code"}, {kKeybStyle, "/keyb"},     {kSampStyle, "/samp"},   {kTTStyle, "/tt"},
                  {kRawStyle, "/alert"}, {kTagStyle, "/tag"}};
    char line[160];
    // Each set bit's name is printed, then "/ " ends the list.
    if (fValues.fBits) {
        for (const auto& n : kNames)
            if (fValues.fBits & n.bit)
                out.PutString(n.name);
        out.PutString("/ ");
    }
    TFont* font = GetFont();
    snprintf(line, sizeof line, " font(%d", fValues.fFamily);
    out.PutString(line);
    // When the font's family differs from the stored one, it is printed after a slash.
    if (font && font->GetFamilyID() != fValues.fFamily) {
        snprintf(line, sizeof line, "/%d", font->GetFamilyID());
        out.PutString(line);
    }
    // The family name is copied so it can be padded by snprintf, then freed.
    char* name = font ? SStringUtils::strdup(font->GetFamilyName(), 0, 0) : nullptr;
    snprintf(line, sizeof line, ".%6s,%d) ink", name ? name : "", font ? font->GetPointSize() : 0);
    delete[] name;
    out.PutString(line);
    int index = -1;
    if (fValues.fColor == nullptr)
        out.PutString("(nil)");
    else if (TColorTable::GetFixedIndex(fValues.fColor, index) && index == 0)
        out.PutString("(black)");
    else if (index == 1)
        out.PutString("(blue)");
    else if (index == 4)
        out.PutString("(red)");
    else {
        const TRGBColor& c = fValues.fColor->color;
        snprintf(line, sizeof line, "(0x%xr 0x%xg 0x%xb)", c.red, c.green, c.blue);
        out.PutString(line);
    }
    snprintf(line, sizeof line, " ref=%d\n", GetReferenceCount());
    out.PutString(line);
}

TCharStyle* GetDefaultCharStyle() {
    // Made on first use with no bits, the base font and the default colour.
    if (gDefaultCharStyle.IsEmpty())
        gDefaultCharStyle = TCharStyle::Find(0, nullptr, nullptr);
    return static_cast<TCharStyle*>(gDefaultCharStyle.Get());
}

void SetDefaultCharStyle(TCharStyle* style) { gDefaultCharStyle = style; }

TCharStyle* GetCharStyleForHTMLSize(int size) {
    int16_t family = 0;
    TFont* font = GetFontForHTMLSize(size, &family);
    return TCharStyle::Find(family, font, nullptr);
}

void FreeCharStyles() {
    // The default style's reference is dropped before the list is deleted and cleared.
    gDefaultCharStyle = nullptr;
    delete gCharStyles;
    gCharStyles = nullptr;
}

void DumpStyleList(TOutputStream& out, const char* title, TObjectList* list,
                   void (*dump)(const TObject* style, TOutputStream& out)) {
    out.PutString(title);
    // A null list prints only the title and the closing line.
    for (int i = 0, n = list ? list->GetCount() : 0; i < n; ++i)
        dump(list->ElementAt(i), out);
    out.PutString("  ===\n");
}

void DumpCharStyles(TOutputStream& out) {
    DumpStyleList(out, "  Char Style List:\n", gCharStyles, [](const TObject* style, TOutputStream& o) {
        static_cast<const TCharStyle*>(style)->Dump(o);
    });
}

// The defaults are toggle mode, size 12, the default family, no colour and no font.
TFontSpec::TFontSpec()
    : fBits(0), fFamily(GetFontManager()->GetDefaultFamily()), fFace(0), fSize(12), fMode(kToggleMode),
      fColor(nullptr), fFont(nullptr) {}

// The face attribute's text up to its first comma: "first,second" gives "first". The caller
// deletes the result with delete[]. The answer is null when there is no bundle, no face attribute
// or no text.
unsigned short* GetFaceName(const TStyleRefPair& pair) {
    TAttributeBundle* bundle = pair.GetBundle();
    TAttribute* face = bundle ? bundle->GetAttribute(kAttrFACE) : nullptr;
    const unsigned short* text = face ? face->GetWideText() : nullptr;
    if (text == nullptr)
        return nullptr;
    unsigned long n = 0;
    while (text[n] && text[n] != ',')
        ++n;
    unsigned short* name = new unsigned short[n + 1];
    std::copy(text, text + n, name);
    name[n] = 0;
    return name;
}

// -1 when there is no face name or no family of that name.
int16_t FamilyOfFaceName(const TAttributeBundle* bundle) {
    TStyleRefPair pair(nullptr, const_cast<TAttributeBundle*>(bundle));
    unsigned short* name = GetFaceName(pair);
    if (name == nullptr)
        return -1;
    TFontFamily* family = GetFontManager()->FindFamily(name, 0);
    delete[] name;
    return family ? family->GetID() : -1;
}

namespace {

// With old 0101 and bits 0011: toggle gives 0110, set gives 0111, and any other mode clears,
// giving 0100.
int32_t ApplyMode(int32_t old, int32_t bits, int32_t mode) {
    return mode == kToggleMode ? old ^ bits : mode == kSetMode ? old | bits : old & ~bits;
}

int16_t ChangedFamily(const TStyleRefPair& pair, const TFontSpec& spec) {
    // A known face-name family in the bundle wins over the spec's family.
    int16_t family = FamilyOfFaceName(pair.GetBundle());
    return family >= 0 ? family : spec.fFamily;
}

}  // namespace

void ApplyCharChange(TStyleRefPair& pair, int32_t kind, const TFontSpec& spec) {
    TCharStyle* style = static_cast<TCharStyle*>(pair.GetStyleObject());
    // Starts from the pair's style, or from the default style when the pair has none. kind is a
    // set of change flags.
    TCharStyleValues values = style ? style->GetValues() : GetDefaultCharStyle()->GetValues();
    TFont* font = values.GetFont() ? values.GetFont() : GetBaseFont();
    int16_t family = font->GetFamilyID();
    int32_t face = font->GetFace();
    int16_t size = font->GetPointSize();
    const int32_t oldBits = values.fBits;
    int32_t bits = oldBits;
    bool fontChange = (kind & (kFamilyChange | kFaceChange | kSizeChange | kSizeStepChange)) != 0;
    // Style bits change only when the spec carries some.
    if ((kind & kStyleBitsChange) && spec.fBits) {
        bits = ApplyMode(oldBits, spec.fBits, spec.fMode);
        // Leaving the monospaced styles needs a family again, taken from the face name or the
        // spec.
        if ((oldBits & kMonospacedStyles) && !(bits & kMonospacedStyles)) {
            family = ChangedFamily(pair, spec);
            fontChange = true;
        }
        // came and went hold the bits gained and lost.
        int32_t came = bits & ~oldBits, went = oldBits & ~bits;
        // Gaining link or raw sets its fixed colour, unless the change also sets a colour. Losing
        // one resets the colour only if it is still that fixed colour, so a colour the user set is
        // kept.
        if ((came | went) & (kLinkStyle | kRawStyle)) {
            if (kind & kColorChange)
                values.SetColor(spec.fColor);
            else {
                TColorEntry* link = TColorTable::GetFixedEntry(1);
                TColorEntry* raw = TColorTable::GetFixedEntry(4);
                if (came & kLinkStyle)
                    values.fColor = link;
                else if (came & kRawStyle)
                    values.fColor = raw;
                if (((went & kLinkStyle) && values.fColor == link) || ((went & kRawStyle) && values.fColor == raw))
                    values.SetColor(nullptr);
            }
        }
    }
    // A colour change does not touch text that was link or raw before; clear mode restores the
    // default colour.
    if ((kind & kColorChange) && !(oldBits & (kLinkStyle | kRawStyle)))
        values.SetColor(spec.fMode == kClearMode ? nullptr : spec.fColor);
    if (kind & kFamilyChange)
        family = ChangedFamily(pair, spec);
    if (kind & kFaceChange) {
        // Face bits are the low style bits, so both change together.
        if (spec.fFace) {
            face = ApplyMode(face, spec.fFace, spec.fMode);
            bits = ApplyMode(bits, spec.fFace, spec.fMode);
        } else {
            face = 0;
            bits &= kLinkStyle | kRawStyle;
        }
    }
    if (kind & kSizeChange)
        size = spec.fSize;
    if (kind & kSizeStepChange)
        size = HTMLSizeToPoints(ClampHTMLSize(PointsToHTMLSize(size) + spec.fSize));
    if (fontChange) {
        TFontManager* manager = GetFontManager();
        TFont* wanted = spec.fFont;
        // The spec's font is reused only when its family, size and face match exactly.
        if (wanted && wanted->GetFamilyID() == NormalizeFamily(family) && wanted->GetPointSize() == size &&
            wanted->GetFace() == face)
            values.fFont = wanted;
        else
            values.fFont = manager->GetFont(family, size, face);
        values.fFamily = family;
    }
    values.fBits = bits;
    // ResolveFont reconciles the font with the new bits, and then Find gives the shared style.
    values.ResolveFont();
    pair.fStyle = TCharStyle::Find(values);
}

void ApplyBundleChange(TCountedRef& ref, const TAttributeChange& change) {
    // The change takes one reference of its own and answers one: hand it ours.
    TAttributeBundle* bundle = static_cast<TAttributeBundle*>(ref.Get());
    // The extra reference keeps the bundle alive while ref is cleared.
    if (bundle)
        bundle->AddReference();
    ref = nullptr;
    TAttributeBundle* result = ApplyAttributeChange(bundle, change, 1);
    // ref takes a reference of its own, so the one handed back by the change is dropped.
    ref = result;
    if (result)
        result->RemoveReference();
}
