/*
 * Breaks a view's text into lines for an incremental reflow. FormatRange picks the first line an
 * edit can change, starts the painter's run and old-line cursor there, lets the subclass Format
 * walk the text from that line's start, and gathers the painter's counts into a TFormatResult.
 * Every finished line passes through EmitLine, which fills the next cache mark, has the painter
 * match it against the old lines and loads the margins and room for the next line. Format stops
 * early once MayStop sees the new lines realigned with matching old ones past the changed stretch.
 * In autowidth lines are laid out without a width, and right or centred ones are moved at the end
 * against the widest line.
 */
#include "editor/editing/layout/text_formatter.h"

#include <algorithm>

#include "editor/editing/layout/edit_text_view.h"
#include "editor/editing/layout/face_text_iter.h"
#include "editor/editing/layout/line_mark_cache.h"
#include "editor/editing/layout/text_painter.h"
#include "editor/model/fonts/script_system.h"
#include "editor/model/text/para_style.h"
#include "editor/model/text/text.h"

TFormatResult TTextFormatter::FormatRange(TEditTextView& view, TTextPainter& painter, long changeStart,
                                          long changeEnd) {
    TText* text = view.GetText();
    TFormatResult result;
    // The cache is held only during the run; fCache is cleared before returning, and the result
    // hands it to the view.
    fCache = AcquireLineMarkCache();
    fLineCount = 0;
    fLeadingDropped = 0;
    fStopped = false;
    // Clamped to a real line; an empty view gives max(0, -1) = 0.
    const long first = std::clamp(FirstAffectedLine(view, changeStart), 0L, std::max(0L, view.CountLines() - 1));
    // -1 makes BeginRun lay out without a width.
    const int32_t width = fAutowidth ? -1 : view.GetFormatWidth();
    if (fAutowidth) {
        fRealign = 1;
        fWidest = 0;
    }
    painter.BeginRun(text, width, view.GetOrigin().x, &view);
    painter.BeginLine(&view, first);
    const long start = view.CountLines() ? view.LineStart(first) : 0;
    Format(text, painter, start, changeStart, changeEnd);
    // Only a run that reached the end of the text takes the old lines left; a stopped run leaves
    // them, and trailingMatched counts the old lines matched at the stop.
    if (!fStopped)
        painter.ConsumeRemainingOldLines();
    // Leading lines that matched their old lines were dropped, so the first changed line follows
    // them.
    result.firstChanged = first + fLeadingDropped;
    result.lastConsumed = first + painter.GetConsumedOldLines() - 1;
    result.trailingMatched = fStopped ? painter.GetMatchedOldLines() : 0;
    result.newCount = fLineCount;
    result.heightChange = painter.GetHeightChange();
    result.cache = fCache;
    painter.EndRun();
    // Autowidth lines were placed at their left margin; now that fWidest is known, right lines
    // move to fWidest - x - width (widest 200, margin 10, width 50 gives 140) and centred ones to
    // (200 + 10 - 50) / 2 = 80.
    if (fAutowidth && fRealign) {
        for (long i = 0; i < fLineCount; ++i) {
            TFormattedLine* line = fCache->GetMark(i);
            TLineMetrics& m = line->fMetrics;
            if (line->fFlags & kRealignRight)
                m.x = fWidest - m.x - m.width;
            else if (line->fFlags & kRealignCentre)
                m.x = std::max(0, (fWidest + m.x - m.width) / 2);
            // The flags are cleared so a later run does not move the line again.
            line->fFlags &= ~(kRealignRight | kRealignCentre);
        }
    }
    fCache = nullptr;
    return result;
}

void TTextFormatter::EmitLine(TText* text, TTextPainter& painter, long start, long end, TLineMetrics& metrics,
                              int32_t x) {
    // The mark at fLineCount is the one a dropped leading line gives back.
    TFormattedLine* mark = fCache->GetMark(fLineCount);
    int32_t spaceAfter = 0;
    // Spacing goes into the metrics before they are copied, so the stored height includes it.
    painter.AddParagraphSpacing(text, metrics, start, end, spaceAfter);
    ++fLineCount;
    mark->fPosition = start;
    mark->fLength = end - start;
    mark->fFlags = 0;
    mark->fMetrics = metrics;
    // x is the line's width; LineLeft places it by the alignment and room loaded by the last
    // LineWidthAt.
    mark->fMetrics.x = painter.LineLeft(x);
    mark->fMetrics.width = x;
    if (fAutowidth) {
        // The widest line counts both margins around its width.
        fWidest = std::max(fWidest, painter.GetLeftMargin() + painter.GetRightMargin() + x);
        if (painter.GetAlignment() == kRightAlign)
            mark->fFlags |= kRealignRight;
        else if (painter.GetAlignment() == kCentreAlign)
            mark->fFlags |= kRealignCentre;
    }
    // While every line so far matched its old line, the old one stays and the slot is reused.
    if (painter.MatchOldLine(*mark) && painter.IsLeadingMatch() && !fAutowidth) {
        // MatchOldLine comes first in the condition, so it runs for every line and advances the
        // old-line cursor and heights even when the line is kept; the slot is never reused in
        // autowidth, where realignment needs every line.
        --fLineCount;
        ++fLeadingDropped;
    }
    metrics = TLineMetrics();
    // Loads the margins and alignment for the line starting at end, which the next EmitLine's
    // LineLeft uses.
    fAvailable = painter.LineWidthAt(end);
}

bool TTextFormatter::MayStop(TTextPainter& painter, long lineStart, long changeEnd) const {
    // Only a line starting past the changed stretch can end the run, so matches inside the edit
    // never stop it.
    return lineStart > changeEnd && painter.LinesMatch();
}

