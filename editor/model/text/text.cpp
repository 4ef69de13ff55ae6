/*
 * Builds a text's general behaviour on a few primitives: GetLength, GetChar, CopyChars, Replace,
 * ReplaceFromText and NewText. Each text ends with a terminator that GetLength counts, so copies,
 * comparisons and searches stop at GetLength() - 1. Styles here are one base character style and
 * one base paragraph style for the whole text: the Get...At methods return them with INT_MAX as
 * the run end, and style changes ignore their range and change the base pair. Wide and narrow
 * copies are malloc'ed for the caller to free, except GetNarrowText, which fills a scratch buffer.
 */
#include "editor/model/text/text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "editor/foundation/text/stream.h"
#include "editor/foundation/text/string_utils.h"
#include "editor/model/fonts/double_byte_services.h"
#include "editor/model/fonts/font.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/text/para_style.h"

// Copies n units into a malloc'ed buffer of the given capacity and adds a 0 unless the last copied
// unit already is one; length gets the count including it. For "abc" with n 3, length becomes 4,
// and with n 0 it becomes 1, so capacity must allow one more than n.
unsigned short* NewTerminatedChars(const unsigned short* s, long n, long capacity, long& length) {
    auto* chars = static_cast<unsigned short*>(malloc(capacity * sizeof(unsigned short)));
    if (n)
        memcpy(chars, s, n * sizeof(unsigned short));
    length = n;
    if (length == 0 || chars[length - 1] != 0)
        chars[length++] = 0;
    return chars;
}

// Only underscore and characters below 256 that isalnum accepts count; wider characters are never
// word characters here.
bool IsWordChar(unsigned short c) { return c == '_' || (c < 256 && std::isalnum(c)); }

TText::TText() : fBaseChar(GetDefaultCharStyle()), fBaseParaStyle(GetDefaultParaStyle()), fTabInterval(40) {}

TText::~TText() = default;

// The range ends before the terminator.
TObject* TText::Clone() const { return CopyRange(0, GetLength() - 1); }

int TText::IsEqual(const TObject* other) const { return Compare(other) == 0; }

// Anything not a TText compares greater. An empty text copies to nullptr, which is compared as an
// empty string, so two empty texts are equal.
int TText::Compare(const TObject* other) const {
    const TText* text = dynamic_cast<const TText*>(other);
    if (text == nullptr)
        return 1;
    unsigned short* a = CopyWideText(0, GetLength() - 1, 0);
    unsigned short* b = text->CopyWideText(0, text->GetLength() - 1, 0);
    static const unsigned short kEmpty[1] = {0};
    int result = SStringUtils::Strcmp(a ? a : kEmpty, b ? b : kEmpty, 0);
    free(a);
    free(b);
    return result;
}

TText* TText::CopyRange(long start, long end) const {
    // Sized one past the range.
    TText* copy = NewText(end - start + 1);
    CopyRangeInto(copy, start, end);
    return copy;
}

void TText::Dump(TOutputStream& out) const {
    long length = GetLength();
    out.Printf("--- TEXT (end=%ld, len=%ld)\n", length - 1, length);
    long i = 0;
    // Each output line holds up to about 78 ruler columns and also ends early at CR, LF or the
    // final 0, which is printed as an escape.
    while (i < length) {
        std::string ruler = "     ", line;
        char head[16];
        snprintf(head, sizeof head, "%4ld:", i);
        line = head;
        long last = i;
        const char* end = nullptr;
        for (; i < length && ruler.size() <= 77; ++i) {
            unsigned short c = GetChar(i);
            if (c == 13 || c == 10 || (c == 0 && i == length - 1)) {
                end = c == 13 ? "\\r" : c == 10 ? "\\n" : "\\0";
                ++i;
                break;
            }
            // The ruler marks each tenth offset with a dot and gains an extra column for each
            // two-character escape, so it stays aligned with the line.
            ruler += i % 10 == 0 ? '.' : ' ';
            if (c == 9 || c == 0) {
                line += c == 9 ? "\\t" : "\\0";
                ruler += ' ';
            } else
                line += static_cast<char>(c & 0xFF);
            last = i;
        }
        // A line ended by a break reports the break's offset, otherwise the last offset printed.
        if (end)
            out.Printf("%s  ,%ld\n%s%s\n", ruler.c_str(), i - 1, line.c_str(), end);
        else
            out.Printf("%s,%ld\n%s\n", ruler.c_str(), last, line.c_str());
    }
    out.PutString("  CharStyle BASE=");
    if (TCharStyle* style = static_cast<TCharStyle*>(fBaseChar.GetStyleObject()))
        style->Dump(out);
    out.PutString("  ParaStyle BASE=");
    if (TParaStyle* style = static_cast<TParaStyle*>(fBaseParaStyle.GetStyleObject()))
        style->Dump(out);
}

