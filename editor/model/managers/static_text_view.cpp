/*
 * Lays out a styled text into lines lazily. Every query calls EnsureLayout, which lays out again
 * only when the frame's inner width differs from fLaidOutWidth; setting that to -1 forces a new
 * layout. LayOutParagraph appends lines to fLines, with tops measured from the inset frame.
 * Drawing, hit testing, caret and range rectangles and the placing of elements all walk these
 * lines with the same CharWidth, so their x positions agree.
 */
#include "editor/model/managers/static_text_view.h"

#include <algorithm>

#include "editor/foundation/drawing/color_table.h"
#include "editor/foundation/drawing/drawing_port.h"
#include "editor/foundation/drawing/drawing_state.h"
#include "editor/foundation/drawing/region.h"
#include "editor/model/elements/graphic_element.h"
#include "editor/model/fonts/font.h"
#include "editor/model/text/char_style.h"
#include "editor/model/text/embedding_text.h"
#include "editor/model/text/para_style.h"
#include "editor/model/text/text.h"

namespace {

// A forced line break inside a paragraph.
constexpr unsigned short kLineBreak = 13;

// Both kinds of line end take no width and close the current line.
bool EndsLine(unsigned short c) { return IsParaSeparator(c) || c == kLineBreak; }

// Null when the pair holds no style; a character is then measured without a font.
TCharStyle* StyleOf(const TStyleRefPair& pair) { return static_cast<TCharStyle*>(pair.GetStyleObject()); }

}  // namespace

// Only marks the layout stale; lines and element positions update at the next query.
void TStaticTextView::SetText(TText* text) {
    fText = text;
    Invalidate();
}

// Element positions are absolute port coordinates, so a frame that only moves must place them
// again even when the layout is kept.
void TStaticTextView::SetFrame(const TRect& frame) {
    const bool moved = frame != fFrame;
    if (frame.GetWidth() != fFrame.GetWidth())
        fLaidOutWidth = -1;
    fFrame = frame;
    EnsureLayout();
    if (moved)
        PlaceEmbeddedElements();
}

void TStaticTextView::SetHideInvisible(int hide) {
    if (hide != fHideInvisible) {
        fHideInvisible = hide;
        Invalidate();
    }
}

// Each paragraph runs from its start through its separator, and a last paragraph without one ends
// at the length: with length 5 and a separator at 2, the paragraphs are 0..3 and 3..5. The answer
// adds the inset above and below, so an empty text gives 4 and no lines.
int32_t TStaticTextView::Layout(int32_t width) {
    fLines.clear();
    fLaidOutWidth = width;
    int32_t top = 0;
    const long length = fText ? fText->GetLength() : 0;
    for (long start = 0; start < length;) {
        long end = start;
        while (end < length && !IsParaSeparator(fText->GetChar(end)))
            ++end;
        end = std::min(end + 1, length);
        LayOutParagraph(start, end, top);
        start = end;
    }
    return top + 2 * kInset;
}

void TStaticTextView::EnsureLayout() {
    // The frame's width less the inset on both sides, never negative: a frame 100 wide lays out at
    // 96.
    const int32_t width = std::max(0, fFrame.GetWidth() - 2 * kInset);
    if (fLaidOutWidth != width) {
        Layout(width);
        PlaceEmbeddedElements();
    }
}

// runEnd receives the end of the style run, so callers fetch a font again only when their index
// reaches it.
TFont* TStaticTextView::FontAt(long offset, long& runEnd) {
    TStyleRefPair pair;
    runEnd = fText->GetCharStyleAt(offset, pair);
    TCharStyle* style = StyleOf(pair);
    return style ? style->GetFont() : nullptr;
}

// True only for an embedding that has an element; with hiding on, an element not visible in the
// page counts as a zero box.
bool TStaticTextView::EmbeddedSize(long offset, TPoint& size) {
    TElementMark* mark = fText->IsEmbeddingAt(offset) ? fText->GetMarkAt(offset) : nullptr;
    if (!mark || !mark->GetElement())
        return false;
    if (fHideInvisible && !mark->GetElement()->IsVisibleInPage())
        size = TPoint(0, 0);
    else
        mark->GetElement()->GetBoundsSize(size);
    return true;
}

