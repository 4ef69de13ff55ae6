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
