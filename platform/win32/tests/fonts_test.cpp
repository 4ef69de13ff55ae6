#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <cstring>
#include <set>
#include <string>

#include "platform/win32/device_context.h"
#include "platform/win32/src/qt_gdi.h"
#include "platform/win32/tests/gdi_test_support.h"

namespace {

LOGFONT Face(const char* name, LONG height, BYTE charSet = DEFAULT_CHARSET) {
    LOGFONT log{};
    log.lfHeight = height;
    log.lfCharSet = charSet;
    std::strncpy(log.lfFaceName, name, LF_FACESIZE - 1);
    return log;
}

// The width of a text is the sum of its characters' widths, on the display and on the printer.
TEST(Fonts, TextWidthIsTheSumOfCharacterWidths) {
    ASSERT_TRUE(EnsureGuiApplication());
    const char text[] = "Tessary, WAVE & fit";
    for (const char* driver : {"DISPLAY", "WINSPOOL"}) {
        CDC ic;
        ASSERT_TRUE(ic.CreateIC(driver));
        LOGFONT log = Face("Times New Roman", 120);
        CFont font;
        ASSERT_TRUE(font.CreatePointFontIndirect(&log, &ic));
        ic.SelectObject(&font);
        int widths[256];
        ABC abc[256];
        ASSERT_TRUE(ic.GetCharWidth(0, 255, widths));
        ASSERT_TRUE(ic.GetCharABCWidths(0, 255, abc));
        int sum = 0;
        for (const char* p = text; *p; ++p) {
            unsigned char c = static_cast<unsigned char>(*p);
            sum += widths[c];
            EXPECT_EQ(abc[c].abcA + int(abc[c].abcB) + abc[c].abcC, widths[c]) << driver << " " << *p;
        }
        SIZE extent = ic.GetTextExtent(text, int(std::strlen(text)));
        EXPECT_EQ(extent.cx, sum) << driver;
        TEXTMETRIC tm;
        ASSERT_TRUE(ic.GetTextMetrics(&tm));
        EXPECT_EQ(extent.cy, tm.tmHeight);
        EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
        EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_TRUETYPE);
        EXPECT_EQ(tm.tmDigitizedAspectY, ic.GetDeviceCaps(LOGPIXELSY));
        // 12 points are 16 pixels of character height at 96 dots per inch, 100 at 600.
        EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, std::string(driver) == "DISPLAY" ? 16 : 100) << driver;
    }
}

// The Windows name and the family serving it measure alike.
TEST(Fonts, WindowsNamesResolveToTheMetricCompatibleFamilies) {
    ASSERT_TRUE(EnsureGuiApplication());
    CDC ic;
    ASSERT_TRUE(ic.CreateIC("DISPLAY"));
    const std::pair<const char*, const char*> pairs[] = {{"Times New Roman", "Liberation Serif"},
                                                         {"Arial", "Liberation Sans"},
                                                         {"Courier New", "Liberation Mono"}};
    for (const auto& [windows, debian] : pairs) {
        LOGFONT a = Face(windows, -20), b = Face(debian, -20);
        CFont fa, fb;
        fa.CreateFontIndirect(&a);
        fb.CreateFontIndirect(&b);
        int wa[256], wb[256];
        ic.SelectObject(&fa);
        ic.GetCharWidth(0, 255, wa);
        ic.SelectObject(&fb);
        ic.GetCharWidth(0, 255, wb);
        EXPECT_EQ(0, std::memcmp(wa, wb, sizeof wa)) << windows;
        EXPECT_EQ(QFontOf(fa).family(), QString::fromLatin1(debian));
    }
}

int CollectName(const LOGFONT* font, const TEXTMETRIC*, DWORD type, LPARAM data) {
    auto* names = reinterpret_cast<std::set<std::string>*>(data);
    names->insert(std::string(font->lfFaceName) + "/" + std::to_string(font->lfCharSet) + "/" +
                  std::to_string(type));
    return 1;
}

