/*
 * Gives a structured HTML text its paragraph-level editing: paragraph formats, lists, indenting,
 * the space after each paragraph and the base font size. Each paragraph command first widens its
 * range with WholeParagraphs, then edits each paragraph run through ChangeParaRuns, and last calls
 * FixSpacesAfter so that the space after every touched paragraph, and the one before them, agrees
 * with its neighbours. A change of paragraph kind also moves the characters from the old kind's
 * base font to the new kind's through ApplyKindFonts. List state is one packed int per paragraph
 * bundle: type in the low byte, item kind in bits 8 to 15, nesting level in bits 16 to 23, and a
 * high byte that ListData carries over.
 */
#include "editor/model/text/structure_text.h"

#include <algorithm>
#include <utility>

#include "editor/model/fonts/font.h"
#include "editor/model/fonts/font_manager.h"
#include "editor/model/html/attribute.h"
#include "editor/model/text/para_style.h"

TStructureText::TStructureText(int size, long capacity)
    : TEmbeddingText(capacity, GetCharStyleForHTMLSize(size)), fBaseSize(size) {}

TStructureText::TStructureText(int size, const char* s, long n)
    : TEmbeddingText(s, n, GetCharStyleForHTMLSize(size)), fBaseSize(size) {}

TStructureText::TStructureText(int size, const unsigned short* s, long n)
    : TEmbeddingText(s, n, GetDefaultCharStyle()), fBaseSize(size) {}

TText* TStructureText::NewText(long capacity) const { return new TStructureText(fBaseSize, capacity); }

// The end is clamped so the terminator is never copied, and the copy gets room for at least one
// character.
TText* TStructureText::CopyRange(long start, long end) const {
    end = std::min(end, GetLength() - 1);
    TStructureText* copy = new TStructureText(fBaseSize, std::max(end - start + 1, 1L));
    // Before the range is copied in, the new text's paragraph run at offset 0 takes the paragraph
    // style and bundle of the range's last character; for an empty range it stays as NewText made
    // it.
    if (end > start) {
        TStyleRefPair pair;
        GetParaStyleAt(end - 1, pair);
        copy->GetParaRuns()->SetRun(0, 1, 1, pair.fStyle.Get(), pair.fBundle.Get());
    }
    CopyRangeInto(copy, start, end);
    return copy;
}

int32_t TStructureText::GetParaKindAt(long offset) const { return GetParaStyle(offset)->GetKind(); }

// The reference values come from the unclamped offset, while the walk starts at the clamped one
// and jumps a whole paragraph run at a time, so the answer is always a run boundary or the length.
long TStructureText::GetBlockRunEnd(long offset) const {
    long length = GetLength();
    const TParaStyleValues& first = GetParaStyle(offset)->GetValues();
    long at = std::clamp(offset, 0L, length - 1);
    while (at < length) {
        const TParaStyleValues& v = GetParaStyle(at)->GetValues();
        if (v.fKind != first.fKind || v.fLeftIndent != first.fLeftIndent || v.fAlignment != first.fAlignment)
            break;
        at += GetParaRuns()->RemainingAt(at);
    }
    return std::min(at, length);
}

void TStructureText::GetBaseFontForKind(int32_t kind, int size, int16_t& family, TFont*& font) {
    // Kinds 3 to 8 map to heading levels 1 to 6; the address and preformatted kinds take italic
    // and fixed fonts at the given size, and every other kind the plain font.
    if (kind >= 3 && kind <= 8)
        font = GetHeadingFont(kind - 2, &family);
    else if (kind == kAddressKind)
        font = GetItalicFontForHTMLSize(size, &family);
    else if (kind == kPreformattedKind)
        font = GetFixedFontForHTMLSize(size, &family);
    else
        font = GetFontForHTMLSize(size, &family);
}

