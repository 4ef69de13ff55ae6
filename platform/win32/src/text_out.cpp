// Text output and measurement of CDC.

#include "platform/win32/device_context.h"

#include <QGlyphRun>
#include <QPainter>

#include <cstring>

#include "platform/win32/src/font_private.h"
#include "platform/win32/src/raster_private.h"

namespace {

// Holds the decoded characters, each one's advance, and the sum of those advances.
struct PlacedText {
    std::vector<DecodedChar> chars;
    std::vector<int32_t> advances;
    int32_t width = 0;
};

// When widths is given, each character's advance is the sum of its bytes' entries, so a two-byte
// character with widths 8 and 9 advances 17. Otherwise the glyph's own advance is used.
PlacedText Place(GdiFontFace& face, const char* text, int32_t count, const int* widths) {
    PlacedText placed;
    placed.chars = DecodeText(face.codePage, text, count);
    for (const DecodedChar& c : placed.chars) {
        int32_t advance = 0;
        if (widths)
            for (int32_t i = 0; i < c.length; ++i)
                advance += widths[c.start + i];
        else
            advance = face.Glyph(c.code).advance;
        placed.advances.push_back(advance);
        placed.width += advance;
    }
    return placed;
}

// A range of character codes the width calls take: at most all double-byte codes.
bool CodeRange(UINT first, UINT last) { return last >= first && last - first <= 0xFFFF; }

}  // namespace

BOOL CDC::TextOut(int x, int y, const char* text, int count) {
    // A negative count is refused here, before the cast to UINT would turn it into a huge value.
    return count >= 0 && ExtTextOut(x, y, 0, nullptr, text, UINT(count), nullptr);
}

