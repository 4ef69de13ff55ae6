/*
 * Lays out one owned text as a vector of formatted lines, using a formatter (folding when wrapped,
 * simple otherwise) and a painter. After an edit, AdjustForEdit first carries the line positions
 * across the changed characters, then Reflow asks the formatter for the lines that differ, splices
 * them in through ReplaceLines, updates the text height and frame, invalidates the touched band
 * and places the elements. Line starts from fShiftFrom on carry one pending shift, fShiftDelta, so
 * an edit does not rewrite every later line; MaterializeShift folds it into lines before they are
 * read raw or rewritten. A cursor (fTopLine, fTopOfTopLine) remembers one line's top so vertical
 * queries walk from the last line asked about.
 */
#include "editor/editing/layout/edit_text_view.h"

#include <algorithm>
#include <cstring>

#include "editor/editing/layout/element_placement.h"
#include "editor/editing/layout/line_mark_cache.h"
#include "editor/editing/layout/text_formatter.h"
#include "editor/editing/layout/text_painter.h"
#include "editor/model/text/char_style.h"
#include "editor/model/text/styled_text.h"

namespace {

TText* NewEmptyText() { return new TStyledText(64, GetDefaultCharStyle()); }

}  // namespace

// A null text is replaced by an empty one, so fText is never null; the view deletes its text in
// the destructor.
TEditTextView::TEditTextView(const TRect& frame, const TRect& clip, TText* text, int wrap, int32_t options,
                             const TPoint& inset)
    : fFrame(frame), fClip(clip), fText(text ? text : NewEmptyText()), fWrap(wrap), fInset(inset),
      fOptions(options) {
    fPainter = new TTextPainter;
    Build();
}

TEditTextView::TEditTextView(const TEditTextView& other)
    : TObject(other), fFrame(other.fFrame), fClip(other.fClip),
      fText(static_cast<TText*>(other.fText->Clone())), fWrap(other.fWrap), fInset(other.fInset),
      fOptions(other.fOptions & ~kViewTextReplaced) {
    fPainter = new TTextPainter(*other.fPainter);
    Build();
}

void TEditTextView::Build() {
    fLines.reserve(32);
    // A frame with left 10 and right 9 is autowidth; any other width is broken to.
    fAutowidth = fFrame.right == fFrame.left - 1;
    if (fWrap) {
        auto* folding = new TFoldingFormatter;
        folding->SetWrap(1);
        fFormatter = folding;
    } else {
        fFormatter = new TSimpleFormatter;
    }
    fFormatter->SetAutowidth(fAutowidth);
    // Reformat needs the formatter, so it comes last.
    Reformat();
}

TEditTextView::~TEditTextView() {
    for (TFormattedLine* line : fLines)
        delete line;
    delete fFormatter;
    delete fPainter;
    delete fText;
}

char* TEditTextView::GetTextBytes() const {
    // All characters but the text's last are copied; a text of length 1 or less gives just the
    // zero byte.
    const long length = fText->GetLength() - 1;
    std::vector<char> bytes;
    bytes.reserve(size_t(std::max(0L, length)) + 1);
    for (long i = 0; i < length; ++i) {
        const unsigned short c = fText->GetChar(i);
        // A character 0x0141 becomes the bytes 0x01, 0x41; 'A' becomes 0x41 alone.
        if (c >= 256)
            bytes.push_back(char(c >> 8));
        bytes.push_back(char(c & 0xFF));
    }
    char* out = new char[bytes.size() + 1];
    if (!bytes.empty())
        std::memcpy(out, bytes.data(), bytes.size());
    out[bytes.size()] = 0;
    return out;
}

void TEditTextView::SetText(TText* text) {
    delete fText;
    fText = text ? text : NewEmptyText();
    // GetFirstBaseline sees this flag, reformats once more and clears it.
    fOptions |= kViewTextReplaced;
    Reformat();
}

