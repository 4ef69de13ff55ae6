/*
 * Drives PlaceCompositionWindow on a real window and reads back the input method context: the
 * composition font must be the current script's slot 3 font in the size and face of the character
 * before the insertion, and the composition and candidate forms must sit at the caret inside the
 * area. After the window is destroyed, the call must answer 0.
 */
#include "editor/model/fonts/composition_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "editor/model/fonts/font_manager.h"
#include "editor/model/fonts/platform_font.h"
#include "editor/model/fonts/script_system.h"
#include "editor/model/text/styled_text.h"
#include "platform/mfc/imm.h"

namespace {

// Zeroed first so that a failed GetLogFont leaves predictable zeros, the failure being reported by
// the expectation.
LOGFONT LogFontOf(TFont* font) {
    LOGFONT log;
    memset(&log, 0, sizeof log);
    auto* platform = dynamic_cast<TPlatformFont*>(font);
    EXPECT_TRUE(platform && platform->GetLogFont(&log));
    return log;
}

}  // namespace

// A Roman text's caret in a Japanese page composes in the Japanese text font of the style's size
// and face, one ascent above the caret and never past the area's right edge or the window's top.
TEST(CompositionWindow, PlacedAtTheCaretInTheFontOfTheCharactersThere) {
    EnsureGuiApplication();
    CWnd window;
    ASSERT_TRUE(window.Create(nullptr, "text", WS_OVERLAPPEDWINDOW, RECT{0, 0, 200, 100}, nullptr, 0));
    std::unique_ptr<TStyledText> text;
    {
        // The text is built under Latin so its styles hold Roman fonts; the range 1 to 2 makes
        // only 'b' bold.
        TCharsetSetter roman(kLatinCharset);
        text = std::make_unique<TStyledText>("ab", -1, nullptr);
        TFontSpec bold;
        bold.fBits = kBoldStyle;
        bold.fMode = kSetMode;
        text->ApplyCharStyleChange(kStyleBitsChange, 1, 2, bold, nullptr);
    }
    // Japanese stays current for the rest of the test, so slot 3 resolves in the Japanese block,
    // id −11.
    TCharsetSetter japanese(kShiftJISCharset);
    const TRect area(10, 12, 190, 90);
    // Insertion 2 takes the style of character 1 (bold), and its caret at x 300 lies past the
    // area, so x is held at 188; insertion 0 takes character 0 (plain), and its caret at y 3 must
    // come out no lower than 1.
    const struct {
        long insertion;
        TPoint caret;
        int32_t face;  // of the character whose style is taken
        LONG x;
    } cases[] = {{2, TPoint(300, 40), kBoldFace, 188}, {0, TPoint(50, 3), 0, 50}};
    for (const auto& c : cases) {
        ASSERT_EQ(PlaceCompositionWindow(window.m_hWnd, *text, c.insertion, c.caret, area), 1);
        TFont* roman = text->GetCharStyle(c.insertion == 2 ? 1 : 0)->GetFont();
        EXPECT_EQ(roman->GetFace(), c.face);
        TFont* expected = GetFont(GetScriptFontID3(), roman->GetPointSize(), c.face);
        LOGFONT wanted = LogFontOf(expected);
        HIMC context = ImmGetContext(window.m_hWnd);
        LOGFONT font;
        ASSERT_TRUE(ImmGetCompositionFontA(context, &font));
        EXPECT_STREQ(font.lfFaceName, wanted.lfFaceName);
        EXPECT_EQ(font.lfHeight, wanted.lfHeight);
        EXPECT_EQ(font.lfWeight, c.face ? FW_BOLD : FW_NORMAL);
        COMPOSITIONFORM composition;
        ASSERT_TRUE(ImmGetCompositionWindow(context, &composition));
        EXPECT_EQ(composition.dwStyle, CFS_RECT);
        EXPECT_EQ(composition.ptCurrentPos.x, c.x);
        EXPECT_EQ(composition.ptCurrentPos.y, std::max<LONG>(c.caret.y - expected->GetAscent(), 1));
        EXPECT_EQ(composition.rcArea.left, 10);
        EXPECT_EQ(composition.rcArea.bottom, 90);
        CANDIDATEFORM candidates;
        ASSERT_TRUE(ImmGetCandidateWindow(context, 0, &candidates));
        EXPECT_EQ(candidates.dwStyle, CFS_EXCLUDE);
        EXPECT_EQ(candidates.ptCurrentPos.x, composition.ptCurrentPos.x);
        EXPECT_EQ(candidates.ptCurrentPos.y, composition.ptCurrentPos.y);
        EXPECT_EQ(candidates.rcArea.right, 190);
        ImmReleaseContext(window.m_hWnd, context);
    }
    // The handle is kept so that placement can be tried on it once the window is gone.
    HWND gone = window.m_hWnd;
    window.DestroyWindow();
    EXPECT_EQ(PlaceCompositionWindow(gone, *text, 0, TPoint(5, 5), area), 0);
}
