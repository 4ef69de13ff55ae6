/*
 * Checks the platform fonts against GDI on real display and printer contexts: the system families
 * and script font ids registered by the global manager, character and text widths, logical font
 * heights for screen and paper, Shift_JIS measuring and drawing in the Japanese face, and fonts
 * made again after their last release. Script ids follow the −(8k+slot) scheme of the script
 * system, so −3, −5 and −6 are Roman slots 3, 5 and 6 and −10 is the Japanese slot 2.
 */
#include "editor/model/fonts/platform_font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor/foundation/text/string_utils.h"
#include "editor/model/fonts/font_manager.h"
#include "editor/model/fonts/script_system.h"
#include "platform/win32/device_context.h"

namespace {

// Widens each byte on its own, so only single-byte text passes through here.
std::basic_string<unsigned short> Runes(const char* text) {
    std::basic_string<unsigned short> runes;
    for (const char* p = text; *p; ++p)
        runes.push_back(static_cast<unsigned char>(*p));
    return runes;
}

// A second argument of 0 makes a missing family answer null rather than the default family.
TFontFamily* Family(const char* name) {
    std::basic_string<unsigned short> runes = Runes(name);
    return GetFontManager()->FindFamily(runes.c_str(), 0);
}

// A memory context of 32-bit pixels, white.
class TCanvas {
public:
    TCanvas(int width, int height) {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(width, height, 1, 32, nullptr);
        dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, width, height, RGB(255, 255, 255));
        // TRANSPARENT keeps the white ground under drawn text, so two canvases drawn alike can be
        // compared pixel for pixel.
        dc.SetBkMode(TRANSPARENT);
    }
    CDC dc;
    CBitmap bitmap;
};

const char kMincho[] = "\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9";  // the Mincho face's Shift_JIS name

}  // namespace

TEST(PlatformFonts, TheSystemFamiliesAndTheScriptFontsAreRegistered) {
    ASSERT_TRUE(EnsureGuiApplication());
    TFontManager* manager = GetFontManager();
    TFontFamily* times = Family("Times New Roman");
    TFontFamily* courier = Family("Courier New");
    ASSERT_NE(times, nullptr);
    ASSERT_NE(courier, nullptr);
    EXPECT_NE(Family("DejaVu Sans"), nullptr);  // a family the system has under its own name
    // Roman slots 3, 5 and 6 resolve to Times New Roman, Courier New and Arial.
    EXPECT_EQ(manager->ResolveFamily(-3), times->GetID());
    EXPECT_EQ(manager->ResolveFamily(-5), courier->GetID());
    EXPECT_EQ(manager->ResolveFamily(-6), Family("Arial")->GetID());
    // The Japanese block's faces are the Mincho face of the system, a family of the script.
    TFontFamily* mincho = manager->GetFamily(manager->ResolveFamily(-10));
    ASSERT_NE(mincho, nullptr);
    EXPECT_EQ(mincho->GetScript(), kJapaneseScript);
    // The name's runes hold the Shift_JIS pairs, lead byte high.
    EXPECT_EQ(mincho->GetName()[0], 0x826C);
    EXPECT_TRUE(times->IsScalable());
    // No family of the vertical faces.
    for (int id = 1; id < manager->GetNextFamilyID(); ++id) {
        if (TFontFamily* family = manager->GetFamily(id)) {
            EXPECT_NE(family->GetName()[0], '@');
        }
    }
}