TEST(Fonts, EnumerationFindsTheFamiliesUnderTheirWindowsNames) {
    ASSERT_TRUE(EnsureGuiApplication());
    CDC ic;
    ASSERT_TRUE(ic.CreateIC("DISPLAY"));
    std::set<std::string> names;
    LOGFONT all = Face("", 0, DEFAULT_CHARSET);
    EXPECT_EQ(EnumFontFamiliesEx(ic, &all, CollectName, LPARAM(&names), 0), 1);
    for (const char* expected :
         {"Times New Roman/0/4", "Arial/0/4", "Courier New/0/4", "MS Sans Serif/0/4", "DejaVu Sans/0/4",
          "Liberation Serif/0/4", "MS Mincho/128/4", "IPAGothic/128/4"})
        EXPECT_TRUE(names.count(expected)) << expected;

    std::set<std::string> japanese;
    LOGFONT sjis = Face("", 0, SHIFTJIS_CHARSET);
    EnumFontFamiliesEx(ic, &sjis, CollectName, LPARAM(&japanese), 0);
    EXPECT_TRUE(japanese.count("IPAMincho/128/4"));
    EXPECT_FALSE(japanese.count("Arial/128/4"));
    EXPECT_FALSE(japanese.count("Arial/0/4"));

    // The Mincho face by its Shift_JIS name, as the Japanese script asks for it.
    const char mincho[] = "\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9";
    std::set<std::string> found;
    EXPECT_EQ(EnumFontFamilies(ic, mincho, CollectName, LPARAM(&found)), 1);
    EXPECT_EQ(found, (std::set<std::string>{std::string(mincho) + "/128/4"}));
    found.clear();
    EXPECT_EQ(EnumFontFamilies(ic, "No Such Family", CollectName, LPARAM(&found)), 1);
    EXPECT_TRUE(found.empty());
}

int CollectStyle(const LOGFONT* font, const TEXTMETRIC*, DWORD, LPARAM data) {
    auto* styles = reinterpret_cast<std::set<std::string>*>(data);
    styles->insert(std::to_string(font->lfCharSet) + "/" + std::to_string(font->lfWeight) + "/" +
                   std::to_string(font->lfItalic));
    return 1;
}

// The faces of a family, each with the family's character set.
TEST(Fonts, FacesOfAFamily) {
    ASSERT_TRUE(EnsureGuiApplication());
    CDC ic;
    ASSERT_TRUE(ic.CreateIC("DISPLAY"));
    std::set<std::string> styles;
    EXPECT_EQ(EnumFonts(ic, "Arial", CollectStyle, LPARAM(&styles)), 1);
    EXPECT_EQ(styles, (std::set<std::string>{"0/400/0", "0/400/1", "0/700/0", "0/700/1"}));
    styles.clear();
    EnumFonts(ic, "MS Gothic", CollectStyle, LPARAM(&styles));
    EXPECT_EQ(styles, (std::set<std::string>{"128/400/0"}));
}

// Shift_JIS bytes are the glyphs of their Unicode text, in measure and on the screen.
TEST(Fonts, ShiftJisTextDrawsTheGlyphsOfItsUnicodeForm) {
    TestCanvas canvas(80, 30);
    LOGFONT log = Face("MS Gothic", -20, SHIFTJIS_CHARSET);
    log.lfQuality = NONANTIALIASED_QUALITY;
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&log));
    canvas.dc.SelectObject(&font);
    const char sjis[] = "\x93\xFA\x96\x7B\x8C\xEA";  // 日本語
    SIZE extent = canvas.dc.GetTextExtent(sjis, 6);
    QFont qfont = QFontOf(font);
    EXPECT_EQ(qfont.family(), QStringLiteral("IPAGothic"));
    EXPECT_EQ(extent.cx, 60);  // three full-width characters of one em
    const QString unicode = QString::fromUtf8("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E");
    EXPECT_EQ(extent.cx, QFontMetrics(qfont).horizontalAdvance(unicode));
    ASSERT_TRUE(canvas.dc.TextOut(5, 3, sjis, 6));

    QImage reference(80, 30, QImage::Format_RGB32);
    reference.fill(Qt::white);
    {
        QPainter painter(&reference);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.setFont(qfont);
        painter.setPen(Qt::black);
        TEXTMETRIC tm;
        canvas.dc.GetTextMetrics(&tm);
        painter.drawText(QPointF(5, 3 + tm.tmAscent), unicode);
    }
    PixelImage drawn = canvas.dc.GetSurfaceImage();
    int black = 0, differing = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 80; ++x) {
            black += drawn.At(x, y) == 0;
            differing += drawn.At(x, y) != (reference.pixel(x, y) & 0xFFFFFF);
        }
    EXPECT_GT(black, 60);
    EXPECT_EQ(differing, 0);
}

}  // namespace