TText* TEditTextView::TakeText() {
    TText* text = fText;
    // The view keeps an empty text so that fText stays non-null for every later query.
    fText = NewEmptyText();
    Reformat();
    return text;
}

void TEditTextView::SetTextBytes(const char* bytes, long length) {
    fText->SetText(bytes, length);
    Reformat();
}

void TEditTextView::SetWrap(int wrap) {
    // Any nonzero value counts as 1, so SetWrap(2) on a wrapped view does nothing.
    wrap = wrap != 0;
    if (wrap == fWrap)
        return;
    fWrap = wrap;
    TTextFormatter* formatter = fWrap ? static_cast<TTextFormatter*>(new TFoldingFormatter)
                                      : static_cast<TTextFormatter*>(new TSimpleFormatter);
    formatter->SetAutowidth(fAutowidth);
    delete fFormatter;
    fFormatter = formatter;
    Reformat();
}

void TEditTextView::SetDrawOption(int on) {
    fOptions = on ? fOptions | kViewDrawOption : fOptions & ~kViewDrawOption;
    // Only a redraw: the lines do not depend on this option.
    InvalidateRect(fFrame);
}

void TEditTextView::SetPainter(TTextPainter* painter) {
    // The painter measures the lines in Reflow, so a new one means a full reformat.
    if (!painter || painter == fPainter)
        return;
    delete fPainter;
    fPainter = painter;
    Reformat();
}

void TEditTextView::SetFrame(const TRect& frame) {
    if (frame == fFrame)
        return;
    const bool sameWidth = frame.right - frame.left == fFrame.right - fFrame.left;
    const bool moved = frame.left != fFrame.left || frame.top != fFrame.top;
    const int32_t height = fFrame.bottom - fFrame.top;
    fFrame = frame;
    if (sameWidth) {
        // The frame keeps its old height whatever the new rectangle says: a frame of height 200
        // moved to a rectangle of height 50 stays 200 high.
        fFrame.bottom = fFrame.top + height;
        // Only a move of the top-left moves the elements: a new height leaves every line where
        // it was, so a keystroke that changes the height places nothing beyond its own lines.
        if (moved)
            PlaceElements(*this, 0, CountLines() - 1);
        return;
    }
    fAutowidth = fFrame.right == fFrame.left - 1;
    fFormatter->SetAutowidth(fAutowidth);
    fFormatter->SetWrap(fWrap);
    Reformat();
}

TPoint TEditTextView::SetSize(int32_t width, int32_t height) {
    const int32_t oldWidth = fFrame.right - fFrame.left;
    // Lines depend on the width alone: another height only moves the bottom.
    if (width != oldWidth) {
        // Width -1 sets right to left - 1, the autowidth form the constructor recognises.
        fFrame.right = width == -1 ? fFrame.left - 1 : fFrame.left + width;
        fFrame.bottom = fFrame.top + height;
        fAutowidth = width == -1;
        fFormatter->SetAutowidth(fAutowidth);
        fFormatter->SetWrap(fWrap);
        Reformat();
    }
    // With top 0, height 50, inset.y 4 and text height 100 the bottom becomes 108.
    fFrame.bottom = std::max(fFrame.top + height, fFrame.top + 2 * fInset.y + fTextHeight);
    return TPoint(fFrame.right - fFrame.left, fFrame.bottom - fFrame.top);
}

TPoint TEditTextView::GetTextAreaSize() const {
    return TPoint(fFrame.right - fFrame.left - 2 * fInset.x, fFrame.bottom - fFrame.top - 2 * fInset.y);
}

int32_t TEditTextView::GetFormatWidth() const {
    // A frame 6 wide with inset.x 4 gives 0, never a negative width.
    return fAutowidth ? -1 : std::max(0, fFrame.right - fFrame.left - 2 * fInset.x);
}