// In mode 0 the offset must be a paragraph start of at least 2, otherwise nothing happens. In mode
// 1 it moves to the end of the paragraph that holds it.
int TStructureText::FixSpaceAfter(int mode, long offset) {
    long length = GetLength();
    if (mode == 1)
        offset = ParagraphEnd(offset);
    else if (offset < 2 || !IsParaStart(offset))
        return 0;
    if (offset < 1 || offset > length)
        return 0;
    TStyleRefPair before, after;
    GetParaStyleAt(offset - 1, before);
    const TParaStyleValues& p = static_cast<TParaStyle*>(before.GetStyleObject())->GetValues();
    int32_t space = 0;
    // The last paragraph of the text has no neighbour after it, so its wanted space stays 0.
    if (offset < length) {
        GetParaStyleAt(offset, after);
        const TParaStyleValues& q = static_cast<TParaStyle*>(after.GetStyleObject())->GetValues();
        // Two list items are spaced apart when their list types differ and neither is nested, or
        // when the following item's kind byte is 0. For example, type 1 after type 2, both at
        // level 0, gets kParagraphSpace.
        if (p.fKind == kListItemKind && q.fKind == kListItemKind) {
            int32_t a = GetListData(before.GetBundle()), b = GetListData(after.GetBundle());
            bool nested = ((a >> 16) & 0xFF) || ((b >> 16) & 0xFF);
            if (((a & 0xFF) != (b & 0xFF) && !nested) || ((b >> 8) & 0xFF) == 0)
                space = kParagraphSpace;
        } else {
            // Other neighbours are spaced apart unless both are of the same kind, that kind is
            // preformatted or address, and they share alignment and right indent, so such lines
            // read as one block.
            bool sameBlock = p.fKind == q.fKind && (p.fKind == kPreformattedKind || p.fKind == kAddressKind) &&
                             p.fAlignment == q.fAlignment && p.fRightIndent == q.fRightIndent;
            space = sameBlock ? 0 : kParagraphSpace;
        }
    }
    // Nothing is applied when the space already matches, which lets callers use the answer to
    // learn whether anything changed.
    if (space == p.fSpaceAfter)
        return 0;
    TParaStyleValues values;
    values.fSpaceAfter = space;
    ApplyParaStyleChange(kSpaceAfterValue, offset - 1, offset - 1, values, nullptr);
    return 1;
}

// The start is clamped into the text and the end kept at or past it. The last paragraph is the one
// holding end - 1, so an end that falls on a paragraph start does not pull in the next paragraph,
// while a caret still takes its own paragraph.
void TStructureText::WholeParagraphs(long& start, long& end) const {
    start = std::clamp(start, 0L, GetLength() - 1);
    end = std::max(end, start);
    long s = ParagraphStart(start);
    end = ParagraphEnd(std::max(end - 1, start));
    start = s;
}

// The first call settles the paragraph just before the range, whose neighbour may have changed.
// The loop then visits each paragraph start up to end, stopping at the text's length.
void TStructureText::FixSpacesAfter(long start, long end) {
    FixSpaceAfter(0, start);
    for (long p = ParagraphEnd(start); p <= end && p < GetLength(); p = ParagraphEnd(p))
        FixSpaceAfter(0, p);
}

void TStructureText::ApplyParaFormat(long start, long end, int32_t mask, const TParaStyleValues& values,
                                     const TAttributeChange* change) {
    WholeParagraphs(start, end);
    ApplyParaStyleChange(mask, start, end, values, change);
    FixSpacesAfter(start, end);
}

namespace {

const TParaStyleValues& ValuesOf(const TStyleRefPair& pair) {
    return static_cast<TParaStyle*>(pair.GetStyleObject())->GetValues();
}

// The item kind of a bulleted list's level: 1, 2, then 3 for every deeper one.
int32_t BulletKind(int32_t level) { return std::min(level + 1, 3); }

// For example, ListData(1, 2, 1, 0x05000000) gives 0x05010201: the high byte of high is kept and
// the lower three bytes are replaced.
int32_t ListData(int32_t type, int32_t itemKind, int32_t level, int32_t high) {
    return (high & 0xFF000000) | (level & 0xFF) << 16 | (itemKind & 0xFF) << 8 | (type & 0xFF);
}

}  // namespace

int32_t TStructureText::OwnBitOfKind(int32_t kind) {
    if (kind >= kHeading1Kind && kind <= kHeading1Kind + 5)
        return kBoldStyle;
    return kind == kAddressKind ? kItalicStyle : 0;
}

