/*
 * Tells the window's input-method context where and in what font to show composition. The font
 * comes from the character style at the insertion point and, when that font is not of a
 * double-byte script, is swapped for the current script's slot-3 font of the same size and face.
 * The context is taken, set and released within one call, so no state is kept between calls.
 */
#include "editor/model/fonts/composition_window.h"

#include <algorithm>

#include "editor/model/fonts/font_manager.h"
#include "editor/model/fonts/platform_font.h"
#include "editor/model/fonts/script_system.h"
#include "editor/model/text/char_style.h"
#include "editor/model/text/text.h"
#include "platform/mfc/imm.h"

namespace {

TFont* CompositionFont(const TText& text, long insertion) {
    // At or past the second-to-last position the style is read one character back: with length 5,
    // insertions 4 and 5 read position 3 and 4, while insertion 0 stays at 0.
    long at = insertion >= text.GetLength() - 1 && insertion > 0 ? insertion - 1 : insertion;
    TStyleRefPair pair;
    text.GetCharStyleRefs(pair, at);
    auto* style = static_cast<TCharStyle*>(pair.GetStyleObject());
    TFont* font = style ? style->GetFont() : nullptr;
    // A null style or font is passed through, so the caller gets null and sets no font.
    if (font && !IsDoubleByteScript(font->GetScript()))
        font = GetFont(GetScriptFontID3(), font->GetPointSize(), font->GetFace());
    return font;
}

}  // namespace

int PlaceCompositionWindow(HWND window, const TText& text, long insertion, TPoint caret, const TRect& area) {
    HIMC context = ImmGetContext(window);
    if (context == nullptr)
        return 0;
    TFont* font = CompositionFont(text, insertion);
    // The cast yields null for a null font or one without a platform side; then the input method
    // keeps its current font.
    if (auto* platform = dynamic_cast<TPlatformFont*>(font)) {
        LOGFONT logFont;
        if (platform->GetLogFont(&logFont))
            ImmSetCompositionFontA(context, &logFont);
    }
    // The x stays at least 2 inside the right edge, and y is lifted one ascent and kept at least
    // 1, for example caret y 10 with ascent 12 gives 1.
    POINT point = {std::min(caret.x, area.right - 2), std::max(caret.y - (font ? font->GetAscent() : 0), 1)};
    RECT rect = {area.left, area.top, area.right, area.bottom};
    COMPOSITIONFORM composition = {CFS_RECT, point, rect};
    ImmSetCompositionWindow(context, &composition);
    // The candidate list uses the same point but is asked to keep clear of the area rectangle.
    CANDIDATEFORM candidates = {0, CFS_EXCLUDE, point, rect};
    ImmSetCandidateWindow(context, &candidates);
    ImmReleaseContext(window, context);
    return 1;
}
