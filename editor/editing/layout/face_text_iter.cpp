/*
 * Walks a text range and measures either single characters or whole stretches between chunk ends.
 * Each character is measured in the font of its character-style run, with the face override ORed
 * into that font's face. A character that stands for an element mark is measured by the element's
 * bounds and always forms a chunk by itself. FollowRuns keeps the current run's end, so the style
 * is looked up only when the walk crosses into a new run. Unget steps back to fChunkStart, which
 * is the start of the last character or chunk.
 */
#include "editor/editing/layout/face_text_iter.h"

#include <algorithm>

#include "editor/editing/layout/element_placement.h"
#include "editor/model/elements/graphic_element.h"
#include "editor/model/fonts/font.h"
#include "editor/model/fonts/font_manager.h"
#include "editor/model/text/embedding_text.h"
#include "editor/model/text/text.h"

TFaceGapTextIter::TFaceGapTextIter(TText* text, long start, long end, int32_t faceOverride)
    : fText(text), fFaceOverride(faceOverride), fEmbeddingChar(text ? text->GetEmbeddingChar() : 0) {
    Reset(start, end);
}

void TFaceGapTextIter::Reset(long start, long end) {
    const long length = fText ? fText->GetLength() : 0;
    fOffset = std::clamp(start, 0L, length);
    fEnd = std::clamp(end, fOffset, length);
    fChunkStart = fOffset;
    fRunEnd = -1;
    fMark = nullptr;
}

void TFaceGapTextIter::FollowRuns(long offset) {
    if (offset < fRunEnd && fFont)
        return;
    fRunEnd = fText->GetCharStyleAt(offset, fStyle);
    // A run end at or before the offset would leave the walk stuck; forcing offset + 1 makes the
    // next character look its style up again.
    if (fRunEnd <= offset)
        fRunEnd = offset + 1;
    auto* style = static_cast<TCharStyle*>(fStyle.GetStyleObject());
    fFont = style && style->GetFont() ? style->GetFont() : GetBaseFont();
    if (fFaceOverride && fFont)
        fFont = fFont->GetVariant(fFont->GetFace() | fFaceOverride);
}

TElementMark* TFaceGapTextIter::MarkAt(long offset) const {
    if (!fEmbeddingChar || fText->GetChar(offset) != fEmbeddingChar)
        return nullptr;
    return fText->GetMarkAt(offset);
}

int32_t TFaceGapTextIter::CharWidth(TFont* font, unsigned short c) {
    // NUL and codes 8 to 13 other than tab measure zero width, and a tab is measured as a space.
    if (!font || c == 0 || (c >= 8 && c <= 13 && c != 9))
        return 0;
    return font->CharWidth(c == 9 ? ' ' : c);
}

int32_t TFaceGapTextIter::MeasureOne(long offset, unsigned short c, TLineMetrics& metrics) {
    fMark = MarkAt(offset);
    if (fMark && fMark->GetElement()) {
        TPoint size;
        fMark->GetElement()->GetBoundsSize(size);
        // The element's ascent takes the font's ascent as the line ascent, or the metrics gathered
        // so far when no font is set.
        metrics.Merge(ElementAscent(*fMark->GetElement(), fFont ? fFont->GetAscent() : metrics.ascent), size.y);
        return size.x;
    }
    if (fFont)
        metrics.Merge(fFont->GetAscent(), fFont->GetHeight());
    return CharWidth(fFont, c);
}

unsigned short TFaceGapTextIter::NextChar(int32_t& width, TLineMetrics& metrics) {
    fChunkStart = fOffset;
    width = 0;
    if (fOffset >= fEnd) {
        fMark = nullptr;
        return kFaceIterEnd;
    }
    FollowRuns(fOffset);
    const unsigned short c = fText->GetChar(fOffset);
    width = MeasureOne(fOffset, c, metrics);
    ++fOffset;
    return c;
}

unsigned short TFaceGapTextIter::NextChunk(int32_t& width, TLineMetrics& metrics) {
    const unsigned short first = NextChar(width, metrics);
    if (first == kFaceIterEnd || EndsChunk(first) || fMark)
        return first;
    const long start = fChunkStart;
    while (fOffset < fEnd) {
        const unsigned short c = fText->GetChar(fOffset);
        if (EndsChunk(c) || MarkAt(fOffset))
            break;
        // A chunk can cross into a new run; NextChar merged only the first run's metrics, so the
        // new font's metrics are merged here.
        if (fOffset >= fRunEnd) {
            FollowRuns(fOffset);
            if (fFont)
                metrics.Merge(fFont->GetAscent(), fFont->GetHeight());
        }
        width += CharWidth(fFont, c);
        ++fOffset;
    }
    fChunkStart = start;
    fMark = nullptr;
    return first;
}
