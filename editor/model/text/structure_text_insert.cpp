/*
 * Replaces a range of a structured text with another text, reconciling the paragraph kinds at both
 * seams of the insertion. PrepareInsertion is the first stage: it restyles a source before it
 * arrives, giving plain or single-paragraph sources the destination's paragraph style and caret
 * character style, and adding separators where kinds differ. InsertStructureText then decides per
 * seam whether the source's first and last paragraphs join the destination's paragraphs or stay
 * apart. When a seam stays apart, AddParagraphBreaks adds separators and ApplyKindFonts refonts by
 * kind. Lengths throughout exclude the trailing terminator, so `GetLength() - 1` is the content
 * length.
 */
#include <algorithm>

#include "editor/model/fonts/font.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/text/para_style.h"
#include "editor/model/text/structure_text.h"

namespace {

const unsigned short kLF = 10;

// Whether a paragraph separator stands in src before its last character.
bool HasInnerSeparator(const TText& src) {
    // The bound stops before index length - 2, the last content character; with 4 characters plus
    // terminator (length 5) only indices 0..2 are checked.
    for (long i = 0; i + 2 < src.GetLength(); ++i)
        if (IsParaSeparator(src.GetChar(i)))
            return true;
    return false;
}

bool EndsWithSeparator(const TText& src) {
    // n is the content length; index n - 1 is the last real character, and an empty source (n ==
    // 0) never counts as ending with a separator.
    long n = src.GetLength() - 1;
    return n > 0 && IsParaSeparator(src.GetChar(n - 1));
}

// The paragraph pair at offset over from .. to of text's paragraph runs.
void TakeParaStyle(TStyledText& text, long from, long to, const TStyleRefPair& pair) {
    // The whole from .. to span becomes one run of the same length, so the run total is unchanged.
    text.GetParaRuns()->SetRun(from, to, to - from, pair.fStyle.Get(), pair.fBundle.Get());
}

}  // namespace

void TStructureText::AddParagraphBreaks(TStructureText* src, int before, int after, int32_t kind) {
    if (before) {
        // The leading separator is given the base font of kind below; without a font, face 0 and
        // size 12 are used.
        src->Replace(0, 0, &kLF, 1);
        int16_t family = 0;
        TFont* font = nullptr;
        GetBaseFontForKind(kind, src->fBaseSize, family, font);
        TFontSpec spec;
        spec.fFamily = family;
        spec.fFace = font ? font->GetFace() : 0;
        spec.fSize = font ? font->GetPointSize() : 12;
        spec.fFont = font;
        spec.fMode = kSetMode;
        src->TStyledText::ApplyCharStyleChange(kFamilyChange | kFaceChange | kSizeChange, 0, 1, spec,
                                               nullptr);
    }
    // Inserted before the terminator so the terminator stays last.
    if (after)
        src->Replace(src->GetLength() - 1, src->GetLength() - 1, &kLF, 1);
}

