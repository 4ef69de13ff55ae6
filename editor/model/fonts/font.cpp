/*
 * Shared, reference-counted fonts and the families that list them. A font joins its family's list
 * when built and leaves it when its last reference goes; the family's list does not own the fonts,
 * but a destroyed family deletes those still in it. A family with no manager is deleted once its
 * last font leaves, while size and face variants are looked up through the manager. Width
 * measuring reads a 256-entry table, with one shared entry for all double-byte characters.
 */
#include "editor/model/fonts/font.h"

#include "editor/foundation/objects/object_list.h"
#include "editor/foundation/text/string_utils.h"
#include "editor/model/fonts/font_manager.h"
#include "editor/model/fonts/script_system.h"

namespace {

// The width entry that stands for every double-byte character.
constexpr int kDoubleByteEntry = 131;

}  // namespace

TFont::TFont(TFontFamily* family, int16_t pointSize, int32_t face)
    : fFamily(family), fPointSize(pointSize), fFace(face) {
    // The family must exist and outlive this font, since every family query goes through it.
    fFamily->AddFont(this);
}

TFont::~TFont() = default;

// Hashing only the family id puts all sizes and faces of a family in one bucket; IsEqual tells
// them apart.
unsigned long TFont::Hash() const { return static_cast<unsigned long>(GetFamilyID()); }

int TFont::IsEqual(const TObject* other) const {
    const TFont* font = dynamic_cast<const TFont*>(other);
    return font != nullptr && font->GetFamilyID() == GetFamilyID() && font->fPointSize == fPointSize &&
           font->fFace == fFace;
}

int16_t TFont::TextWidth(const unsigned short* text, int count) {
    if (text == nullptr)
        return 0;
    int32_t width = 0;
    // A negative count stops at the zero character; the sum is kept in 32 bits and truncated to 16
    // on return.
    for (int i = 0; count < 0 ? text[i] != 0 : i < count; ++i)
        width += CharWidth(text[i]);
    return int16_t(width);
}

int16_t TFont::CharWidth(unsigned short rune) { return fWidths[rune < 256 ? rune : kDoubleByteEntry]; }

int TFont::CharsThatFit(const unsigned short* text, int32_t width) {
    int count = 0;
    // The width is checked before each character, so the crossing one counts: with widths of 5 and
    // a width of 12, sums 0, 5 and 10 are below 12 and 3 is returned. A width of 0 or less gives
    // 0.
    for (int32_t sum = 0; text != nullptr && text[count] != 0 && sum < width; ++count)
        sum += CharWidth(text[count]);
    return count;
}

int16_t TFont::TextWidth(const char* text, int count) {
    if (text == nullptr)
        return 0;
    int32_t width = 0;
    for (int i = 0; count < 0 ? text[i] != 0 : i < count; ++i) {
        unsigned char byte = static_cast<unsigned char>(text[i]);
        // A lead byte counts as a pair only when a second byte follows within the count; a lone
        // lead byte at the end uses its own entry.
        bool pair = IsLeadByte(byte) && (count < 0 ? text[i + 1] != 0 : i + 1 < count);
        if (pair) {
            width += fWidths[kDoubleByteEntry];
            ++i;
        } else {
            width += fWidths[byte];
        }
    }
    return int16_t(width);
}

TRect TFont::MeasureText(const char* text, int count) {
    if (text == nullptr)
        return TRect::kEmpty;
    return TRect(0, -fAscent, TextWidth(text, count), fDescent);
}

int16_t TFont::GetFamilyID() const { return fFamily->GetID(); }

const unsigned short* TFont::GetFamilyName() const { return fFamily->GetName(); }

int32_t TFont::GetWidest() {
    // The maximum is cached; while every entry is 0 the scan runs again on each call.
    if (fWidest == 0)
        for (int i = 0; i < 255; ++i)
            if (fWidths[i] > fWidest)
                fWidest = fWidths[i];
    return fWidest;
}

TFont* TFont::GetVariant(int32_t face) {
    TFontManager* manager = fFamily->GetManager();
    // The manager may hand back a different font object, or this one when it already matches.
    if (face == fFace || manager == nullptr)  // a family without manager lives only until exit
        return this;
    return manager->GetFont(GetFamilyID(), fPointSize, face);
}

TFont* TFont::GetSizeVariant(int16_t points) {
    TFontManager* manager = fFamily->GetManager();
    if (points == fPointSize || manager == nullptr)
        return this;
    return manager->GetFont(GetFamilyID(), points, fFace);
}

void TFont::NoMoreReferences() {
    TFontFamily* family = fFamily;
    // The family is saved first because this font is deleted last and its pointer must not be read
    // after leaving.
    family->RemoveFont(this);
    if (family->CountFonts() == 0 && family->GetManager() == nullptr)
        delete family;
    delete this;
}

TFontFamily::TFontFamily(const unsigned short* name, int32_t scalable, int16_t script)
    : fName(SStringUtils::Strdup(name)), fScalable(scalable), fScript(script) {
    // A failed copy leaves an empty name, so GetName never returns null.
    if (fName == nullptr)
        fName = new unsigned short[1]{0};
}

TFontFamily::~TFontFamily() {
    if (fFonts != nullptr) {
        // The fonts go first; none of them may come back to this family as it goes.
        while (fFonts->GetCount() > 0) {
            // Each font is taken out of the list before its delete, so nothing dereferences a font
            // already gone.
            TFont* font = static_cast<TFont*>(fFonts->RemoveLast());
            delete font;
        }
        delete fFonts;
    }
    delete[] fName;
}

int TFontFamily::CountFonts() const { return fFonts ? fFonts->GetCount() : 0; }

// No bounds check; callers keep the index below CountFonts.
TFont* TFontFamily::FontAt(int index) const { return static_cast<TFont*>(fFonts->ElementAt(index)); }

TFont* TFontFamily::FindFont(int16_t pointSize, int32_t face) const {
    for (int i = 0, n = CountFonts(); i < n; ++i) {
        TFont* font = FontAt(i);
        if (font->GetPointSize() == pointSize && font->GetFace() == face)
            return font;
    }
    return nullptr;
}

void TFontFamily::AddFont(TFont* font) {
    if (fFonts == nullptr)
        fFonts = new TObjectList(4, 0);
    fFonts->AddLast(font);
}

void TFontFamily::RemoveFont(TFont* font) {
    if (fFonts != nullptr)
        fFonts->Remove(font, MatchIdentical);
}