// Lines end only at line-break characters that are not element marks, and in a double-byte script
// also after the character that takes x past kDoubleByteLineLimit; a line break adds no width.
void TSimpleFormatter::Format(TText* text, TTextPainter& painter, long start, long changeStart, long changeEnd) {
    int32_t x = 0;
    long lineStart = start;
    fAvailable = painter.LineWidthAt(start);
    TLineMetrics metrics;
    TFaceGapTextIter iter(text, start, text->GetLength(), painter.GetFaceOverride());
    const bool doubleByte = IsDoubleByteScript() != 0;
    for (;;) {
        int32_t width;
        TLineMetrics chunk;
        const unsigned short c = iter.NextChunk(width, chunk);
        if (c == kFaceIterEnd)
            break;
        if (c == 9)
            width = painter.TabWidthAt(text, x, iter.GetChunkStart());
        // Metrics are merged before the decision, so the breaking or overflowing character counts
        // in the line's height.
        metrics.Merge(chunk.ascent, chunk.height);
        const bool lineBreak = IsLineBreakChar(c) && !iter.GetElementMark();
        const bool overflow = doubleByte && x + width > kDoubleByteLineLimit;
        if (!lineBreak)
            x += width;
        if (!lineBreak && !overflow)
            continue;
        const long end = iter.GetOffset();
        EmitLine(text, painter, lineStart, end, metrics, x);
        if (MayStop(painter, lineStart, changeEnd)) {
            fStopped = true;
            return;
        }
        lineStart = end;
        x = 0;
    }
    // Text after the last break becomes a final line; an empty tail adds none.
    if (iter.GetOffset() > lineStart)
        EmitLine(text, painter, lineStart, iter.GetOffset(), metrics, x);
}

long TSimpleFormatter::FirstAffectedLine(TEditTextView& view, long offset) {
    if (offset <= 0)
        return 0;
    const long line = view.LineAt(offset - 1);
    TText* text = view.GetText();
    // An edit just after a line break cannot change the line the break ends.
    if (IsLineBreakChar(text->GetChar(offset - 1)) && offset == view.LineEnd(line))
        return std::min(line + 1, view.CountLines() - 1);
    return line;
}

// Wraps at spaces and tabs to the room of each line; whether a paragraph wraps depends on its
// kind, read for the stretch up to paraEnd, the further of the kind run's end and the next
// paragraph break, and read again once a line starts past it.
void TFoldingFormatter::Format(TText* text, TTextPainter& painter, long start, long changeStart, long changeEnd) {
    long lineStart = start;
    int32_t x = 0;
    int chunks = 0;
    fAvailable = painter.LineWidthAt(start);
    int kind = 0;
    long paraEnd = text->GetParaKindRun(start, kind);
    paraEnd = std::max(paraEnd, text->FindParaBreakAfter(start));
    // Autowidth and preformatted paragraphs never wrap.
    auto wrapping = [&] { return fWrap && !fAutowidth && kind != kPreformattedKind; };
    bool wrap = wrapping();
    TLineMetrics metrics;
    TFaceGapTextIter iter(text, start, text->GetLength(), painter.GetFaceOverride());
    auto endLine = [&](long end) -> bool {
        EmitLine(text, painter, lineStart, end, metrics, x);
        const bool stop = MayStop(painter, lineStart, changeEnd);
        lineStart = end;
        x = 0;
        chunks = 0;
        // lineStart < length keeps the lookup inside the text.
        if (lineStart >= paraEnd && lineStart < text->GetLength()) {
            paraEnd = text->GetParaKindRun(lineStart, kind);
            paraEnd = std::max(paraEnd, text->FindParaBreakAfter(lineStart));
            wrap = wrapping();
        }
        return stop;
    };
    for (;;) {
        int32_t width;
        TLineMetrics chunk;
        const unsigned short c = iter.NextChunk(width, chunk);
        if (c == kFaceIterEnd) {
            // The last partial line is emitted and fStopped stays false, so FormatRange takes the
            // old lines left.
            if (iter.GetOffset() > lineStart)
                EmitLine(text, painter, lineStart, iter.GetOffset(), metrics, x);
            return;
        }
        const bool element = iter.GetElementMark() != nullptr;
        if (!element && (c == 32 || c == 9)) {
            if (c == 9)
                width = painter.TabWidthAt(text, x, iter.GetChunkStart());
            metrics.Merge(chunk.ascent, chunk.height);
            // A space or tab that does not fit ends the line after itself and adds nothing to x.
            if (wrap && x + width > fAvailable) {
                if (endLine(iter.GetOffset())) {
                    fStopped = true;
                    return;
                }
                continue;
            }
            x += width;
            ++chunks;
            continue;
        }
        if (!element && IsLineBreakChar(c)) {
            metrics.Merge(chunk.ascent, chunk.height);
            if (endLine(iter.GetOffset())) {
                fStopped = true;
                return;
            }
            continue;
        }
        // A chunk that does not fit is pushed back and starts the next line; with chunks 0 it
        // stays on its line even if too wide, since on an empty line it would be pushed back again
        // each time.
        if (chunks > 0 && wrap && x + width > fAvailable) {
            iter.Unget();
            if (endLine(iter.GetOffset())) {
                fStopped = true;
                return;
            }
            continue;
        }
        metrics.Merge(chunk.ascent, chunk.height);
        x += width;
        ++chunks;
    }
}

long TFoldingFormatter::FirstAffectedLine(TEditTextView& view, long offset) {
    if (offset <= 0 || view.CountLines() == 0)
        return 0;
    // An edit can pull a word back onto the line before.
    const long line = view.LineAt(offset - 1);
    return line > 0 ? line - 1 : 0;
}