// The old kind's own style bit is cleared and the new kind's bit, family and face are set. When
// the two base fonts differ in point size, the size moves by the difference of their HTML sizes,
// so sizes that were relative to the old base stay relative to the new one.
void TStructureText::ApplyKindFonts(long start, long end, int32_t oldKind, int32_t newKind) {
    if (oldKind == newKind || start >= end)
        return;
    int16_t oldFamily = 0, newFamily = 0;
    TFont *oldFont = nullptr, *newFont = nullptr;
    GetBaseFontForKind(oldKind, fBaseSize, oldFamily, oldFont);
    GetBaseFontForKind(newKind, fBaseSize, newFamily, newFont);
    TFontSpec clear;
    clear.fBits = OwnBitOfKind(oldKind);
    clear.fMode = kClearMode;
    TFontSpec set;
    set.fBits = OwnBitOfKind(newKind);
    set.fMode = kSetMode;
    set.fFamily = newFamily;
    set.fFace = newFont ? newFont->GetFace() : 0;
    int32_t kind = kStyleBitsChange | kFamilyChange | (set.fFace ? kFaceChange : 0);
    if (oldFont && newFont && oldFont->GetPointSize() != newFont->GetPointSize()) {
        set.fSize = static_cast<int16_t>(PointsToHTMLSize(newFont->GetPointSize()) -
                                         PointsToHTMLSize(oldFont->GetPointSize()));
        kind |= kSizeStepChange;
    }
    // Each change first at the caret, so that typing there takes the new kind's fonts too.
    const std::pair<int32_t, TFontSpec> changes[] = {{kStyleBitsChange, clear}, {kind, set}};
    for (const auto& [k, spec] : changes) {
        TStyledText::ApplyCharStyleChange(k, start, start, spec, nullptr);
        TStyledText::ApplyCharStyleChange(k, start, end, spec, nullptr);
    }
}

TText* TStructureText::SetParagraphFormat(long& start, long& end, int32_t mask,
                                          const TParaStyleValues& values, long& before) {
    WholeParagraphs(start, end);
    // before is the offset just ahead of the widened range, or 0 when the range starts the text;
    // the old paragraphs are copied before any run is changed.
    before = start > 0 ? start - 1 : 0;
    TText* old = CopyRange(start, end);
    ChangeParaRuns(start, end, [&](TStyleRefPair& pair, long s, long e) {
        const TParaStyleValues& v = ValuesOf(pair);
        TParaStyleValues changed = values;
        int32_t runMask = mask;
        if (mask & kParaKindValue) {
            ApplyKindFonts(s, e, v.fKind, values.fKind);
            // A list item that stops being one takes its right indent as its left indent, since a
            // block quote indents both sides equally; the left-indent bit is added to the mask of
            // this run only.
            if (v.fKind == kListItemKind && values.fKind != kListItemKind) {
                changed.fLeftIndent = v.fRightIndent;
                runMask |= kLeftIndentValue;
            }
        }
        ApplyParaChange(pair, runMask, changed, nullptr);
    });
    FixSpacesAfter(start, end);
    return old;
}

TText* TStructureText::MakeList(long& start, long& end, const TParaStyleValues& values,
                                const TAttribute* type, long& before) {
    WholeParagraphs(start, end);
    before = start > 0 ? start - 1 : 0;
    TText* old = CopyRange(start, end);
    // A null type attribute gives list type 0.
    int32_t t = type ? static_cast<int32_t>(type->GetLong() & 0xFF) : 0;
    ChangeParaRuns(start, end, [&](TStyleRefPair& pair, long s, long e) {
        const TParaStyleValues v = ValuesOf(pair);
        ApplyKindFonts(s, e, v.fKind, values.fKind);
        int32_t data = GetListData(pair.GetBundle());
        bool item = v.fKind == kListItemKind;
        // An existing item keeps its nesting level; a plain paragraph starts at level 0.
        int32_t level = item ? (data >> 16) & 0xFF : 0;
        int32_t indent = v.fLeftIndent;
        // An item gives back its own indent step first, unless its stored type is 6 with an item
        // kind other than 6, which carries no step. A new type other than 6 then adds one step.
        // For example, a plain paragraph at indent 0 made type 1 gets one kIndentStep.
        if (item && !((data & 0xFF) == 6 && (data & 0xFF) != ((data >> 8) & 0xFF)))
            indent -= kIndentStep;
        if (t != 6)
            indent += kIndentStep;
        TParaStyleValues changed = values;
        // Only paragraphs that are not items yet are given the new kind, and no paragraph change
        // is applied when neither kind nor indent changes.
        int32_t mask = item ? 0 : kParaKindValue;
        if (indent != v.fLeftIndent) {
            changed.fLeftIndent = indent;
            mask |= kLeftIndentValue;
        }
        if (mask)
            ApplyParaChange(pair, mask, changed, nullptr);
        // Bullet types 1 to 3 take their item kind from the level, 4 keeps 4, 6 gives kind 5, and
        // 5 is stored as type 6 with kind 6.
        int32_t itemKind = t >= 1 && t <= 3 ? BulletKind(level) : t == 4 ? 4 : t == 6 ? 5 : t == 5 ? 6 : 0;
        int32_t updated = ListData(t == 5 ? 6 : t, itemKind, level, data);
        if (updated != data)
            SetListData(pair, updated);
    });
    FixSpacesAfter(start, end);
    return old;
}