BOOL CDC::ExtTextOut(int x, int y, UINT options, const RECT* rect, const char* text, UINT count,
                     const int* widths) {
    DeviceContext* dc = DcLookup(m_hDC);
    // Counts above INT32_MAX are refused because Place takes an int32_t count.
    if (!dc || (count > 0 && !text) || count > UINT(INT32_MAX))
        return FALSE;
    GdiFontFace* face = DcFace(*dc);
    if (!face)
        return FALSE;
    PlacedText placed = Place(*face, text, int32_t(count), widths);
    const TEXTMETRIC& tm = face->metrics;
    UINT align = dc->state.textAlign;
    // With TA_UPDATECP, the current position replaces x and y, and is moved by the text width
    // further down.
    POINT reference = (align & TA_UPDATECP) ? dc->state.position : POINT{x, y};
    QPoint at = DcToDevice(*dc, reference.x, reference.y);
    int32_t start = at.x();
    // TA_CENTER is compared against all its bits so that it is told apart from TA_RIGHT. Centered
    // text 40 wide at x 100 starts at 80.
    if ((align & TA_CENTER) == TA_CENTER)
        start -= placed.width / 2;
    else if (align & TA_RIGHT)
        start -= placed.width;
    int32_t baseline = at.y();
    // The reference y is the baseline for TA_BASELINE, the bottom of the descent for TA_BOTTOM,
    // and otherwise the top of the cell. In that last case the baseline moves down by tmAscent.
    if ((align & TA_BASELINE) == TA_BASELINE)
        ;
    else if (align & TA_BOTTOM)
        baseline -= tm.tmDescent;
    else
        baseline += tm.tmAscent;
    // Centered text leaves the current position in place, right-aligned text moves it left by the
    // width, and any other alignment moves it right.
    if (align & TA_UPDATECP) {
        if ((align & TA_CENTER) == TA_CENTER)
            ;
        else if (align & TA_RIGHT)
            dc->state.position.x -= placed.width;
        else
            dc->state.position.x += placed.width;
    }

    QRect box;
    if (rect) {
        QPoint a = DcToDevice(*dc, rect->left, rect->top), b = DcToDevice(*dc, rect->right, rect->bottom);
        // The rectangle is converted to device space corner by corner, and then used both for
        // ETO_OPAQUE and for ETO_CLIPPED.
        box = QRect(a, QSize(b.x() - a.x(), b.y() - a.y()));
    }
    PaintSource background = SolidSource(DcResolveColor(*dc, dc->state.bkColor));
    // ETO_OPAQUE with a rectangle fills that rectangle. Otherwise OPAQUE background mode fills
    // just the text cell, tmHeight tall from the ascent line, except while a path is recorded.
    if ((options & ETO_OPAQUE) && rect)
        PaintArea(*dc, QRegion(box), background, R2_COPYPEN);
    else if (dc->state.bkMode == OPAQUE && !dc->pathOpen)
        PaintArea(*dc, QRegion(start, baseline - tm.tmAscent, placed.width, tm.tmHeight), background,
                  R2_COPYPEN);

    QList<quint32> indexes;
    QList<QPointF> positions;
    int32_t pen = start;
    // Each glyph sits at the running pen position on the baseline, so the third glyph's x is start
    // plus the first two advances.
    for (size_t i = 0; i < placed.chars.size(); ++i) {
        indexes << face->Glyph(placed.chars[i].code).index;
        positions << QPointF(pen, baseline);
        pen += placed.advances[i];
    }
    // While a path is open, the glyph outlines are added to it and nothing is painted.
    if (dc->pathOpen) {
        for (qsizetype i = 0; i < indexes.size(); ++i)
            dc->path.addPath(face->raw.pathForGlyph(indexes[i]).translated(positions[i]));
        return TRUE;
    }
    if (indexes.isEmpty())
        return TRUE;
    // The mask reaches one maximum character width plus 2 beyond each end, and 2 above and below,
    // so glyph ink outside the advances still lands inside it.
    int32_t margin = tm.tmMaxCharWidth + 2;
    QRect maskRect(start - margin, baseline - tm.tmAscent - 2, placed.width + 2 * margin, tm.tmHeight + 4);
    // ETO_CLIPPED narrows the mask to the rectangle before VisiblePart trims it, and an empty
    // result draws nothing.
    if ((options & ETO_CLIPPED) && rect)
        maskRect &= box;
    maskRect = VisiblePart(*dc, maskRect);
    if (maskRect.isEmpty())
        return TRUE;
    QImage mask = NewMask(maskRect);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing, face->antialias);
        painter.setRenderHint(QPainter::TextAntialiasing, face->antialias);
        painter.translate(-maskRect.topLeft());
        // Glyphs and lines are painted white into the mask. The text colour is passed only to
        // BlendMask, after the painter's scope closes.
        painter.setPen(QColor(255, 255, 255, 255));
        QGlyphRun run;
        run.setRawFont(face->raw);
        run.setGlyphIndexes(indexes);
        run.setPositions(positions);
        painter.drawGlyphRun(QPointF(0, 0), run);
        // The underline and strike-out span the whole text width, placed below and above the
        // baseline by the face's offsets.
        if (face->underline)
            painter.fillRect(QRect(start, baseline + face->underlineOffset, placed.width, face->lineWidth),
                             Qt::white);
        if (face->strikeOut)
            painter.fillRect(QRect(start, baseline - face->strikeOutOffset, placed.width, face->lineWidth),
                             Qt::white);
    }
    // The painter has been destroyed by this point, so the mask is complete before it is blended.
    BlendMask(*dc, mask, maskRect.topLeft(), DcResolveColor(*dc, dc->state.textColor));
    return TRUE;
}

SIZE CDC::GetTextExtent(const char* text, int count) const {
    SIZE size{0, 0};
    DeviceContext* dc = DcLookup(m_hDC);
    GdiFontFace* face = dc ? DcFace(*dc) : nullptr;
    if (!face || (count > 0 && !text))
        return size;
    // The width is the plain sum of glyph advances, ignoring alignment and overhang, and the
    // height is tmHeight.
    size.cx = Place(*face, text, count, nullptr).width;
    size.cy = face->metrics.tmHeight;
    return size;
}