void TEditTextView::GetFirstBaseline(TPoint& size, int32_t& baseline) {
    if (fOptions & kViewTextReplaced) {
        fOptions &= ~kViewTextReplaced;
        Reformat();
    }
    size = TPoint(fFrame.right - fFrame.left, fFrame.bottom - fFrame.top);
    // Inset plus the first line's ascent; just the inset when there are no lines.
    baseline = fInset.y + (fLines.empty() ? 0 : LineMetrics(0).ascent);
}

int32_t TEditTextView::GetLineHeight(long index) const {
    if (fLines.empty())
        return 0;
    return LineMetrics(std::clamp(index, 0L, CountLines() - 1)).height;
}

int32_t TEditTextView::LineTop(long index, int withAscent, int relative) {
    if (fLines.empty())
        return relative ? 0 : fFrame.top + fInset.y;
    // The cursor is clamped too, as lines may have been removed since it was set.
    index = std::clamp(index, 0L, CountLines() - 1);
    fTopLine = std::clamp(fTopLine, 0L, CountLines() - 1);
    while (fTopLine < index)
        fTopOfTopLine += LineMetrics(fTopLine++).height;
    while (fTopLine > index)
        fTopOfTopLine -= LineMetrics(--fTopLine).height;
    int32_t top = fTopOfTopLine + (withAscent ? LineMetrics(index).ascent : 0);
    return relative ? top : top + fFrame.top + fInset.y;
}

long TEditTextView::LastLineStartingAtOrBefore(long offset) const {
    long low = 0, high = CountLines() - 1;
    while (low < high) {
        const long mid = (low + high + 1) / 2;
        if (LineStart(mid) <= offset)
            low = mid;
        else
            high = mid - 1;
    }
    return low;
}

long TEditTextView::LineAt(long offset, int lineEnd) const {
    if (fLines.empty())
        return 0;
    long line = LastLineStartingAtOrBefore(offset);
    // Empty lines at the same start give way to the one that holds the offset.
    while (line > 0 && LineStart(line) == offset && LineLength(line) == 0 && LineStart(line - 1) == offset)
        --line;
    // With lineEnd, a caret at offset 40 where a wrapped line starts belongs to the end of the
    // line before.
    if (lineEnd && line > 0 && LineStart(line) == offset)
        --line;
    return std::clamp(line, 0L, CountLines() - 1);
}

TPoint TEditTextView::OffsetToPoint(long offset, long& line, int withAscent, int relative, int lineEnd) {
    // Offsets are kept within 0 .. length - 1, and at 0 for an empty text.
    offset = std::clamp(offset, 0L, std::max(0L, fText->GetLength() - 1));
    line = LineAt(offset, lineEnd);
    if (fLines.empty())
        return relative ? TPoint(0, 0) : GetOrigin();
    int32_t x = 0;
    // The painter turns the offset into an x within its line.
    fPainter->MapLine(fText, LineMetrics(line), LineStart(line), LineEnd(line), offset, kMapToStop, x);
    const int32_t top = LineTop(line, withAscent, 1);
    return relative ? TPoint(x, top) : TPoint(x + fFrame.left + fInset.x, top + fFrame.top + fInset.y);
}

long TEditTextView::LineAtY(int32_t y, int relative) {
    if (fLines.empty())
        return 0;
    if (!relative)
        y -= fFrame.top + fInset.y;
    if (y < 0)
        return 0;
    long line = std::clamp(fTopLine, 0L, CountLines() - 1);
    int32_t top = LineTop(line, 0, 1);
    while (line > 0 && y < top)
        top -= LineMetrics(--line).height;
    while (line + 1 < CountLines() && y >= top + LineMetrics(line).height)
        top += LineMetrics(line++).height;
    fTopLine = line;
    fTopOfTopLine = top;
    return line;
}