TEST(PlatformFonts, TheWidthOfATextIsTheSumOfItsCharactersOnTheDisplayAndThePrinter) {
    ASSERT_TRUE(EnsureGuiApplication());
    TFont* font = GetFont(-3, 12, kBoldFace);
    ASSERT_NE(font, nullptr);
    TPlatformFont* platform = dynamic_cast<TPlatformFont*>(font);
    ASSERT_NE(platform, nullptr);
    EXPECT_GT(font->GetHeight(), 0);
    EXPECT_EQ(font->GetHeight(), font->GetAscent() + font->GetDescent());
    const char text[] = "Tessary, WAVE & fit";
    std::basic_string<unsigned short> runes = Runes(text);

    CDC printer;
    ASSERT_TRUE(printer.CreateIC("WINSPOOL"));
    printer.m_bPrinting = TRUE;
    CDC display;
    ASSERT_TRUE(display.CreateIC("DISPLAY"));
    // MeasureAllFonts runs for each context before measuring, so TextWidth follows the context at
    // hand.
    for (CDC* dc : {&display, &printer}) {
        TPlatformFont::MeasureAllFonts(dc);
        // The widths the context gives the font's characters, taken here in the way each
        // context is measured: A + B + C on the display, rounded float widths on the printer.
        CFont* gdi = platform->NewCFont(&display);
        ASSERT_NE(gdi, nullptr);
        CFont* previous = dc->SelectObject(gdi);
        int sum = 0;
        for (const char* p = text; *p; ++p) {
            UINT c = static_cast<unsigned char>(*p);
            if (dc->IsPrinting()) {
                ABCFLOAT abc;
                ASSERT_TRUE(GetCharABCWidthsFloat(*dc, c, c, &abc));
                // On the printer each character's float width is rounded to the nearest integer
                // before it is added.
                sum += int(abc.abcfA + abc.abcfB + abc.abcfC + 0.5f);
            } else {
                ABC abc;
                ASSERT_TRUE(dc->GetCharABCWidths(c, c, &abc));
                sum += abc.abcA + int(abc.abcB) + abc.abcC;
            }
        }
        // GDI's own extent of the whole text agrees.
        SIZE extent = dc->GetTextExtent(text, int(strlen(text)));
        dc->SelectObject(previous);
        delete gdi;
        // TextWidth of the runes, TextWidth of the narrow text and GDI's own extent must all equal
        // the same sum.
        EXPECT_EQ(font->TextWidth(runes.c_str(), -1), sum) << dc->IsPrinting();
        EXPECT_EQ(font->TextWidth(text, -1), sum) << dc->IsPrinting();
        EXPECT_EQ(extent.cx, sum) << dc->IsPrinting();
    }
}

TEST(PlatformFonts, NinePointsAreEightOnTheScreenAndBoldItalicIsInTheLogicalFont) {
    ASSERT_TRUE(EnsureGuiApplication());
    TPlatformFont* font = dynamic_cast<TPlatformFont*>(GetFont(-3, 9, kBoldFace | kItalicFace));
    ASSERT_NE(font, nullptr);
    CDC display, printer;
    display.CreateIC("DISPLAY");
    printer.CreateIC("WINSPOOL");
    printer.m_bPrinting = TRUE;
    // Each logical font is compared with an MFC point font in the same context: 9 points on the
    // display must match 8 points there, while 9 on the printer matches 9.
    CFont* onScreen = font->NewCFont(&display);
    CFont* onPaper = font->NewCFont(&printer);
    ASSERT_NE(onScreen, nullptr);
    ASSERT_NE(onPaper, nullptr);
    CFont eight, nine;
    eight.CreatePointFont(80, "Times New Roman", &display);
    nine.CreatePointFont(90, "Times New Roman", &printer);
    LOGFONT a, b;
    onScreen->GetLogFont(&a);
    eight.GetLogFont(&b);
    EXPECT_EQ(a.lfHeight, b.lfHeight);
    EXPECT_EQ(a.lfWeight, FW_BOLD);
    EXPECT_EQ(a.lfItalic, 1);
    EXPECT_EQ(a.lfUnderline, 0);
    onPaper->GetLogFont(&a);
    nine.GetLogFont(&b);
    EXPECT_EQ(a.lfHeight, b.lfHeight);
    delete onScreen;
    delete onPaper;
}