namespace {

// Text placed by its alignment: the baseline at y, the top at y, right-aligned ending at x;
// an opaque background covers the cell, ETO_CLIPPED keeps the glyphs inside the rectangle.
TEST(Text, AlignmentBackgroundAndClipping) {
    TestCanvas canvas(120, 60);
    LOGFONT log = Face("Arial", -24);
    log.lfQuality = NONANTIALIASED_QUALITY;
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&log));
    canvas.dc.SelectObject(&font);
    TEXTMETRIC tm;
    ASSERT_TRUE(canvas.dc.GetTextMetrics(&tm));
    SIZE extent = canvas.dc.GetTextExtent("HH", 2);

    canvas.dc.SetBkMode(OPAQUE);
    canvas.dc.SetBkColor(RGB(0, 0, 255));
    canvas.dc.SetTextAlign(TA_RIGHT | TA_BASELINE);
    ASSERT_TRUE(canvas.dc.TextOut(100, 40, "HH", 2));
    // The cell: from the ascent above the baseline to the descent below it, ending at x.
    EXPECT_EQ(canvas.At(100 - extent.cx, 40 - tm.tmAscent), 0x0000FFu);
    EXPECT_EQ(canvas.At(99, 40 + tm.tmDescent - 1), 0x0000FFu);
    EXPECT_EQ(canvas.At(100, 40), 0xFFFFFFu);
    EXPECT_EQ(canvas.At(100 - extent.cx - 1, 40), 0xFFFFFFu);
    EXPECT_EQ(canvas.At(99, 40 + tm.tmDescent), 0xFFFFFFu);
    int ink = 0;
    for (int y = 40 - tm.tmAscent; y < 40; ++y)
        for (int x = 100 - extent.cx; x < 100; ++x)
            ink += canvas.At(x, y) == 0;
    EXPECT_GT(ink, 40);  // the black stems of the H's

    TestCanvas clipped(60, 40);
    clipped.dc.SelectObject(&font);
    clipped.dc.SetBkMode(TRANSPARENT);
    clipped.dc.SetBkColor(RGB(0, 255, 0));
    RECT box{0, 0, 10, 40};
    ASSERT_TRUE(clipped.dc.ExtTextOut(2, 2, ETO_CLIPPED | ETO_OPAQUE, &box, "HHHH", 4, nullptr));
    for (int y = 0; y < 40; ++y) {
        EXPECT_EQ(clipped.At(12, y), 0xFFFFFFu) << y;  // nothing beyond the rectangle
        EXPECT_EQ(clipped.At(0, y), 0x00FF00u) << y;   // the rectangle takes the background colour
    }
    clipped.dc.SelectStockObject(SYSTEM_FONT);
    canvas.dc.SelectStockObject(SYSTEM_FONT);
}

// A 9-point font made for the screen and for the printer differ in their pixel size by the
// ratio of the resolutions; TA_UPDATECP moves the current position by the text's width.
TEST(Text, PointFontsFollowTheResolutionAndTheCurrentPositionMoves) {
    TestCanvas canvas(200, 40);
    CDC printer;
    ASSERT_TRUE(printer.CreateIC("WINSPOOL"));
    LOGFONT log = Face("Courier New", 90);
    CFont screenFont, printerFont;
    ASSERT_TRUE(screenFont.CreatePointFontIndirect(&log, &canvas.dc));
    ASSERT_TRUE(printerFont.CreatePointFontIndirect(&log, &printer));
    LOGFONT made;
    screenFont.GetLogFont(&made);
    EXPECT_EQ(made.lfHeight, -12);
    printerFont.GetLogFont(&made);
    EXPECT_EQ(made.lfHeight, -75);
    canvas.dc.SelectObject(&screenFont);
    canvas.dc.SetTextAlign(TA_UPDATECP);
    canvas.dc.MoveTo(10, 5);
    canvas.dc.TextOut(0, 0, "abc", 3);
    EXPECT_EQ(canvas.dc.GetCurrentPosition().x, 10 + canvas.dc.GetTextExtent("abc", 3).cx);
    int widths[3];
    canvas.dc.GetCharWidth('a', 'c', widths);
    EXPECT_EQ(widths[0], widths[2]);  // a fixed-pitch face
    ABCFLOAT abc[3];
    ASSERT_TRUE(GetCharABCWidthsFloat(canvas.dc, 'a', 'c', abc));
    EXPECT_NEAR(abc[0].abcfA + abc[0].abcfB + abc[0].abcfC, widths[0], 0.5);
    canvas.dc.SelectStockObject(SYSTEM_FONT);
}

}  // namespace