// A tab is measured as a space, an embedded element by its box width, and a character without a
// font as 0.
int32_t TStaticTextView::CharWidth(long offset, TFont* font) {
    const unsigned short c = fText->GetChar(offset);
    if (EndsLine(c))
        return 0;
    TPoint size;
    if (EmbeddedSize(offset, size))
        return size.x;
    if (!font)
        return 0;
    return font->CharWidth(c == '\t' ? ' ' : c);
}

// Default values are used when there is no paragraph style. room is at least 1, so indents wider
// than the layout still leave a width to break against. The do-while gives every paragraph at
// least one line.
void TStaticTextView::LayOutParagraph(long start, long end, int32_t& top) {
    TStyleRefPair pair;
    fText->GetParaStyleAt(start, pair);
    auto* para = static_cast<TParaStyle*>(pair.GetStyleObject());
    const TParaStyleValues values = para ? para->GetValues() : TParaStyleValues();
    const int32_t room = std::max<int32_t>(1, fLaidOutWidth - values.fLeftIndent - values.fRightIndent);
    long pos = start;
    do {
        TTextLine line{pos, end, top, 0, 0, values.fLeftIndent, 0};
        int32_t x = 0;
        long lastBreak = -1;
        long runEnd = pos;
        TFont* font = nullptr;
        // A character that passes room breaks the line unless it is the line's first, so layout
        // always advances. With 10-pixel characters, room 50 and "abc def", the space sets
        // lastBreak to 4, d fits at exactly 50 and e overflows, so the line ends at 4.
        for (long i = pos; i < end; ++i) {
            if (i >= runEnd)
                font = FontAt(i, runEnd);
            const unsigned short c = fText->GetChar(i);
            if (EndsLine(c)) {
                line.end = i + 1;
                break;
            }
            const int32_t w = CharWidth(i, font);
            if (x + w > room && i > pos) {
                line.end = lastBreak > pos ? lastBreak : i;
                break;
            }
            x += w;
            // The break goes after the space, so the space stays on the earlier line.
            if (c == ' ')
                lastBreak = i + 1;
        }
        // The metrics of the line's fonts and boxes; a line of nothing has its font's.
        runEnd = line.start;
        // Fonts are fetched again from the line's start. At least one offset is visited, so a line
        // holding only a separator still takes its font's height. An embedded box raises only the
        // ascent because it sits on the baseline.
        for (long i = line.start; i < std::max(line.end, line.start + 1); ++i) {
            if (i >= runEnd)
                font = FontAt(i, runEnd);
            TPoint size;
            if (EmbeddedSize(i, size)) {
                line.ascent = std::max(line.ascent, size.y);
            } else if (font) {
                line.ascent = std::max<int32_t>(line.ascent, font->GetAscent());
                line.descent = std::max<int32_t>(line.descent, font->GetDescent());
            }
            if (i < line.end && !EndsLine(fText->GetChar(i)))
                line.width += CharWidth(i, font);
        }
        // The line shifts by half or all of the room left over, never left of its indent.
        if (values.fAlignment == kCentreAlign)
            line.left += std::max(0, (room - line.width) / 2);
        else if (values.fAlignment == kRightAlign)
            line.left += std::max(0, room - line.width);
        top += line.Height();
        pos = line.end;
        fLines.push_back(line);
    } while (pos < end);
    // Added once, below the paragraph's last line.
    top += values.fSpaceAfter;
}

long TStaticTextView::CountLines() {
    EnsureLayout();
    return long(fLines.size());
}

// An out-of-range index is clamped to the first or last line.
const TTextLine& TStaticTextView::GetLine(long index) {
    EnsureLayout();
    return fLines[std::clamp<long>(index, 0, long(fLines.size()) - 1)];
}