int TText::DeleteRange(long start, long end) {
    // An empty range deletes nothing; both paths return start.
    if (start == end)
        return static_cast<int>(start);
    Replace(start, end, nullptr, 0);
    return static_cast<int>(start);
}

void TText::ReplaceWithString(const unsigned short* s, long start, long end) {
    // A null string deletes the range.
    if (s == nullptr)
        Replace(start, end, nullptr, 0);
    else
        Replace(start, end, s, SStringUtils::Strlen(s));
}

void TText::ReplaceWithText(const TText* t, long start, long end) { ReplaceFromText(start, end, t, 0, t->GetLength() - 1); }

void TText::CopyRangeInto(TText* target, long start, long end) const {
    // Replaces the target's whole content, up to its terminator, with the given range of this
    // text.
    target->ReplaceFromText(0, target->GetLength() - 1, this, start, end);
}

namespace {

// Clamps a copy range; false when it is empty.
bool ClampRange(long length, long& start, long& end) {
    // Example: length 5 (four characters and the terminator), start -3 and end 9 become 0 and 4.
    // End never passes length - 1, so the terminator is never copied; a length of 0 gives an empty
    // range.
    start = std::clamp(start, 0L, std::max(length - 1, 0L));
    end = std::clamp(end, start, std::max(length - 1, start));
    return end > start;
}

// Mode 0 leaves characters as they are, mode 1 swaps CR and LF, and any other mode turns CR into
// LF.
unsigned short MapLineEnd(unsigned short c, int mode) {
    if (mode == 0)
        return c;
    if (mode == 1)
        return c == 10 ? 13 : c == 13 ? 10 : c;
    return c == 13 ? 10 : c;
}

}  // namespace

unsigned short* TText::CopyWideText(long start, long end, int mode) const {
    if (!ClampRange(GetLength(), start, end))
        return nullptr;
    // end - start units plus a 0, which is written after mapping so it is never mapped.
    unsigned short* out = static_cast<unsigned short*>(malloc((end - start + 1) * sizeof(unsigned short)));
    CopyChars(out, start, end);
    for (long i = 0; i < end - start; ++i)
        out[i] = MapLineEnd(out[i], mode);
    out[end - start] = 0;
    return out;
}

char* TText::CopyNarrowText(long start, long end, int mode) const {
    if (!ClampRange(GetLength(), start, end))
        return nullptr;
    // At worst two bytes per character, plus the closing 0.
    char* out = static_cast<char*>(malloc(2 * (end - start) + 1));
    char* p = out;
    for (long i = start; i < end; ++i) {
        unsigned short c = GetChar(i);
        // Characters of 256 and up are written high byte first and do not go through line-end
        // mapping.
        if (c < 256)
            *p++ = static_cast<char>(MapLineEnd(c, mode));
        else {
            *p++ = static_cast<char>(c >> 8);
            *p++ = static_cast<char>(c & 0xFF);
        }
    }
    *p = 0;
    return out;
}

const char* TText::GetNarrowText() const {
    long n = GetLength() - 1;
    // Two bytes per character plus room for the 0, even for an empty text; unlike CopyNarrowText,
    // no line ends are mapped.
    char* out = SStringUtils::GetScratchBuffer(2 * std::max(n, 0L) + 2);
    char* p = out;
    for (long i = 0; i < n; ++i) {
        unsigned short c = GetChar(i);
        if (c >= 256)
            *p++ = static_cast<char>(c >> 8);
        *p++ = static_cast<char>(c & 0xFF);
    }
    *p = 0;
    return out;
}

void TText::SetText(const char* s, long n) {
    // A null string empties the text; a negative n means the string runs up to its NUL.
    if (s == nullptr)
        n = 0;
    else if (n < 0)
        n = static_cast<long>(strlen(s));
    unsigned short* runes = n ? SStringUtils::Strdup(s, n, 0) : nullptr;
    Replace(0, GetLength() - 1, runes, runes ? SStringUtils::Strlen(runes) : 0);
    delete[] runes;
}

long TText::GetCharStyleAt(long, TStyleRefPair& out) const {
    // The one base style covers every offset; INT_MAX as the run end says the run never ends.
    out = fBaseChar;
    return INT_MAX;
}

long TText::GetParaStyleAt(long, TStyleRefPair& out) const {
    out = fBaseParaStyle;
    return INT_MAX;
}

long TText::GetParaKindRun(long, int& kind) const {
    kind = static_cast<TParaStyle*>(fBaseParaStyle.GetStyleObject())->GetKind();
    return INT_MAX;
}

namespace {

int ClassAt(const TText& text, long i) { return GetCharClass(text.GetChar(i)); }

}  // namespace

