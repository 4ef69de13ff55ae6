#pragma once
// TStaticTextView, the line layout of a styled text: each paragraph broken into lines at spaces
// to fit a width, measured in the fonts of its character runs, with embedded elements as boxes
// on the baseline. It draws the text through a drawing port and maps points to offsets and
// offsets to caret and range rectangles, all in port coordinates of its frame.

#include <cstdint>
#include <vector>

#include "editor/foundation/drawing/geometry.h"
#include "editor/foundation/drawing/rgb_color.h"

class TDrawingPort;
class TFont;
class TRegion;
class TText;

struct TTextLine {
    long start;  // first offset
    long end;    // one past the last offset, its separator included
    int32_t top;
    int32_t ascent;
    int32_t descent;
    int32_t left;   // where the first character starts, from the frame's left
    int32_t width;  // of the characters before the separator
    int32_t Height() const { return ascent + descent; }
};

// The colours characters without a colour of their own are drawn in.
struct TTextColors {
    TRGBColor text;
    TRGBColor link;
};

class TStaticTextView {
public:
    // The text is not owned.
    explicit TStaticTextView(TText* text) : fText(text) {}

    void SetText(TText* text);
    TText* GetText() const { return fText; }
    // Where the text lies; a change of width lays it out anew, embedded elements move along.
    void SetFrame(const TRect& frame);
    const TRect& GetFrame() const { return fFrame; }
    // The space between the frame and the lines, horizontally and vertically.
    void GetInset(TPoint& inset) const { inset = TPoint(kInset, kInset); }
    // Breaks the lines for a width (the frame's); answers the height of the lines.
    int32_t Layout(int32_t width);
    // Lays out again at the same width, after the text changed.
    void Invalidate() { fLaidOutWidth = -1; }
    // With hideInvisible, embedded elements that are not visible in the page take no room.
    void SetHideInvisible(int hide);

    int32_t GetContentWidth();
    int32_t GetContentHeight();
    // Of the line at the index, clamped to the lines there are.
    int32_t GetLineHeight(long index);
    long CountLines();
    const TTextLine& GetLine(long index);

    void Draw(TDrawingPort* port, const TRect& clip, const TTextColors& colors);
    // The offset nearest to the point, the terminator excluded.
    long PointToOffset(const TPoint& point);
    // One pixel wide, as high as the offset's line.
    TRect OffsetToCaretRect(long offset);
    // One rectangle per line the range touches; a covered separator adds a space's width.
    void RangeToRects(long start, long end, std::vector<TRect>& rects);
    TRect RangeToRect(long start, long end);
    TRegion* RangeToRegion(long start, long end);

private:
    enum { kInset = 2 };

    void EnsureLayout();
    void LayOutParagraph(long start, long end, int32_t& top);
    // The advance of the character at the offset in the font of its run.
    int32_t CharWidth(long offset, TFont* font);
    TFont* FontAt(long offset, long& runEnd);
    // x of the offset within its line, from the line's left.
    int32_t XWithinLine(const TTextLine& line, long offset);
    long LineOf(long offset);
    // The embedded element's box size at the offset, or false.
    bool EmbeddedSize(long offset, TPoint& size);
    void PlaceEmbeddedElements();

    TText* fText;
    TRect fFrame = TRect(0, 0, 0, 0);
    int32_t fLaidOutWidth = -1;
    int fHideInvisible = 0;
    std::vector<TTextLine> fLines;
};
