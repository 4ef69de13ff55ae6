// The drawing port's text output: runs of characters batched and drawn with one call each.
#include "editor/foundation/drawing/drawing_port.h"

#include "editor/foundation/objects/thrown_codes.h"
#include "platform/win32/device_context.h"

namespace {

// One batch for every port: the program draws through one port at a time.
struct TPendingText {
    char bytes[TDrawingPort::kPendingTextBytes];
    // ExtTextOut places each byte by these advances, so text drawn in one call lands where the pen
    // moved. The trail byte of a double-byte rune holds 0, so its lead byte carries the whole
    // advance.
    int widths[TDrawingPort::kPendingTextBytes];
    int count = 0;
    // The pen position when the batch's first byte was added; FlushText draws from here.
    TPoint start = TPoint::kZero;
};

TPendingText gPending;

}  // namespace

TDrawingPort::TDrawingPort() : stateStack(new CDCStateStack)
{
    // Building any port drops text pending from another one without drawing it.
    gPending.count = 0;
}

bool TDrawingPort::HasNoPendingText()
{
    return gPending.count == 0;
}

void TDrawingPort::FlushText()
{
    if (gPending.count == 0)
        return;
    if (dc != nullptr) {
        // With baseline alignment the pen's y is the baseline. The context's own current position
        // is left alone because the port tracks its own pen position.
        dc->SetTextAlign(TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
        const int x = gPending.start.x, y = gPending.start.y;
        const UINT n = UINT(gPending.count);
        if (dc->GetROP2() == R2_XORPEN) {
            // Filled outlines in the current pen and brush, so that drawing again erases them.
            dc->BeginPath();
            dc->ExtTextOut(x, y, 0, nullptr, gPending.bytes, n, gPending.widths);
            dc->EndPath();
            dc->StrokeAndFillPath();
        } else {
            dc->ExtTextOut(x, y, 0, nullptr, gPending.bytes, n, gPending.widths);
        }
    }
    gPending.count = 0;
}

int32_t TDrawingPort::RuneWidth(unsigned short rune)
{
    TPortFontServices* services = TPortFontServices::Get();
    return font != nullptr && services != nullptr ? services->CharWidth(font, rune) : 0;
}

void TDrawingPort::AddRune(unsigned short rune, int32_t width)
{
    const int bytes = rune < 256 ? 1 : 2;
    // A batch is flushed before it would overflow: 399 bytes held plus a double-byte rune would
    // need 401. While printing, it is flushed before every rune, so each rune goes out in a call
    // of its own.
    if (gPending.count > 0 && (IsPrinting() || gPending.count + bytes > kPendingTextBytes))
        FlushText();
    if (gPending.count == 0)
        gPending.start = penPosition;
    if (bytes == 1) {
        gPending.bytes[gPending.count] = char(rune);
        gPending.widths[gPending.count++] = width;
    } else {
        gPending.bytes[gPending.count] = char(rune >> 8);
        gPending.widths[gPending.count++] = width;
        gPending.bytes[gPending.count] = char(rune & 255);
        gPending.widths[gPending.count++] = 0;
    }
    // For example, runes 7 and 9 wide move the pen 16 right of the start.
    penPosition.x += width;
}

void TDrawingPort::DrawText(const char* text, int count)
{
    if (text == nullptr)
        return;
    for (int i = 0; (count < 0 || i < count) && text[i] != '\0'; i++) {
        // Goes through uint8_t so that a byte above 127 becomes a rune below 256 rather than a
        // large value taken for a double-byte rune.
        const unsigned short rune = uint8_t(text[i]);
        AddRune(rune, RuneWidth(rune));
    }
}

void TDrawingPort::DrawText(const unsigned short* runes, int count)
{
    if (runes == nullptr)
        return;
    for (int i = 0; (count < 0 || i < count) && runes[i] != 0; i++)
        AddRune(runes[i], RuneWidth(runes[i]));
}

void TDrawingPort::DrawChar(unsigned short rune)
{
    AddRune(rune, RuneWidth(rune));
}

void TDrawingPort::SetFont(TFont* newFont)
{
    if (newFont == nullptr)
        throw kThrownMissingOrBadState;
    // Pending text is drawn before the new platform font is selected, so it keeps the font it was
    // measured in.
    if (newFont != font)
        FlushText();
    font = newFont;
    TPortFontServices* services = TPortFontServices::Get();
    if (dc == nullptr || services == nullptr)
        return;
    // A null from NewCFont leaves the previous platform font selected.
    if (CFont* made = services->NewCFont(font, dc))
        SelectOwnFont(made);
}

void TDrawingPort::SetTextColor(const TRGBColor& color)
{
    if (color != textColor)
        FlushText();
    textColor = color;
    if (dc != nullptr)
        dc->SetTextColor(color.GetPaletteRGB());
    // The pen follows, so XOR text, which FlushText strokes as a path, shows in this colour.
    SetPenColor(color);
}

void TDrawingPort::MoveTo(const TPoint& point)
{
    // A batch assumes its runes sit side by side from its start, so any jump in position flushes
    // first.
    FlushText();
    penPosition = point;
}

void TDrawingPort::Move(const TPoint& delta)
{
    FlushText();
    penPosition.x += delta.x;
    penPosition.y += delta.y;
}

void TDrawingPort::MoveH(int dx)
{
    FlushText();
    penPosition.x += dx;
}

void TDrawingPort::MoveV(int dy)
{
    FlushText();
    penPosition.y += dy;
}