void TStructureText::PrepareInsertion(long start, long end, TStyledText* src, int& before, int& after) {
    // Both flags are outputs and must start cleared, since the early returns leave them untouched.
    before = after = 0;
    if (src == nullptr)
        return;
    int32_t k1 = GetParaKindAt(start);
    int32_t k2 = start == end ? k1 : GetParaKindAt(end);
    // n is the source's content length; when it is 0 the source is treated as having the start
    // kind at both ends.
    long n = src->GetLength() - 1;
    int32_t f = 0, l = 0;
    bool multi = false;
    bool structured = src->IsClass(8);
    if (n == 0) {
        f = l = k1;
    } else if (structured) {
        const TStructureText* s = static_cast<const TStructureText*>(src);
        f = s->GetParaKindAt(0);
        l = s->GetParaKindAt(n - 1);
        multi = HasInnerSeparator(*src);
    }
    // A structured source whose first and last kinds already match both ends of the destination
    // range needs no preparation.
    if (structured && f == k1 && l == k2)
        return;
    TStyleRefPair destination;
    GetParaStyleAt(start, destination);
    // Only a multi-paragraph structured source keeps its own paragraph styles; its ends get
    // separators where kinds differ, and never before offset 0.
    if (structured && multi) {
        before = f != k1 && start >= 1;
        after = l != k2;
    } else {
        after = k2 != k1 && start >= 1;
        TakeParaStyle(*src, 0, src->GetLength(), destination);
        TStyleRefPair chars;
        GetCaretStyle(start, chars);
        TCharStyle* style = static_cast<TCharStyle*>(chars.GetStyleObject());
        TFontSpec clear;
        // Clear mode with every bit except the link and raw bits strips the source's other
        // character bits before the caret's bits are set.
        clear.fBits = ~(kLinkStyle | kRawStyle);
        clear.fMode = kClearMode;
        src->TStyledText::ApplyCharStyleChange(kStyleBitsChange, 0, n, clear, nullptr);
        TFontSpec take;
        TFont* font = style->GetFont();
        take.fBits = style->GetBits();
        take.fFamily = static_cast<int16_t>(style->GetValues().fFamily);
        take.fFace = font ? font->GetFace() : 0;
        take.fSize = font ? font->GetPointSize() : 12;
        take.fColor = style->GetColor();
        take.fFont = font;
        take.fMode = kSetMode;
        // The caret's link bundle replaces the source's; with no bundle no attribute change is
        // passed.
        TAttributeChange link(kReplaceChange, chars.GetBundle());
        src->TStyledText::ApplyCharStyleChange(kStyleBitsChange | kColorChange | kSizeChange | kFaceChange |
                                                   kFamilyChange,
                                               0, n, take, chars.GetBundle() ? &link : nullptr);
    }
    // A leading separator is added only if neither the source's first character nor the character
    // before start already separates paragraphs; it takes the destination paragraph style.
    if (before && !IsParaSeparator(src->GetChar(0)) && !IsParaSeparator(GetChar(start - 1))) {
        src->Replace(0, 0, &kLF, 1);
        TakeParaStyle(*src, 0, 1, destination);
    }
    // Skipped when the source already ends in a separator, so two are never added here.
    if (after && !EndsWithSeparator(*src))
        src->Replace(src->GetLength() - 1, src->GetLength() - 1, &kLF, 1);
}

