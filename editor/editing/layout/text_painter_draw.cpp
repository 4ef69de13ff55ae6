/*
 * Draws one laid-out line of text into a drawing port. A line that starts a list-item paragraph
 * first gets a list marker. The characters then come from a face iterator that stops before the
 * line's trailing blanks. Embedded elements draw themselves, tabs move the pen by a tab width, and
 * other control characters draw nothing. The font and text color go to the port only when they
 * differ from the last character drawn, and the pen is moved only after something broke the run of
 * drawn characters.
 */
#include <algorithm>

#include "editor/editing/layout/face_text_iter.h"
#include "editor/editing/layout/text_painter.h"
#include "editor/foundation/drawing/color_table.h"
#include "editor/foundation/drawing/drawing_port.h"
#include "editor/foundation/drawing/region.h"
#include "editor/model/elements/graphic_element.h"
#include "editor/model/fonts/font.h"
#include "editor/model/text/char_style.h"
#include "editor/model/text/embedding_text.h"
#include "editor/model/text/text.h"

namespace {

// White space and line ends that a line does not draw at its end.
bool IsTrailingBlank(unsigned short c) { return c == 32 || (c >= 8 && c <= 13) || c == 0; }

// Picks a character's color in this order: the style's own color-table entry when it sets one,
// then fixed entry 1 for link-styled text, then the table's default entry. A null style gets the
// default.
TRGBColor ColorOf(const TStyleRefPair& pair) {
    auto* style = static_cast<TCharStyle*>(pair.GetStyleObject());
    if (style && style->GetColor())
        return TColorTable::GetEntry(style->GetColor())->color;
    if (style && (style->GetBits() & kLinkStyle))
        return TColorTable::GetFixedEntry(1)->color;
    return TColorTable::GetEntry()->color;
}

}  // namespace

// The text's left edge is origin.x plus metrics.x, and the baseline lies metrics.ascent below
// lineRect.top. Every character and marker is placed from these two values.
void TTextPainter::DrawLine(TDrawingPort* port, TText* text, const TPoint& origin, long start, long end,
                            const TRect& lineRect, long lineIndex, const TLineMetrics& metrics,
                            const TRegion& clip, int32_t drawOption) {
    if (!port || !text)
        return;
    const int32_t baseline = lineRect.top + metrics.ascent;
    // Only a line at a paragraph start can draw a marker, so the wrapped continuation lines of a
    // list item get none.
    if (text->IsParaStart(start)) {
        TStyleRefPair pair;
        text->GetParaStyleAt(start, pair);
        auto* style = static_cast<TParaStyle*>(pair.GetStyleObject());
        if (style && style->GetKind() == kListItemKind)
            DrawListMarker(port, TPoint(origin.x + metrics.x, baseline), GetListData(pair.GetBundle()));
    }
    // Trims blanks from the end so the iterator stops before them. For example, "ab \r" with start
    // 0 and end 4 trims the carriage return and the space, leaving last at 2.
    long last = end;
    while (last > start && IsTrailingBlank(text->GetChar(last - 1)))
        --last;
    TFaceGapTextIter iter(text, start, last, fFaceOverride);
    int32_t x = origin.x + metrics.x;
    TFont* shownFont = nullptr;
    TRGBColor shownColor;
    bool penPlaced = false;
    for (;;) {
        int32_t width;
        TLineMetrics charMetrics;
        // The offset is read before NextChar advances the iterator, so a tab's width is asked for
        // at the tab's own offset.
        const long offset = iter.GetOffset();
        const unsigned short c = iter.NextChar(width, charMetrics);
        if (c == kFaceIterEnd)
            break;
        // An element is drawn only to an on-screen port, but its width always advances x. Clearing
        // penPlaced makes the next character move the pen to x and set its color again.
        if (TElementMark* mark = iter.GetElementMark()) {
            if (mark->GetElement() && !port->IsOffscreen())
                mark->GetElement()->Draw(port, clip, TSelectionSpecifier::kNoSelection);
            x += width;
            penPlaced = false;
            continue;
        }
        if (c == 9) {
            // The tab width is asked for at x measured from the line's left edge, not from the
            // port's origin.
            x += TabWidthAt(text, x - origin.x - metrics.x, offset);
            penPlaced = false;
            continue;
        }
        // Other control characters, and characters with no font, are skipped without advancing x.
        if (c < 32 || !iter.GetFont())
            continue;
        TFont* font = iter.GetFont();
        const TRGBColor color = ColorOf(iter.GetStyle());
        if (font != shownFont) {
            port->SetFont(font);
            shownFont = font;
        }
        // shownColor starts default-constructed, so this test relies on !penPlaced to force the
        // first color onto the port.
        if (!(color == shownColor) || !penPlaced)
            port->SetTextColor(color), shownColor = color;
        if (!penPlaced) {
            port->MoveTo(TPoint(x, baseline));
            penPlaced = true;
        }
        // With fMask set, the glyph drawn is the one DisplayChar gives, but x still advances by
        // the width the iterator reported for the real character.
        port->DrawChar(fMask ? DisplayChar(c) : c);
        x += width;
    }
}

// listData packs three byte fields: bits 8 to 15 choose the marker, bits 0 to 7 give the kind, and
// bits 16 to 23 give the level. The box is 7 by 7 pixels, sits on the baseline and ends 10 pixels
// left of the text. For example, a baseline of (100, 50) gives left 83, top 43, right 90 and
// bottom 50.
void TTextPainter::DrawListMarker(TDrawingPort* port, const TPoint& baseline, int32_t listData) {
    const int32_t marker = (listData >> 8) & 0xFF;
    const int32_t kind = listData & 0xFF;
    const int32_t level = (listData >> 16) & 0xFF;
    const TRect box(baseline.x - 17, baseline.y - 7, baseline.x - 10, baseline.y);
    TRGBColor ink;
    // Markers use whatever text color the port holds when the marker is drawn.
    port->GetTextColor(ink);
    switch (marker) {
    case 1:
        port->SetPenColor(ink);
        port->DrawOval(box, 0);
        break;
    case 2:
        port->SetPenColor(ink);
        port->DrawOval(box, 1);
        break;
    case 3:
        port->SetPenColor(ink);
        port->DrawRect(box, 0);
        port->SetPenColor(TRGBColor::kBlack);
        port->DrawRect(box, 1);
        break;
    case 4:
        if (kind == 7 || kind == 4) {
            TFont* font = port->GetFont();
            // Each step is two widths of '#' in the port's font, or 0 with no font. The pen starts
            // far enough left to leave room for level + 1 copies of "#.". For example, level 1
            // with a '#' 6 pixels wide gives steps of 12, and the pen starts 34 pixels left of the
            // text.
            const int32_t each = font ? 2 * font->CharWidth('#') : 0;
            port->MoveTo(TPoint(baseline.x - (level + 1) * each - 10, baseline.y));
            for (int32_t i = 0; i <= level; ++i)
                port->DrawText("#.", 2);
        }
        break;
    default: break;
    }
}