BOOL CDC::GetTextMetrics(TEXTMETRIC* metrics) const {
    DeviceContext* dc = DcLookup(m_hDC);
    GdiFontFace* face = dc ? DcFace(*dc) : nullptr;
    if (!face || !metrics)
        return FALSE;
    *metrics = face->metrics;
    // Both digitized aspects report the device context's dpi rather than the face's stored values.
    metrics->tmDigitizedAspectX = metrics->tmDigitizedAspectY = dc->dpi;
    return TRUE;
}

BOOL CDC::GetCharWidth(UINT first, UINT last, int* widths) const {
    DeviceContext* dc = DcLookup(m_hDC);
    GdiFontFace* face = dc ? DcFace(*dc) : nullptr;
    // CodeRange limits a call to 65536 codes, and widths must hold last - first + 1 entries, so
    // first 32 and last 126 fill 95.
    if (!face || !widths || !CodeRange(first, last))
        return FALSE;
    for (UINT code = first; code <= last; ++code)
        widths[code - first] = face->Glyph(DecodeCharCode(face->codePage, code)).advance;
    return TRUE;
}

BOOL CDC::GetCharABCWidths(UINT first, UINT last, ABC* widths) const {
    DeviceContext* dc = DcLookup(m_hDC);
    GdiFontFace* face = dc ? DcFace(*dc) : nullptr;
    if (!face || !widths || !CodeRange(first, last))
        return FALSE;
    for (UINT code = first; code <= last; ++code)
        widths[code - first] = face->Glyph(DecodeCharCode(face->codePage, code)).abc;
    return TRUE;
}

int CDC::GetTextFace(int count, char* faceName) const {
    DeviceContext* dc = DcLookup(m_hDC);
    auto* font = dc ? static_cast<GdiFont*>(dc->state.font.get()) : nullptr;
    if (!font)
        return 0;
    // strnlen stops at LF_FACESIZE, so a name without a terminator is still bounded.
    int length = int(strnlen(font->log.lfFaceName, LF_FACESIZE));
    // With no buffer, the return is the size needed including the terminator. With a buffer, it is
    // the number of characters copied, at most count - 1, so "Arial" into 4 bytes gives "Ari" and
    // returns 3.
    if (!faceName)
        return length + 1;
    if (count <= 0)
        return 0;
    int n = std::min(length, count - 1);
    std::memcpy(faceName, font->log.lfFaceName, size_t(n));
    faceName[n] = 0;
    return n;
}

BOOL GetTextExtentPoint32(HDC dc, const char* text, int count, SIZE* size) {
    CDC* wrapper = CDC::FromHandle(dc);
    DeviceContext* context = DcLookup(dc);
    // With no wrapper or no selected font the call fails, rather than reporting a zero size.
    if (!wrapper || !size || !DcFace(*context))
        return FALSE;
    *size = wrapper->GetTextExtent(text, count);
    return TRUE;
}

BOOL GetTextExtentPoint(HDC dc, const char* text, int count, SIZE* size) {
    return GetTextExtentPoint32(dc, text, count, size);
}

BOOL GetCharABCWidthsFloat(HDC dc, UINT first, UINT last, ABCFLOAT* widths) {
    DeviceContext* context = DcLookup(dc);
    GdiFontFace* face = context ? DcFace(*context) : nullptr;
    if (!face || !widths || !CodeRange(first, last))
        return FALSE;
    for (UINT code = first; code <= last; ++code)
        widths[code - first] = face->Glyph(DecodeCharCode(face->codePage, code)).abcFloat;
    return TRUE;
}

BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics) {
    CDC* wrapper = CDC::FromHandle(dc);
    return wrapper && wrapper->GetTextMetrics(metrics);
}