// The right edge of the widest line, with indent and alignment shift but no inset.
int32_t TStaticTextView::GetContentWidth() {
    EnsureLayout();
    int32_t width = 0;
    for (const TTextLine& line : fLines)
        width = std::max(width, line.left + line.width);
    return width;
}

// The last line's bottom; unlike Layout's answer, it leaves out the insets and the last
// paragraph's space after.
int32_t TStaticTextView::GetContentHeight() {
    EnsureLayout();
    return fLines.empty() ? 0 : fLines.back().top + fLines.back().Height();
}

int32_t TStaticTextView::GetLineHeight(long index) {
    EnsureLayout();
    return fLines.empty() ? 0 : GetLine(index).Height();
}

int32_t TStaticTextView::XWithinLine(const TTextLine& line, long offset) {
    int32_t x = 0;
    long runEnd = line.start;
    TFont* font = nullptr;
    for (long i = line.start; i < offset && i < line.end; ++i) {
        if (i >= runEnd)
            font = FontAt(i, runEnd);
        x += CharWidth(i, font);
    }
    return x;
}

// The first line whose end lies past the offset; an offset at or beyond every end falls to the
// last line.
long TStaticTextView::LineOf(long offset) {
    EnsureLayout();
    for (size_t i = 0; i < fLines.size(); ++i)
        if (offset < fLines[i].end)
            return long(i);
    return long(fLines.size()) - 1;
}

// Each embedded element is moved so that its bottom sits on its line's baseline, at the x the
// drawing loop gives it.
void TStaticTextView::PlaceEmbeddedElements() {
    if (!fText || !fText->CountMarks())
        return;
    for (const TTextLine& line : fLines) {
        int32_t x = fFrame.left + kInset + line.left;
        const int32_t baseline = fFrame.top + kInset + line.top + line.ascent;
        long runEnd = line.start;
        TFont* font = nullptr;
        for (long i = line.start; i < line.end; ++i) {
            if (i >= runEnd)
                font = FontAt(i, runEnd);
            TPoint size;
            if (EmbeddedSize(i, size)) {
                TGraphicElement* element = fText->GetMarkAt(i)->GetElement();
                TRect bounds;
                element->GetBounds(bounds);
                element->MoveTo(TPoint(x, baseline - bounds.GetHeight()));
            }
            x += CharWidth(i, font);
        }
    }
}

// Characters of one style run within a line are gathered and drawn in one call that starts at the
// run's x. An embedded element is drawn on its own and ends the batch, so the text before it is
// drawn and the next batch starts after it. Lines wholly outside the clip are skipped.
void TStaticTextView::Draw(TDrawingPort* port, const TRect& clip, const TTextColors& colors) {
    EnsureLayout();
    TTextDrawingState state(port);
    std::vector<unsigned short> runes;
    const TRegion clipRegion(clip);
    for (const TTextLine& line : fLines) {
        const TRect lineRect(fFrame.left, fFrame.top + kInset + line.top, fFrame.right,
                             fFrame.top + kInset + line.top + line.Height());
        if (!lineRect.Intersects(clip))
            continue;
        int32_t x = fFrame.left + kInset + line.left;
        const int32_t baseline = lineRect.top + line.ascent;
        for (long i = line.start; i < line.end;) {
            TStyleRefPair pair;
            long runEnd = std::min(fText->GetCharStyleAt(i, pair), line.end);
            TCharStyle* style = StyleOf(pair);
            TFont* font = style ? style->GetFont() : nullptr;
            runes.clear();
            const int32_t from = x;
            for (; i < runEnd; ++i) {
                const unsigned short c = fText->GetChar(i);
                if (EndsLine(c))
                    continue;
                TPoint size;
                if (EmbeddedSize(i, size)) {
                    if (size.x > 0)
                        fText->GetMarkAt(i)->GetElement()->Draw(port, clipRegion,
                                                                TSelectionSpecifier::kNoSelection);
                    x += size.x;
                    ++i;
                    break;
                }
                runes.push_back(c == '\t' ? ' ' : c);
                x += CharWidth(i, font);
            }
            if (runes.empty() || !font)
                continue;
            // A style's own colour comes first, then the link colour for link-styled runs. style
            // is not null here, because a font was found.
            TRGBColor color = colors.text;
            if (TColorEntry* entry = style->GetColor())
                color = entry->color;
            else if (style->GetBits() & kLinkStyle)
                color = colors.link;
            port->SetFont(font);
            port->SetTextColor(color);
            port->MoveTo(TPoint(from, baseline));
            port->DrawText(runes.data(), int(runes.size()));
        }
    }
    port->FlushText();
}

