/*
 * Iterators read a text between two clamped offsets and measure either one character or one run
 * that a line cannot break inside. TCheapTextIter measures everything with one font, taken once
 * from offset 0. TGapTextIter caches the character style, fetches it again only at the offset
 * where GetCharStyleAt said it next changes, and reports the element mark of an embedding
 * character. Next and NextRun set fLastOffset to where they started, so StepBack undoes one call,
 * and both answer kEndOfText once fOffset reaches fEnd.
 */
#include "editor/model/text/text_iter.h"

#include <algorithm>

#include "editor/foundation/drawing/geometry.h"
#include "editor/model/fonts/double_byte_services.h"
#include "editor/model/fonts/font_manager.h"
#include "editor/model/text/cheap_text.h"

namespace {

void SetFromFont(TLineHeight* height, TFont* font) {
    if (height && font) {
        height->ascent = font->GetAscent();
        height->height = font->GetHeight();
    }
}

}  // namespace

TTextIter::TTextIter(TText* text, long start, long end) : fOffset(0), fEnd(0), fLastOffset(0), fText(nullptr) {
    TTextIter::Reset(text, start, end);
}

void TTextIter::Reset(TText* text, long start, long end) {
    fText = text;
    // The length counts the terminator, so on a text of length 10, Reset(t, -5, 100) walks 0 .. 10
    // and meets the 0 before kEndOfText.
    fOffset = fLastOffset = std::max(start, 0L);
    fEnd = std::min(end, text->GetLength());
}

// The style at offset 0, wherever the walk stands.
void TTextIter::GetStyleRefs(TStyleRefPair& out) const { fText->GetCharStyleRefs(out, 0); }

TCheapTextIter::TCheapTextIter(TText* text, long start, long end) : TTextIter(text, start, end) {
    TStyleRefPair pair;
    text->GetCharStyleAt(0, pair);
    TCharStyle* style = static_cast<TCharStyle*>(pair.GetStyleObject());
    // The style's count keeps its font alive only while the text holds the style; the iterator
    // must not outlive its text anyway.
    fFont = style && style->GetFont() ? style->GetFont() : GetBaseFont();
}

unsigned short TCheapTextIter::Next(int* width, TLineHeight* height) {
    SetFromFont(height, fFont);
    fLastOffset = fOffset;
    if (fOffset >= fEnd)
        return kEndOfText;
    unsigned short c = fText->GetChar(fOffset++);
    if (width)
        *width = fFont->CharWidth(c);
    return c;
}

unsigned short TCheapTextIter::NextRun(int* width, TLineHeight* height) {
    // With "ab cd" from 0, the first call measures a and b and stops at the space, answering 'b';
    // the next call takes the space alone.
    int sum = 0;
    SetFromFont(height, fFont);
    fLastOffset = fOffset;
    unsigned short last = kEndOfText;
    while (fOffset < fEnd) {
        unsigned short c = fText->GetChar(fOffset);
        bool breaks = IsBreakChar(c);
        // A break character is a run of its own and ends the run before it.
        if (breaks && fOffset > fLastOffset)
            break;
        last = c;
        sum += fFont->CharWidth(c);
        ++fOffset;
        if (breaks)
            break;
    }
    if (width)
        *width = sum;
    return last;
}

TTextIter* TCheapText::NewIterator(long start, long end) { return new TCheapTextIter(this, start, end); }

TTextIter* TGapText::NewIterator(long start, long end) { return new TGapTextIter(this, start, end); }

// fNextStyleChange starts at fOffset, so the first character fetches its style.
TGapTextIter::TGapTextIter(TText* text, long start, long end)
    : TTextIter(text, start, end), fNextStyleChange(fOffset), fEmbeddingChar(text->GetEmbeddingChar()) {}

void TGapTextIter::SetOffset(long offset) {
    // The cached style belongs to the old offset, so the next read fetches it again.
    fOffset = offset;
    fNextStyleChange = offset;
    fMark = nullptr;
}

void TGapTextIter::RefreshStyle() {
    if (fOffset >= fNextStyleChange || fStyle.fStyle.IsEmpty())
        fNextStyleChange = fText->GetCharStyleAt(fOffset, fStyle);
}

TFont* TGapTextIter::CurrentFont() const {
    TCharStyle* style = static_cast<TCharStyle*>(fStyle.GetStyleObject());
    return style && style->GetFont() ? style->GetFont() : GetBaseFont();
}

unsigned short TGapTextIter::Next(int* width, TLineHeight* height) {
    fLastOffset = fOffset;
    if (fOffset >= fEnd)
        return kEndOfText;
    RefreshStyle();
    unsigned short c = fText->GetChar(fOffset);
    // An embedding character of 0 would match the terminator, so it counts only when nonzero.
    fMark = c == fEmbeddingChar && fEmbeddingChar ? fText->GetMarkAt(fOffset) : nullptr;
    if (width) {
        TFont* font = CurrentFont();
        *width = font->CharWidth(c);
        SetFromFont(height, font);
    }
    ++fOffset;
    return c;
}

unsigned short TGapTextIter::NextRun(int* width, TLineHeight* height) {
    fLastOffset = fOffset;
    int sum = 0;
    if (width)
        *width = 0;
    if (fOffset >= fEnd)
        return kEndOfText;
    RefreshStyle();
    SetFromFont(height, CurrentFont());
    auto isMark = [&](long at) {
        return fEmbeddingChar && fText->GetChar(at) == fEmbeddingChar && fText->GetMarkAt(at) != nullptr;
    };
    unsigned short c = fText->GetChar(fOffset);
    unsigned short next = fOffset + 1 < fEnd ? fText->GetChar(fOffset + 1) : 0;
    // A mark or a line break goes alone, and so does a break character unless it is an opening
    // character before a character of 32 or more or is followed by a closing character. With
    // "ab\n", one call takes a and b and the next takes the line feed alone.
    bool alone = isMark(fOffset) || IsLineBreakChar(c) ||
                 (IsBreakChar(c) && !(IsOpeningChar(c) && next >= 32) && !(next != 0 && IsClosingChar(next)));
    unsigned short last = c;
    fMark = isMark(fOffset) ? fText->GetMarkAt(fOffset) : nullptr;
    do {
        // The style is refreshed for each character, so a run may cross style runs and each
        // character uses its own font; the height comes from the first.
        RefreshStyle();
        last = fText->GetChar(fOffset);
        sum += CurrentFont()->CharWidth(last);
        ++fOffset;
        if (alone || fOffset >= fEnd)
            break;
        unsigned short following = fText->GetChar(fOffset);
        bool mayBreak = IsBreakChar(following) && !IsOpeningChar(last) && !IsClosingChar(following);
        if (mayBreak || IsLineBreakChar(following) || isMark(fOffset))
            break;
    } while (true);
    if (width)
        *width = sum;
    return last;
}