long TEditTextView::PointToOffset(const TPoint& point, TPoint& outPoint, long& line, int relative) {
    TPoint local = point;
    if (!relative)
        local = TPoint(point.x - fFrame.left - fInset.x, point.y - fFrame.top - fInset.y);
    if (fLines.empty()) {
        line = 0;
        outPoint = relative ? TPoint(0, 0) : GetOrigin();
        return 0;
    }
    int32_t x = local.x;
    if (local.y >= fTextHeight) {
        line = CountLines() - 1;
        x = 0x3FFFFFFF;
    } else if (local.y < 0) {
        line = 0;
        x = std::min(x, 0);
    } else {
        line = LineAtY(local.y, 1);
    }
    int32_t outX = 0;
    // Here the painter maps the x to an offset and answers that offset's x in outX.
    const long offset =
        fPainter->MapLine(fText, LineMetrics(line), LineStart(line), LineEnd(line), LineEnd(line), x, outX);
    const int32_t top = LineTop(line, 0, 1);
    outPoint = relative ? TPoint(outX, top) : TPoint(outX + fFrame.left + fInset.x, top + fFrame.top + fInset.y);
    return std::clamp(offset, 0L, std::max(0L, fText->GetLength() - 1));
}

int32_t TEditTextView::GetMaxRight() const {
    int32_t right = 0;
    for (long i = 0; i < CountLines(); ++i)
        right = std::max(right, LineMetrics(i).x + LineMetrics(i).width);
    return right;
}

TRect TEditTextView::LineRect(long index) {
    const int32_t top = LineTop(index, 0, 0);
    return TRect(fFrame.left, top, fFrame.right, top + GetLineHeight(index));
}

void TEditTextView::InvalidateRect(const TRect& rect) {
    TRect area = rect;
    area.Intersect(fClip);
    // Nothing is reported without an owner or when the rectangle lies outside the clip.
    if (fOwner && !area.IsEmpty())
        fOwner->InvalidateTextRect(area);
}

void TEditTextView::InvalidateLines(long first, long last) {
    if (fLines.empty())
        return;
    if (first > last)
        std::swap(first, last);
    first = std::clamp(first, 0L, CountLines() - 1);
    last = std::clamp(last, 0L, CountLines() - 1);
    int32_t top = LineTop(first, 0, 0);
    int32_t bottom = LineTop(last, 0, 0) + GetLineHeight(last);
    // The first and last lines take in the inset as well, so the margin is redrawn with them.
    if (first == 0)
        top -= fInset.y;
    if (last == CountLines() - 1)
        bottom += fInset.y;
    InvalidateRect(TRect(fClip.left, top, fClip.right, bottom));
}

void TEditTextView::InvalidateBelow(long first) {
    if (fLines.empty())
        return;
    first = std::clamp(first, 0L, CountLines() - 1);
    const int32_t top = LineTop(first, 0, 0) - (first == 0 ? fInset.y : 0);
    // The band reaches the lowest the text reached before or after the change.
    const int32_t bottom = std::max(fFrame.bottom, fFrame.top + 2 * fInset.y + fTextHeight) + fInset.y;
    // fBottomBefore is the frame bottom when Reflow began: text that shrank from bottom 300 to 260
    // still has 260 .. 300 repainted.
    InvalidateRect(TRect(fClip.left, top, fClip.right, std::max(bottom, fBottomBefore)));
}

void TEditTextView::InvalidateRange(long lineA, const TPoint& pointA, long lineB, const TPoint& pointB) {
    if (lineA != lineB) {
        InvalidateLines(lineA, lineB);
        return;
    }
    const int32_t top = LineTop(lineA, 0, 0);
    // The span between the two points on one line, one pixel wider so that two equal points still
    // cover a column.
    InvalidateRect(TRect(std::min(pointA.x, pointB.x), top, std::max(pointA.x, pointB.x) + 1,
                         top + GetLineHeight(lineA)));
}

void TEditTextView::MaterializeShift(long from, long to) {
    // Only lines at or after fShiftFrom carry the shift; callers move fShiftFrom themselves.
    from = std::max(from, fShiftFrom);
    to = std::min(to, CountLines());
    for (long i = from; i < to; ++i)
        fLines[i]->fPosition += fShiftDelta;
}