// The line is the first whose bottom lies below the point, or else the last one. A point falls
// before a character when it lies in that character's left half: with 10-pixel characters, x 14
// passes the first one and leaves 4, which is under 5, so the answer is the line's start plus 1.
// The answer never goes past the text's last offset.
long TStaticTextView::PointToOffset(const TPoint& point) {
    EnsureLayout();
    if (fLines.empty())
        return 0;
    const int32_t y = point.y - fFrame.top - kInset;
    size_t index = 0;
    while (index + 1 < fLines.size() && y >= fLines[index].top + fLines[index].Height())
        ++index;
    const TTextLine& line = fLines[index];
    int32_t x = point.x - fFrame.left - kInset - line.left;
    long runEnd = line.start;
    TFont* font = nullptr;
    long i = line.start;
    for (; i < line.end && !EndsLine(fText->GetChar(i)); ++i) {
        if (i >= runEnd)
            font = FontAt(i, runEnd);
        const int32_t w = CharWidth(i, font);
        if (x < w / 2)
            return i;
        x -= w;
    }
    return std::min(i, fText->GetLength() - 1);
}

// With no lines, the caret is a zero-height rectangle at the inset corner.
TRect TStaticTextView::OffsetToCaretRect(long offset) {
    EnsureLayout();
    if (fLines.empty())
        return TRect(fFrame.left + kInset, fFrame.top + kInset, fFrame.left + kInset + 1,
                     fFrame.top + kInset);
    const TTextLine& line = fLines[LineOf(offset)];
    const int32_t x = fFrame.left + kInset + line.left + XWithinLine(line, offset);
    const int32_t top = fFrame.top + kInset + line.top;
    return TRect(x, top, x + 1, top + line.Height());
}

void TStaticTextView::RangeToRects(long start, long end, std::vector<TRect>& rects) {
    EnsureLayout();
    if (start >= end) {
        rects.push_back(OffsetToCaretRect(start));
        return;
    }
    for (const TTextLine& line : fLines) {
        if (line.start >= end || line.end <= start)
            continue;
        long contentEnd = line.end;
        if (contentEnd > line.start && EndsLine(fText->GetChar(contentEnd - 1)))
            --contentEnd;
        const long from = std::max(start, line.start);
        const long to = std::min(end, contentEnd);
        const int32_t left = fFrame.left + kInset + line.left;
        int32_t x2 = left + XWithinLine(line, to);
        if (end > contentEnd && contentEnd < line.end) {
            long runEnd;
            if (TFont* font = FontAt(contentEnd, runEnd))
                x2 += font->CharWidth(' ');
        }
        const int32_t top = fFrame.top + kInset + line.top;
        rects.push_back(TRect(left + XWithinLine(line, from), top, x2, top + line.Height()));
    }
}

TRect TStaticTextView::RangeToRect(long start, long end) {
    std::vector<TRect> rects;
    RangeToRects(start, end, rects);
    TRect all = rects.front();
    for (const TRect& r : rects)
        all.Union(r);
    return all;
}

// The region is allocated here and handed to the caller.
TRegion* TStaticTextView::RangeToRegion(long start, long end) {
    std::vector<TRect> rects;
    RangeToRects(start, end, rects);
    auto* region = new TRegion(TRect::kEmpty);
    for (const TRect& r : rects)
        region->Union(TRegion(r));
    return region;
}
