/*
 * Holds the state of one formatting run: BeginRun sets the width, BeginLine the old-line cursor
 * and y, LineWidthAt loads the margins and alignment of each line's paragraph for LineLeft and the
 * formatter. MatchOldLine walks the view's old lines beside the new ones, keeping the counts and
 * heights that decide when a run may stop and what FormatRange reports. TabWidthAt, MeasureText
 * and MapLine measure by walking characters with the face iterator.
 */
#include "editor/editing/layout/text_painter.h"

#include <algorithm>

#include "editor/editing/layout/edit_text_view.h"
#include "editor/editing/layout/face_text_iter.h"
#include "editor/model/text/char_style.h"
#include "editor/model/text/text.h"

TParaStyleValues TTextPainter::ParagraphAt(TText* text, long offset) const {
    TStyleRefPair pair;
    // The offset is clamped into the text, so the end of the text reads the last character's
    // paragraph; a text without a style gives default values.
    text->GetParaStyleAt(std::clamp(offset, 0L, std::max(0L, text->GetLength() - 1)), pair);
    auto* style = static_cast<TParaStyle*>(pair.GetStyleObject());
    return style ? style->GetValues() : TParaStyleValues();
}

void TTextPainter::BeginRun(TText* text, int32_t width, int32_t originX, TEditTextView* view) {
    fText = text;
    fView = view;
    fAutowidth = width < 0;
    // In autowidth the width is a large constant and LineWidthAt leaves the room at it.
    fWidth = fAutowidth ? 0x3FFFFFFF : width;
    fOriginX = originX;
    fY = 0;
    fLeftMargin = fRightMargin = 0;
    fAlignment = kLeftAlign;
    fAvailable = fWidth;
}

void TTextPainter::BeginLine(TEditTextView* view, long lineIndex) {
    fView = view;
    // Clamped to 0 .. count, so an index past the end leaves no old lines to take.
    fOldIndex = std::clamp(lineIndex, 0L, view ? view->CountLines() : 0L);
    fY = view && view->CountLines() ? view->LineTop(lineIndex, 0, 1) : 0;
    fConsumed = fMatched = fMatchedNoFloats = 0;
    // fLeading stays 1 until the first old line that does not match.
    fLeading = 1;
    fAligned = 0;
    fOldTotal = fNewTotal = 0;
}

int32_t TTextPainter::LineWidthAt(long offset) {
    if (!fText)
        return fWidth;
    const TParaStyleValues values = ParagraphAt(fText, offset);
    fLeftMargin = values.fLeftIndent;
    // fValue8 is added only for a line that starts its paragraph; negative margins become 0.
    if (fText->IsParaStart(offset))
        fLeftMargin += values.fValue8;
    fLeftMargin = std::max(0, fLeftMargin);
    fRightMargin = std::max(0, values.fRightIndent);
    fAlignment = values.fAlignment;
    // Width 400, left 30, right 20 leaves 350.
    fAvailable = fAutowidth ? fWidth : fWidth - fLeftMargin - fRightMargin;
    return fAvailable;
}

int32_t TTextPainter::LineLeft(int32_t lineWidth) const {
    const int32_t free = std::max(0, fAvailable - lineWidth);
    if (fAutowidth)
        return fLeftMargin;
    if (fAlignment == kRightAlign)
        return fLeftMargin + free;
    if (fAlignment == kCentreAlign)
        return fLeftMargin + free / 2;
    return fLeftMargin;
}

void TTextPainter::AddParagraphSpacing(TText* text, TLineMetrics& metrics, long start, long end,
                                       int32_t& spaceAfter) {
    const TParaStyleValues values = ParagraphAt(text, start);
    spaceAfter = 0;
    // The point size is a minimum height; the extra goes to the ascent, so height 12 and size 16
    // add 4 to both.
    if (metrics.height < values.fPointSize) {
        metrics.ascent += values.fPointSize - metrics.height;
        metrics.height = values.fPointSize;
    }
    if (text->IsParaStart(start) && values.fSpaceBefore > 0) {
        metrics.ascent += values.fSpaceBefore;
        metrics.height += values.fSpaceBefore;
    }
    // Space after counts only on a line ending with a paragraph separator, and is reported in
    // spaceAfter.
    if (end > start && IsParaSeparator(text->GetChar(end - 1)) && values.fSpaceAfter > 0) {
        metrics.height += values.fSpaceAfter;
        spaceAfter = values.fSpaceAfter;
    }
}

