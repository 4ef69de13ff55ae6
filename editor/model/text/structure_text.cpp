#include "editor/model/text/structure_text.h"

#include <algorithm>

#include "editor/model/fonts/font_manager.h"
#include "editor/model/text/para_style.h"

TStructureText::TStructureText(int size, long capacity)
    : TEmbeddingText(capacity, GetCharStyleForHTMLSize(size)), fBaseSize(size) {}

TStructureText::TStructureText(int size, const char* s, long n)
    : TEmbeddingText(s, n, GetCharStyleForHTMLSize(size)), fBaseSize(size) {}

TStructureText::TStructureText(int size, const unsigned short* s, long n)
    : TEmbeddingText(s, n, GetDefaultCharStyle()), fBaseSize(size) {}

TText* TStructureText::NewText(long capacity) const { return new TStructureText(fBaseSize, capacity); }

TText* TStructureText::CopyRange(long start, long end) const {
    end = std::min(end, GetLength() - 1);
    TStructureText* copy = new TStructureText(fBaseSize, std::max(end - start + 1, 1L));
    if (end > start) {
        TStyleRefPair pair;
        GetParaStyleAt(end - 1, pair);
        copy->GetParaRuns()->SetRun(0, 1, 1, pair.fStyle.Get(), pair.fBundle.Get());
    }
    CopyRangeInto(copy, start, end);
    return copy;
}

int32_t TStructureText::GetParaKindAt(long offset) const { return GetParaStyle(offset)->GetKind(); }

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
    if (kind >= 3 && kind <= 8)
        font = GetHeadingFont(kind - 2, &family);
    else if (kind == kAddressKind)
        font = GetItalicFontForHTMLSize(size, &family);
    else if (kind == kPreformattedKind)
        font = GetFixedFontForHTMLSize(size, &family);
    else
        font = GetFontForHTMLSize(size, &family);
}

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
    if (offset < length) {
        GetParaStyleAt(offset, after);
        const TParaStyleValues& q = static_cast<TParaStyle*>(after.GetStyleObject())->GetValues();
        if (p.fKind == kListItemKind && q.fKind == kListItemKind) {
            int32_t a = GetListData(before.GetBundle()), b = GetListData(after.GetBundle());
            bool nested = ((a >> 16) & 0xFF) || ((b >> 16) & 0xFF);
            if (((a & 0xFF) != (b & 0xFF) && !nested) || ((b >> 8) & 0xFF) == 0)
                space = kParagraphSpace;
        } else {
            bool sameBlock = p.fKind == q.fKind && (p.fKind == kPreformattedKind || p.fKind == kAddressKind) &&
                             p.fAlignment == q.fAlignment && p.fRightIndent == q.fRightIndent;
            space = sameBlock ? 0 : kParagraphSpace;
        }
    }
    if (space == p.fSpaceAfter)
        return 0;
    TParaStyleValues values;
    values.fSpaceAfter = space;
    ApplyParaStyleChange(kSpaceAfterValue, offset - 1, offset - 1, values, nullptr);
    return 1;
}

void TStructureText::ApplyParaFormat(long start, long end, int32_t mask, const TParaStyleValues& values,
                                     const TAttributeChange* change) {
    long s = ParagraphStart(std::clamp(start, 0L, GetLength() - 1));
    long e = end > start && IsParaSeparator(GetChar(end - 1)) ? end : ParagraphEnd(std::max(end - 1, start));
    ApplyParaStyleChange(mask, s, e, values, change);
    FixSpaceAfter(0, s);
    for (long p = ParagraphEnd(s); p <= e && p < GetLength(); p = ParagraphEnd(p))
        FixSpaceAfter(0, p);
}

int TStructureText::IsAcceptableChar(unsigned short ch) {
    if (ch == 9 || ch == 10 || ch == 13)
        return 1;
    return ch >= 32 && ch != 127;
}

void TStructureText::RemoveUnacceptableChars(TText& text) {
    for (long i = text.GetLength() - 2; i >= 0; --i)
        if (!IsAcceptableChar(text.GetChar(i)))
            text.Replace(i, i + 1, nullptr, 0);
}