// The new base is stored even when the text holds only its terminator, so later typing counts from
// it. Headings are skipped because their base size does not depend on the flow's base.
void TStructureText::SetBaseSize(int size) {
    if (size == fBaseSize)
        return;
    TFontSpec step;
    step.fSize = static_cast<int16_t>(size - fBaseSize);
    fBaseSize = size;
    if (GetLength() < 2)
        return;
    ForEachKindStretch(0, GetLength() - 1, [&](long start, long end, int32_t kind) {
        if (kind < kHeading1Kind || kind > kHeading1Kind + 5)
            TStyledText::ApplyCharStyleChange(kSizeStepChange, start, end, step, nullptr);
    });
}

void TStructureText::SaveRunsAndSetBaseSize(int size, TRunArray** saved) {
    *saved = GetLength() > 1 ? GetCharRuns()->CopyRange(0, GetLength() - 1) : nullptr;
    SetBaseSize(size);
}

void TStructureText::Indent(long start, long end) { ShiftParagraphs(start, end, kIndentStep); }

void TStructureText::Outdent(long start, long end) { ShiftParagraphs(start, end, -kIndentStep); }

// Widens to whole paragraphs but, unlike the format commands, answers no copy for undo.
void TStructureText::ShiftParagraphs(long start, long end, int32_t step) {
    WholeParagraphs(start, end);
    ChangeParaRuns(start, end, [&](TStyleRefPair& pair, long, long) {
        TParaStyleValues v = ValuesOf(pair);
        int32_t data = GetListData(pair.GetBundle());
        int32_t level = (data >> 16) & 0xFF;
        if (v.fKind != kListItemKind || (step < 0 && level == 0)) {
            // A block quote's indents, on both sides; an item at the outermost level leaves
            // the quote around its list, and stays where no quote is.
            if (v.fRightIndent + step < 0 || (v.fKind == kListItemKind && v.fRightIndent == 0))
                return;
            // Both indents move by the same step and the list data is left unchanged.
            v.fLeftIndent += step;
            v.fRightIndent += step;
            ApplyParaChange(pair, kLeftIndentValue | kRightIndentValue, v, nullptr);
            return;
        }
        // An item changes level by one and only its left indent moves; its right indent, holding
        // the quote around the list, is written back unchanged. Levels have no upper limit here.
        level += step > 0 ? 1 : -1;
        v.fLeftIndent += step;
        ApplyParaChange(pair, kLeftIndentValue | kRightIndentValue, v, nullptr);
        // Bullet types 1 and 3 take the item kind of the new level, for example level 0 to 1 turns
        // kind 1 into kind 2; other types keep their kind.
        int32_t type = data & 0xFF, itemKind = (data >> 8) & 0xFF;
        if (type == 1 || type == 3)
            itemKind = BulletKind(level);
        SetListData(pair, ListData(type, itemKind, level, data));
    });
    FixSpacesAfter(start, end);
}

// Accepts tab, line feed, carriage return and every code from 32 up except 127.
int TStructureText::IsAcceptableChar(unsigned short ch) {
    if (ch == 9 || ch == 10 || ch == 13)
        return 1;
    return ch >= 32 && ch != 127;
}

void TStructureText::RemoveUnacceptableChars(TText& text) {
    // The walk runs backwards from the last character before the terminator, so the terminator is
    // never removed and a deletion never shifts a character still to be checked.
    for (long i = text.GetLength() - 2; i >= 0; --i)
        if (!IsAcceptableChar(text.GetChar(i)))
            text.Replace(i, i + 1, nullptr, 0);
}