long TText::FindWordStartBefore(long offset) const {
    // Walks back from the character before offset over non-word characters, then over characters
    // of one class, returning the offset just after the first character of another class.
    long i = offset - 1;
    while (i > 0 && !IsWordChar(GetChar(i)))
        --i;
    if (i <= 0)
        return 0;
    // At the terminator the class of the character before it is used.
    int c = ClassAt(*this, i == GetLength() - 1 ? i - 1 : i);
    while (i > 0) {
        if (ClassAt(*this, i) != c)
            return i + 1;
        --i;
    }
    // The loop stops at 0 without testing it, so the first character is checked here.
    return ClassAt(*this, 0) == c ? 0 : 1;
}

long TText::FindWordStartAfter(long offset) const {
    long length = GetLength();
    // Skips the characters of the class at offset, then any non-word characters, and caps the
    // result at the terminator's offset.
    int c = ClassAt(*this, offset == length - 1 ? offset - 1 : offset);
    while (offset < length && ClassAt(*this, offset) == c)
        ++offset;
    while (offset < length && !IsWordChar(GetChar(offset)))
        ++offset;
    return std::min(offset, length - 1);
}

void TText::GetWordRange(long offset, long& start, long& end) const {
    long length = GetLength();
    // An offset out of range gives an empty range at 0; class 0 gives an empty range at offset.
    if (offset > length || offset < 0) {
        start = end = 0;
        return;
    }
    int c = ClassAt(*this, offset == length - 1 ? offset - 1 : offset);
    start = end = offset;
    if (c == 0)
        return;
    while (start > 0 && ClassAt(*this, start - 1) == c)
        --start;
    while (end < length - 1 && ClassAt(*this, end) == c)
        ++end;
}

void TText::GetParagraphRange(long offset, long& start, long& end) const {
    long length = GetLength();
    // An offset out of range leaves start and end as they were.
    if (offset > length || offset < 0)
        return;
    start = offset;
    while (start > 0 && !IsParaSeparator(GetChar(start - 1)))
        --start;
    end = offset;
    while (end < length && !IsParaSeparator(GetChar(end)))
        ++end;
    // The separator ending the paragraph is included, capped at the length.
    end = std::min(end + 1, length);
}

long TText::FindLineBreakBefore(long offset) const {
    // Returns -1 when there is no break before offset; FindLineBreakAfter returns GetLength() when
    // there is none after.
    for (long i = std::min(offset, GetLength()) - 1; i >= 0; --i)
        if (IsLineBreakChar(GetChar(i)))
            return i;
    return -1;
}

long TText::FindLineBreakAfter(long offset) const {
    for (long i = std::max(offset, 0L); i < GetLength(); ++i)
        if (IsLineBreakChar(GetChar(i)))
            return i;
    return GetLength();
}

long TText::FindParaBreakBefore(long offset) const {
    // Returns 0 when there is no separator before offset; FindParaBreakAfter returns the
    // terminator's offset, GetLength() - 1, when there is none after.
    for (long i = std::min(offset, GetLength()) - 1; i >= 0; --i)
        if (IsParaSeparator(GetChar(i)))
            return i;
    return 0;
}

long TText::FindParaBreakAfter(long offset) const {
    for (long i = std::max(offset, 0L); i < GetLength(); ++i)
        if (IsParaSeparator(GetChar(i)))
            return i;
    return GetLength() - 1;
}

int TText::GetAlignment(long, long, int& alignment) const {
    // The range is ignored: the base alignment is reported and 1 is returned.
    alignment = static_cast<TParaStyle*>(fBaseParaStyle.GetStyleObject())->GetValues().fAlignment;
    return 1;
}

void TText::ApplyCharStyleChange(int32_t kind, long, long, const TFontSpec& spec, const TAttributeChange* change) {
    // The range is ignored; both the style change and any attribute change go to the base pair.
    ApplyCharChange(fBaseChar, kind, spec);
    if (change)
        ApplyBundleChange(fBaseChar.fBundle, *change);
}

void TText::ApplyParaStyleChange(int32_t mask, long, long, const TParaStyleValues& values,
                                 const TAttributeChange* change) {
    ApplyParaChange(fBaseParaStyle, mask, values, nullptr);
    if (change)
        ApplyBundleChange(fBaseParaStyle.fBundle, *change);
}

void TText::EnsureTerminator() {
    // Adds a 0 at the end only when the text lacks one, so calling it twice adds one.
    if (!HasTerminator())
        InsertChar(GetLength(), 0);
}

void TText::AppendChar(unsigned short ch) {
    // Inserts just before the terminator; max with 0 lets an empty text insert at 0.
    long p = std::max(GetLength() - 1, 0L);
    ReplaceWithChar(ch, p, p);
}

void TText::SetFontID(int16_t family, TFont* font, long start, long end) {
    TFontSpec spec;
    spec.fFamily = family;
    spec.fFont = font;
    // Size and face come from the font when there is one; otherwise they keep a default
    // TFontSpec's values.
    if (font) {
        spec.fSize = font->GetPointSize();
        spec.fFace = font->GetFace();
    }
    ApplyCharStyleChange(kFamilyChange | kFaceChange | kSizeChange, start, end, spec, nullptr);
}
