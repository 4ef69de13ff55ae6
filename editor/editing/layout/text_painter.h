#pragma once
// TTextPainter knows how a styled text looks: it measures characters in the fonts of their
// runs, computes tabs, paragraph margins, alignment and spacing while the formatter lays lines
// out, compares the new lines with the view's old ones, maps between offsets and x within a
// line, and draws lines with their list markers.

#include <cstdint>

#include "editor/editing/layout/line_mark.h"
#include "editor/foundation/drawing/geometry.h"
#include "editor/foundation/objects/object.h"
#include "editor/model/text/para_style.h"

class TDrawingPort;
class TEditTextView;
class TFaceGapTextIter;
class TRegion;
class TText;

// A target x that asks MapLine for the x of its stop offset.
constexpr int32_t kMapToStop = 0x7FFFFFFF;

class TTextPainter : public TObject {
public:
    TTextPainter() = default;
    TTextPainter(const TTextPainter& other) : TObject(other), fFaceOverride(other.fFaceOverride), fMask(other.fMask) {}

    // Draws the characters start .. end - 1 of a line whose rectangle (window coordinates) and
    // metrics are given; origin is the text origin of the view. Trailing white space and line
    // breaks are not drawn.
    virtual void DrawLine(TDrawingPort* port, TText* text, const TPoint& origin, long start, long end,
                          const TRect& lineRect, long lineIndex, const TLineMetrics& metrics,
                          const TRegion& clip, int32_t drawOption);
    // The offset in start .. min(end, stop) nearest to targetX (a point in the left half of a
    // character maps before it), with its x in outX (the line's x plus the width walked).
    virtual long MapLine(TText* text, const TLineMetrics& metrics, long start, long end, long stop,
                         int32_t targetX, int32_t& outX);
    // The character drawn in place of c (the identity; a password field masks).
    virtual unsigned short DisplayChar(unsigned short c) { return c; }

    // A formatting run over the text for the width (-1: autowidth); view gives the old lines.
    void BeginRun(TText* text, int32_t width, int32_t originX, TEditTextView* view);
    // y and the old-line cursor start at the line of the view.
    void BeginLine(TEditTextView* view, long lineIndex);
    // Sets the paragraph's margins and alignment for a line starting at offset and answers the
    // room the line has.
    int32_t LineWidthAt(long offset);
    int32_t LineLeft(int32_t lineWidth) const;
    // Minimum line height, space before a paragraph's first line, space after its last line.
    void AddParagraphSpacing(TText* text, TLineMetrics& metrics, long start, long end, int32_t& spaceAfter);
    // The width of a tab at x (from the line's left) in the paragraph of offset.
    int32_t TabWidthAt(TText* text, int32_t x, long offset);
    // Takes the old lines the new one covers; answers whether the match counter is non-zero.
    int MatchOldLine(const TFormattedLine& line);
    // The new lines end on an old line boundary and at least one matched there.
    int LinesMatch() const { return fAligned && fMatchedNoFloats > 0; }
    // Whether every old line consumed so far matched the new one.
    int IsLeadingMatch() const { return fLeading && fMatched > 0; }
    // After the end of the text: the old lines left are consumed.
    void ConsumeRemainingOldLines();
    void EndRun();

    // The width of start .. offset - 1 of a line (a line break just before offset not counted).
    int32_t MeasureText(TText* text, long lineStart, long offset);
    void SetFaceOverride(int32_t face) { fFaceOverride = face; }
    int32_t GetFaceOverride() const { return fFaceOverride; }
    void SetMask(int mask) { fMask = mask; }
    int IsAutowidth() const { return fAutowidth; }
    int32_t GetLeftMargin() const { return fLeftMargin; }
    int32_t GetRightMargin() const { return fRightMargin; }
    int32_t GetAlignment() const { return fAlignment; }

    // What the run consumed of the old lines.
    long GetConsumedOldLines() const { return fConsumed; }
    long GetMatchedOldLines() const { return fMatched; }
    int32_t GetHeightChange() const { return fNewTotal - fOldTotal; }

    // Marker of a list paragraph at the line's left on its baseline, from its LISTDATA.
    void DrawListMarker(TDrawingPort* port, const TPoint& baseline, int32_t listData);

protected:
    // The values of the paragraph holding offset.
    TParaStyleValues ParagraphAt(TText* text, long offset) const;

    int32_t fFaceOverride = 0;
    int fMask = 0;

    TText* fText = nullptr;
    TEditTextView* fView = nullptr;
    int32_t fWidth = 0;
    int fAutowidth = 0;
    int32_t fOriginX = 0;
    int32_t fY = 0;
    int32_t fLeftMargin = 0;
    int32_t fRightMargin = 0;
    int32_t fAlignment = kLeftAlign;
    int32_t fAvailable = 0;

    long fOldIndex = 0;
    long fConsumed = 0;
    long fMatched = 0;
    long fMatchedNoFloats = 0;
    int fLeading = 1;
    int fAligned = 0;
    int32_t fOldTotal = 0;
    int32_t fNewTotal = 0;
};
