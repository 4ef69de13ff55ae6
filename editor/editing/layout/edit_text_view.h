#pragma once
// TEditTextView, the laid-out form of one styled text in a rectangle (the text view of the
// editing kernel): it owns the text, a formatter, a painter and the lines, reformats the lines an
// edit touched, maps offsets to points and back, and draws and invalidates its lines. Lines
// are kept relative to the frame, so moving the frame without changing its width moves nothing.

#include <cstdint>
#include <vector>

#include "editor/editing/layout/line_mark.h"
#include "editor/foundation/drawing/geometry.h"
#include "editor/foundation/objects/object.h"

class TDrawingPort;
class TRegion;
class TText;
class TTextFormatter;
class TTextPainter;

// What a view tells the element it lays out for.
class MTextViewOwner {
public:
    virtual ~MTextViewOwner() = default;
    // A rectangle (window coordinates) whose pixels the view changed.
    virtual void InvalidateTextRect(const TRect& rect) = 0;
};

// Options of a view.
enum : int32_t { kViewDrawOption = 0x04, kViewTextReplaced = 0x20 };

class TEditTextView : public TObject {
public:
    // Takes the text (an empty styled text when null); lays it out at once. A frame whose
    // right is left - 1 is autowidth: the view takes the width of its widest line.
    TEditTextView(const TRect& frame, const TRect& clip, TText* text, int wrap, int32_t options,
                  const TPoint& inset);
    // Frame, clip, wrap, inset and face override copied; the text cloned; no owner.
    TEditTextView(const TEditTextView& other);
    ~TEditTextView() override;
    TEditTextView& operator=(const TEditTextView&) = delete;

    // A new[] byte string of the text: characters of 256 or more as two bytes (high first),
    // others as one, then a zero byte. The caller deletes it.
    virtual char* GetTextBytes() const;

    TText* GetText() const { return fText; }
    // Deletes the old text and takes the new one (an empty one for null); reformats.
    void SetText(TText* text);
    // The caller owns the answer; the view keeps an empty text.
    TText* TakeText();
    void SetTextBytes(const char* bytes, long length);
    void SetWrap(int wrap);
    int GetWrap() const { return fWrap; }
    void SetDrawOption(int on);
    // Takes the painter (a subclass an owner installs).
    void SetPainter(TTextPainter* painter);
    TTextPainter* GetPainter() const { return fPainter; }
    TTextFormatter* GetFormatter() const { return fFormatter; }
    void SetOwner(MTextViewOwner* owner) { fOwner = owner; }

    // Same width: the frame moves and the lines stay; another width reformats.
    void SetFrame(const TRect& frame);
    const TRect& GetFrame() const { return fFrame; }
    // Width -1 is autowidth. Answers the resulting size.
    TPoint SetSize(int32_t width, int32_t height);
    void SetClipRect(const TRect& clip) { fClip = clip; }
    const TRect& GetClipRect() const { return fClip; }
    const TPoint& GetInset() const { return fInset; }
    int IsAutowidth() const { return fAutowidth; }
    // The frame's size less twice the inset each way.
    TPoint GetTextAreaSize() const;
    // The width lines are broken to (-1 for autowidth).
    int32_t GetFormatWidth() const;
    // The frame's size and the first baseline's distance below the frame top.
    void GetFirstBaseline(TPoint& size, int32_t& baseline);
    // Text origin in window coordinates: frame top-left plus inset.
    TPoint GetOrigin() const { return TPoint(fFrame.left + fInset.x, fFrame.top + fInset.y); }

    long CountLines() const { return long(fLines.size()); }
    long LineStart(long index) const {
        return fLines[index]->fPosition + (index >= fShiftFrom ? fShiftDelta : 0);
    }
    long LineLength(long index) const { return fLines[index]->fLength; }
    long LineEnd(long index) const { return LineStart(index) + LineLength(index); }
    const TLineMetrics& LineMetrics(long index) const { return fLines[index]->fMetrics; }
    // Sum of the line heights.
    int32_t GetTextHeight() const { return fTextHeight; }
    // Index clamped to the lines.
    int32_t GetLineHeight(long index) const;
    // The top of a line (plus its ascent when asked), from the text origin when relative, else
    // in window coordinates. The index is clamped to the lines.
    int32_t LineTop(long index, int withAscent = 0, int relative = 0);
    // The line whose start .. end - 1 holds the offset; with lineEnd an offset at a line's
    // start (other than line 0's) belongs to the line before. Clamped to the lines.
    long LineAt(long offset, int lineEnd = 0) const;
    // The offset clamped to the text; the point of it (x, line top, window coordinates unless
    // relative; plus the ascent when asked) and its line.
    TPoint OffsetToPoint(long offset, long& line, int withAscent = 0, int relative = 0, int lineEnd = 0);
    // The line whose span holds y (clamped to the frame).
    long LineAtY(int32_t y, int relative = 0);
    // The offset nearest to the point, the point of that offset and its line.
    long PointToOffset(const TPoint& point, TPoint& outPoint, long& line, int relative = 0);
    // The largest x + width of the lines (from the text origin).
    int32_t GetMaxRight() const;

    // Draws the lines that meet the region.
    void Draw(TDrawingPort* port, const TRegion& region);
    void DrawLine(TDrawingPort* port, long index, const TRegion& clip);
    // Intersected with the clip rectangle and passed to the owner.
    void InvalidateRect(const TRect& rect);
    void InvalidateLines(long first, long last);
    void InvalidateRange(long lineA, const TPoint& pointA, long lineB, const TPoint& pointB);
    // From the top of the line down to the lowest the text reaches (a change of height moved
    // everything below).
    void InvalidateBelow(long first);

    // The lines follow an edit: start .. end - 1 replaced by count characters. Call before
    // Reflow.
    void AdjustForEdit(long start, long end, long count);
    // Lays the whole text out.
    void Reformat();
    // Lays out again what an edit touched; answers the number of new lines.
    long Reflow(long changeStart, long changeEnd);

    // The rectangle of a line in window coordinates: from the frame's left to its right.
    TRect LineRect(long index);

private:
    void Build();
    // Applies the pending shift to lines from .. to - 1.
    void MaterializeShift(long from, long to);
    // The last line whose start is at or before the offset.
    long LastLineStartingAtOrBefore(long offset) const;
    // Replaces count old lines from first by the new lines.
    void ReplaceLines(long first, long count, TFormattedLine* const* lines, long newCount);
    void UpdateFrameHeight();

    TRect fFrame;
    TRect fClip;
    TText* fText;
    TTextFormatter* fFormatter = nullptr;
    TTextPainter* fPainter = nullptr;
    int fWrap;
    TPoint fInset;
    int32_t fOptions;
    int fAutowidth = 0;
    MTextViewOwner* fOwner = nullptr;

    std::vector<TFormattedLine*> fLines;
    // Lines from this index on start fShiftDelta later than they say.
    long fShiftFrom = 0x7FFFFFFF;
    long fShiftDelta = 0;
    // A line and its top, so that vertical queries walk a few lines only.
    long fTopLine = 0;
    int32_t fTopOfTopLine = 0;
    int32_t fTextHeight = 0;
    int32_t fBottomBefore = 0;
};