TEST(PlatformFonts, ShiftJisCharactersMeasureAsTheirPairsInTheJapaneseFace) {
    ASSERT_TRUE(EnsureGuiApplication());
    TFontManager* manager = GetFontManager();
    TPlatformFont* font = dynamic_cast<TPlatformFont*>(manager->GetFont(-10, 12, 0));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetScript(), kJapaneseScript);
    const char sjis[] = "\x93\xFA\x96\x7B\x8C\xEA";  // three full-width characters
    const unsigned short runes[] = {0x93FA, 0x967B, 0x8CEA, 'a', 0};

    // The same text measured by the layer in the face the Japanese script names.
    TCanvas canvas(120, 40);
    CFont reference;
    LOGFONT log{};
    // CreatePointFontIndirect reads lfHeight in tenths of a point, so 120 is the 12 points asked
    // of font.
    log.lfHeight = 120;
    log.lfCharSet = SHIFTJIS_CHARSET;
    strcpy(log.lfFaceName, kMincho);
    ASSERT_TRUE(reference.CreatePointFontIndirect(&log, &canvas.dc));
    canvas.dc.SelectObject(&reference);
    for (int i = 0; i < 3; ++i) {
        int width = font->CharWidth(runes[i]);
        EXPECT_EQ(width, canvas.dc.GetTextExtent(sjis + 2 * i, 2).cx);
        EXPECT_EQ(width, 16);  // one em of 12 points at 96 dots per inch
    }
    EXPECT_EQ(font->TextWidth(runes, -1), 3 * 16 + font->CharWidth('a'));
    // The three pairs plus 'a', seven bytes, must measure the same as the runes.
    EXPECT_EQ(font->TextWidth(runes, -1), canvas.dc.GetTextExtent("\x93\xFA\x96\x7B\x8C\xEA" "a", 7).cx);

    // Drawn in the font's own GDI font, the pairs are the same glyphs as in the reference face.
    TCanvas mine(120, 40);
    CFont* gdi = font->NewCFont(&mine.dc);
    ASSERT_NE(gdi, nullptr);
    LOGFONT made;
    gdi->GetLogFont(&made);
    EXPECT_EQ(made.lfCharSet, SHIFTJIS_CHARSET);
    mine.dc.SelectObject(gdi);
    mine.dc.TextOut(4, 4, sjis, 6);
    canvas.dc.TextOut(4, 4, sjis, 6);
    PixelImage a = mine.dc.GetSurfaceImage(), b = canvas.dc.GetSurfaceImage();
    // Counting the non-white pixels proves something was drawn, so the equality below is not
    // between two blank images.
    int ink = 0;
    for (uint32_t pixel : a.pixels)
        ink += pixel != 0xFFFFFF;
    EXPECT_GT(ink, 100);
    EXPECT_EQ(a, b);
    // The stock font is selected first so that the GDI font is not deleted while it is still
    // selected into the context.
    mine.dc.SelectStockObject(SYSTEM_FONT);
    delete gdi;
}

TEST(PlatformFonts, AFontMadeAgainAfterItsLastReleaseMeasuresAsTheFirst) {
    ASSERT_TRUE(EnsureGuiApplication());
    const struct {
        int16_t id, points;
        int32_t face;
    } cases[] = {{-3, 15, kUnderlineFace}, {-5, 11, kBoldFace | kItalicFace}, {-10, 13, 0}};
    for (const auto& c : cases) {
        std::vector<int16_t> widths[2];
        int16_t metrics[2][4];
        LONG heights[2];
        BYTE underline[2];
        // Each round makes, references and measures the font, then drops the reference, so the
        // second round measures a font made anew.
        for (int round = 0; round < 2; ++round) {
            TFont* font = GetFont(c.id, c.points, c.face);
            ASSERT_NE(font, nullptr) << c.id;
            font->AddReference();
            for (unsigned short rune = 32; rune < 256; ++rune)
                widths[round].push_back(font->CharWidth(rune));
            // The script is compared along with the metrics, so the remade font must land in the
            // same script.
            int16_t m[4] = {font->GetHeight(), font->GetAscent(), font->GetDescent(), font->GetScript()};
            memcpy(metrics[round], m, sizeof m);
            LOGFONT log;
            ASSERT_TRUE(dynamic_cast<TPlatformFont*>(font)->GetLogFont(&log)) << c.id;
            heights[round] = log.lfHeight;
            underline[round] = log.lfUnderline;
            TFontFamily* family = font->GetFamily();
            font->RemoveReference();
            // The last release took the font out of its family: the next one is made anew.
            ASSERT_EQ(family->FindFont(c.points, c.face), nullptr) << c.id;
        }
        EXPECT_GT(metrics[0][0], 0) << c.id;
        EXPECT_EQ(widths[1], widths[0]) << c.id;
        EXPECT_EQ(memcmp(metrics[1], metrics[0], sizeof metrics[0]), 0) << c.id;
        EXPECT_EQ(heights[1], heights[0]) << c.id;
        EXPECT_EQ(underline[1], underline[0]) << c.id;
        // The logical font's underline must follow the face bit: 1 in the first case only.
        EXPECT_EQ(underline[0], (c.face & kUnderlineFace) ? 1 : 0) << c.id;
    }
}