int32_t TTextPainter::TabWidthAt(TText* text, int32_t x, long offset) {
    const TParaStyleValues values = ParagraphAt(text, offset);
    if (values.fAlignment != kLeftAlign && values.fAlignment != kJustifyAlign)
        return 0;
    // Before the left indent a tab reaches the indent.
    if (x < values.fLeftIndent)
        return values.fLeftIndent - x;
    for (int i = 0; i < values.fTabs.Count(); ++i) {
        const TTabStop& stop = values.fTabs.At(i);
        if (stop.position <= x)
            continue;
        // The first stop right of x is used; kind 0 is reached directly.
        if (stop.kind == 0)
            return stop.position - x;
        // The text after the tab, up to the next tab or line end (a decimal stop also ends at
        // a period), ends at or centres on the stop.
        long end = offset + 1;
        const long length = text->GetLength();
        while (end < length) {
            const unsigned short c = text->GetChar(end);
            if (c == 9 || IsLineBreakChar(c) || (stop.kind == 3 && c == '.'))
                break;
            ++end;
        }
        const int32_t following = MeasureText(text, offset + 1, end);
        // Stop 200, 40 pixels following, x 100: kind 2 centres, 180 - 100 = 80; other kinds end
        // there, 160 - 100 = 60; a negative reach gives 0.
        const int32_t reach = stop.kind == 2 ? stop.position - following / 2 : stop.position - following;
        return std::max(0, reach - x);
    }
    const long interval = text->GetTabInterval();
    // An interval of 0 or less gives no width rather than dividing by zero.
    if (interval <= 0)
        return 0;
    // Interval 48: x 10 gives 38, x 48 gives 48, as a tab on a stop goes to the next.
    return int32_t((x / interval + 1) * interval - x);
}

int TTextPainter::MatchOldLine(const TFormattedLine& line) {
    // y and the new height grow for every line, even with no view.
    fY += line.fMetrics.height;
    fNewTotal += line.fMetrics.height;
    fAligned = 0;
    if (!fView)
        return 0;
    const long newEnd = line.fPosition + line.fLength;
    while (fOldIndex < fView->CountLines()) {
        const long oldStart = fView->LineStart(fOldIndex);
        const long oldEnd = oldStart + fView->LineLength(fOldIndex);
        // An old line reaching past the new one's end means the layouts are out of step: the match
        // counts and the leading state reset.
        if (oldEnd > newEnd) {
            fMatched = fMatchedNoFloats = 0;
            fLeading = 0;
            break;
        }
        fOldTotal += fView->LineMetrics(fOldIndex).height;
        ++fConsumed;
        // A match needs the same start, end and metrics, and never holds in autowidth.
        const bool same = !fAutowidth && oldStart == line.fPosition && oldEnd == newEnd &&
                          fView->LineMetrics(fOldIndex) == line.fMetrics;
        if (same) {
            ++fMatched;
            ++fMatchedNoFloats;
        } else {
            fMatched = fMatchedNoFloats = 0;
            fLeading = 0;
        }
        ++fOldIndex;
        // Only an old line ending exactly where the new one ends sets fAligned, which LinesMatch
        // needs.
        if (oldEnd == newEnd) {
            fAligned = 1;
            break;
        }
    }
    return fMatched != 0;
}

void TTextPainter::ConsumeRemainingOldLines() {
    if (!fView)
        return;
    while (fOldIndex < fView->CountLines()) {
        // Their heights join the old total, so the height change reflects their loss.
        fOldTotal += fView->LineMetrics(fOldIndex).height;
        ++fConsumed;
        ++fOldIndex;
        fMatched = fMatchedNoFloats = 0;
    }
}

void TTextPainter::EndRun() {
    // Without text or view, LineWidthAt answers the plain width and MatchOldLine 0.
    fText = nullptr;
    fView = nullptr;
}

int32_t TTextPainter::MeasureText(TText* text, long lineStart, long offset) {
    // A line break before offset is left out, and tabs add nothing.
    if (offset > lineStart && IsLineBreakChar(text->GetChar(offset - 1)))
        --offset;
    TFaceGapTextIter iter(text, lineStart, offset, fFaceOverride);
    int32_t sum = 0;
    for (;;) {
        int32_t width;
        TLineMetrics metrics;
        const unsigned short c = iter.NextChar(width, metrics);
        if (c == kFaceIterEnd)
            break;
        if (c != 9)
            sum += width;
    }
    return sum;
}

long TTextPainter::MapLine(TText* text, const TLineMetrics& metrics, long start, long end, long stop,
                           int32_t targetX, int32_t& outX) {
    // The line break at the end is left out, so a point past the end maps before it.
    if (end > start && IsLineBreakChar(text->GetChar(end - 1)))
        --end;
    const long limit = std::min(end, stop);
    // max keeps the range from running backwards when stop is before start.
    TFaceGapTextIter iter(text, start, std::max(start, limit), fFaceOverride);
    int32_t walked = 0;
    // 64 bits keep targetX minus the line's x from overflowing.
    const int64_t target = int64_t(targetX) - metrics.x;
    long offset = start;
    for (;;) {
        int32_t width;
        TLineMetrics charMetrics;
        const unsigned short c = iter.NextChar(width, charMetrics);
        if (c == kFaceIterEnd)
            break;
        if (c == 9)
            width = TabWidthAt(text, walked, offset);
        // With kMapToStop every character up to the limit is walked.
        if (targetX != kMapToStop && target < int64_t(walked) + width / 2)
            break;
        walked += width;
        offset = iter.GetOffset();
    }
    outX = metrics.x + walked;
    return offset;
}