void TEditTextView::AdjustForEdit(long start, long end, long count) {
    if (fLines.empty())
        return;
    count = std::max(0L, count);
    end = std::max(start, end);
    const long removed = end - start;
    // Line a holds the edit's start; b is the last line starting before its end. Lines a .. b are
    // remapped one by one, and the lines after b only add count - removed to the pending shift.
    const long a = LastLineStartingAtOrBefore(start);
    long b = a;
    while (b + 1 < CountLines() && LineStart(b + 1) < end)
        ++b;
    // One pending shift covers the lines after b: the lines before a keep theirs, the lines a
    // .. b take their own.
    if (fShiftFrom < a) {
        // Lines before a take the shift now, as it is about to start at b + 1.
        MaterializeShift(fShiftFrom, a);
        fShiftFrom = a;
    }
    if (fShiftFrom >= CountLines()) {
        // No lines lie past the old shift index, so no shift is pending.
        fShiftDelta = 0;
    } else if (fShiftFrom > b + 1) {
        // The few lines between take the shift too, less what they are told to add.
        for (long i = b + 1; i < fShiftFrom; ++i)
            fLines[i]->fPosition -= fShiftDelta;
    } else if (fShiftFrom <= b) {
        // Lines a .. b that carry the shift take it before being rewritten from raw positions.
        MaterializeShift(fShiftFrom, b + 1);
    }
    fShiftFrom = b + 1;
    bool grown = count == 0;
    for (long i = a; i <= b; ++i) {
        TFormattedLine* line = fLines[i];
        long lineStart = line->fPosition, lineEnd = line->fPosition + line->fLength;
        // An old offset before the edit stays, one inside the deleted span collapses to start, one
        // after it moves back by removed.
        auto across = [&](long at) { return at <= start ? at : (at <= end ? start : at - removed); };
        lineStart = across(lineStart);
        lineEnd = across(lineEnd);
        // The first line that holds start, or starts at it, takes the count new characters; later
        // lines in a .. b start after them.
        if (!grown && lineStart <= start && (start < lineEnd || lineStart == start)) {
            lineEnd += count;
            grown = true;
        } else if (lineStart > start) {
            lineStart += count;
            lineEnd += count;
        }
        line->fPosition = lineStart;
        line->fLength = lineEnd - lineStart;
    }
    fShiftDelta += count - removed;
    if (fShiftFrom >= CountLines()) {
        // 0x7FFFFFFF marks that no shift is pending.
        fShiftFrom = 0x7FFFFFFF;
        fShiftDelta = 0;
    }
}

void TEditTextView::ReplaceLines(long first, long count, TFormattedLine* const* lines, long newCount) {
    // The pending shift never covers replaced lines.
    if (fShiftFrom < first + count) {
        MaterializeShift(fShiftFrom, first + count);
        fShiftFrom = first + count;
    }
    // The top cursor steps back to the first replaced line, whose top does not change.
    if (fTopLine > first)
        LineTop(first, 0, 1);
    const long common = std::min(count, newCount);
    // Existing line objects are overwritten with SetFrom; only extra new lines are allocated, and
    // surplus old ones deleted.
    for (long i = 0; i < common; ++i)
        fLines[first + i]->SetFrom(*lines[i]);
    if (newCount > count) {
        std::vector<TFormattedLine*> added;
        added.reserve(newCount - count);
        for (long i = count; i < newCount; ++i) {
            auto* line = new TFormattedLine;
            line->SetFrom(*lines[i]);
            added.push_back(line);
        }
        fLines.insert(fLines.begin() + first + count, added.begin(), added.end());
    } else if (count > newCount) {
        for (long i = first + newCount; i < first + count; ++i)
            delete fLines[i];
        fLines.erase(fLines.begin() + first + newCount, fLines.begin() + first + count);
    }
    if (fShiftFrom != 0x7FFFFFFF)
        fShiftFrom += newCount - count;
    if (fShiftFrom >= CountLines()) {
        fShiftFrom = 0x7FFFFFFF;
        fShiftDelta = 0;
    }
}