void TStructureText::InsertStructureText(TText* src, long s, long e, TText*& old, TText*& tail,
                                         long& resultStart, long& resultEnd) {
    old = tail = nullptr;
    long length = GetLength();
    // Offsets are clamped to 0 .. length - 1, the terminator's index, so the terminator is never
    // replaced.
    s = std::clamp(s, 0L, length - 1);
    e = std::clamp(e, s, length - 1);
    int32_t kE = GetParaKindAt(e);
    // At offset 0 or for an empty range the start kind is taken from e.
    int32_t kS = s == 0 || s == e ? kE : GetParaKindAt(s);
    // True when s opens a paragraph other than the first.
    bool atStart = s > 0 && IsParaSeparator(GetChar(s - 1));
    bool whole = s == 0 && e >= length - 1;
    long n = src ? src->GetLength() - 1 : 0;
    TStructureText* structure = src && src->IsClass(8) && n > 0 ? static_cast<TStructureText*>(src) : nullptr;
    int fS = kS, fE = kE;
    long x = n;
    // Without a source, sepEnd follows whether s opens a paragraph.
    bool sepEnd = src ? EndsWithSeparator(*src) : atStart;
    bool joinFirst = true;
    if (structure) {
        // x is where the source's first run of one paragraph kind ends, capped at the content
        // length; fS receives that kind.
        x = std::min(structure->GetParaKindRun(0, fS), n);
        fE = structure->GetParaKindAt(n - 1);
        // The first paragraph may merge when it lands at the document start, at a paragraph start,
        // or shares the kind at s; the last may merge when its kind matches e's or the source ends
        // in a separator.
        joinFirst = s == 0 || fS == kS || atStart;
        bool joinLast = fE == kE || sepEnd;
        // Replacing everything keeps the source's own paragraphs, and when both seams fit no
        // retyping is needed.
        if (whole) {
            joinFirst = false;
        } else if (joinFirst && joinLast) {
            joinFirst = false;
        } else if (x < n || sepEnd || HasInnerSeparator(*structure)) {
            AddParagraphBreaks(structure, !joinFirst, !joinLast, kS);
            n = structure->GetLength() - 1;
            sepEnd = EndsWithSeparator(*structure);
            joinFirst = false;
        } else {
            // A single paragraph of another kind is joined and retyped to kS below.
            joinFirst = true;
        }
    } else if (src == nullptr) {
        fE = kS;
    }
    if (e > s)
        old = CopyRange(s, e);
    if (joinFirst) {
        // When the rest of e's paragraph has another kind than s's, it is saved to tail and passed
        // to ApplyKindFonts with kE and kS.
        if (!sepEnd && kS != kE) {
            long p = ParagraphEnd(e) - 1;
            // p is the separator ending e's paragraph or the terminator; at the terminator a
            // separator is inserted first so the saved tail ends in one.
            if (p == GetLength() - 1 && n > 0)
                Replace(p, p, &kLF, 1);
            tail = CopyRange(e, p + 1);
            ApplyKindFonts(e, p + 1, kE, kS);
        }
        // The source's first run is refonted at this text's base size and given the paragraph
        // style at s, so it reads as the paragraph it joins.
        if (structure && fS != kS) {
            structure->SetBaseSize(fBaseSize);
            structure->ApplyKindFonts(0, x, fS, kS);
            TStyleRefPair pair;
            GetParaStyleAt(s, pair);
            TakeParaStyle(*structure, 0, x, pair);
        }
    } else if (src && src->IsClass(6) && (s == 0 || atStart) && !sepEnd && !whole) {
        TStyledText* styled = static_cast<TStyledText*>(src);
        TStyleRefPair pair;
        GetParaStyleAt(e, pair);
        long last = n;
        while (last > 0 && !IsParaSeparator(styled->GetChar(last - 1)))
            --last;
        TakeParaStyle(*styled, last, styled->GetLength(), pair);
    }
    // Measured before the replacement changes the length.
    bool reachedEnd = e >= GetLength() - 1;
    if (src) {
        ReplaceWithText(src, s, e);
    } else {
        DeleteRange(s, e);
        // Deleting across paragraph kinds discards any pending caret style.
        if (kS != kE)
            ClearStyleToUse();
    }
    // When the source was kept apart and reached the end, the terminator and its paragraph take
    // the styles of the source's last character.
    if (structure && !joinFirst && reachedEnd) {
        long terminator = GetLength() - 1;
        TStyleRefPair chars, para;
        structure->GetCharStyleAt(n - 1, chars);
        structure->GetParaStyleAt(n - 1, para);
        GetCharRuns()->SetRun(terminator, terminator + 1, 1, chars.fStyle.Get(), chars.fBundle.Get());
        TakeParaStyle(*this, ParagraphStart(terminator), terminator + 1, para);
    }
    resultStart = s;
    resultEnd = s + n;
    // A change reported by FixSpaceAfter at s widens the result to s - 1.
    if (s > 1 && FixSpaceAfter(0, s))
        resultStart = s - 1;
    // Each paragraph end from s through the inserted text and tail goes through FixSpaceAfter; any
    // that reports a change extends resultEnd to that end.
    long stop = std::min(s + n + (tail ? tail->GetLength() - 1 : 0), GetLength() - 1);
    for (long p = ParagraphEnd(s); p <= stop && p < GetLength(); p = ParagraphEnd(p))
        if (FixSpaceAfter(0, p))
            resultEnd = std::max(resultEnd, p);
}