void TEditTextView::UpdateFrameHeight() {
    fFrame.bottom = fFrame.top + 2 * fInset.y + fTextHeight;
}

void TEditTextView::Reformat() {
    const int32_t oldBottom = fFrame.bottom;
    fTopLine = 0;
    fTopOfTopLine = 0;
    // Every line object but the first is deleted; that one is reset to cover the whole text with
    // empty metrics, and the cursor and shift start afresh.
    for (long i = 1; i < CountLines(); ++i)
        delete fLines[i];
    if (fLines.empty())
        fLines.push_back(new TFormattedLine);
    fLines.resize(1);
    fShiftFrom = 0x7FFFFFFF;
    fShiftDelta = 0;
    fLines[0]->fPosition = 0;
    fLines[0]->fLength = fText->GetLength();
    fLines[0]->fMetrics = TLineMetrics();
    fTextHeight = 0;
    Reflow(0, fText->GetLength());
    TRect area = fFrame;
    // The frame is invalidated down to the lower of the old and new bottoms.
    area.bottom = std::max(fFrame.bottom, oldBottom);
    InvalidateRect(area);
}

long TEditTextView::Reflow(long changeStart, long changeEnd) {
    const int32_t oldWidth = fFrame.right - fFrame.left;
    fBottomBefore = fFrame.bottom;
    TFormatResult result = fFormatter->FormatRange(*this, *fPainter, changeStart, changeEnd);
    const long lastDiffering = std::min(result.lastConsumed - result.trailingMatched, CountLines() - 1);
    long replaced = 0;
    if (fAutowidth || lastDiffering >= result.firstChanged) {
        const long oldCount = std::max(0L, lastDiffering - result.firstChanged + 1);
        const long newCount = std::max(0L, result.newCount - result.trailingMatched);
        std::vector<TFormattedLine*> lines;
        lines.reserve(newCount);
        for (long i = 0; i < newCount; ++i)
            lines.push_back(result.cache->GetMark(i));
        // The band the old lines covered.
        if (oldCount > 0) {
            if (result.heightChange)
                InvalidateBelow(result.firstChanged);
            else
                InvalidateLines(result.firstChanged, lastDiffering);
        }
        ReplaceLines(result.firstChanged, oldCount, lines.data(), newCount);
        replaced = newCount;
        fTextHeight += result.heightChange;
        if (newCount > 0 && !result.heightChange)
            InvalidateLines(result.firstChanged, result.firstChanged + newCount - 1);
    } else {
        fTextHeight += result.heightChange;
    }
    // The marks are already taken into the lines, so the cache can go.
    ReleaseLineMarkCache(result.cache);
    // The view never keeps zero lines: one empty line then covers the text.
    if (fLines.empty()) {
        fLines.push_back(new TFormattedLine);
        fLines[0]->fLength = fText->GetLength();
    }
    UpdateFrameHeight();
    if (fAutowidth)
        fFrame.right = fFrame.left + fFormatter->GetWidest() + 2 * fInset.x;
    // The lines the change itself lies on, whose pixels changed even where their marks did not.
    const long from = LineAt(changeStart, result.newCount == 0);
    if (fFrame.right - fFrame.left != oldWidth || result.heightChange)
        InvalidateBelow(from);
    else
        InvalidateLines(from, LineAt(changeEnd));
    // The elements of the new lines, and of every line below when the height changed.
    if (replaced > 0 || result.heightChange)
        PlaceElements(*this, result.firstChanged, result.heightChange ? CountLines() - 1 : result.firstChanged + replaced - 1);
    return replaced;
}

void TEditTextView::DrawLine(TDrawingPort* port, long index, const TRegion& clip) {
    const TRect rect = LineRect(index);
    fPainter->DrawLine(port, fText, GetOrigin(), LineStart(index), LineEnd(index), rect, index, LineMetrics(index),
                       clip, fOptions & kViewDrawOption);
}
