/*
 * Tests the input-method calls on a window's context. The font and the composition and candidate
 * forms set through ImmSet* are read back by ImmGet*. They also become the answers the window's
 * widget gives Qt's input-method queries. The widget's input method stays off until these calls
 * are made. Once the window is destroyed, its handle gives no context and each call on the old
 * context fails.
 */
#include "platform/mfc/imm.h"

#include <gtest/gtest.h>

#include <cstring>

#include <QApplication>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QRect>
#include <QWidget>

#include "platform/mfc/tests/qt_app.h"

namespace {

// The window's rectangle as left, top, right, bottom.
const RECT kFrame = {10, 20, 210, 120};

// Finds the window's widget by its title among Qt's top-level widgets; NULL when none matches.
QWidget* WindowNamed(const char* title) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->windowTitle() == title)
            return widget;
    return nullptr;
}

// Under LOGFONT's rule a negative lfHeight is a character height, so -20 is answered below as a
// 20-pixel font.
LOGFONT BoldFont(LONG height) {
    LOGFONT font;
    memset(&font, 0, sizeof font);
    font.lfHeight = height;
    font.lfWeight = FW_BOLD;
    strcpy(font.lfFaceName, "Arial");
    return font;
}

}  // namespace

// What the calls set is what the window answers the input method's queries with.
TEST(InputMethod, CompositionFontAndPlacementAnswerTheInputMethodsQueries) {
    TestApplication();
    CWnd window;
    ASSERT_TRUE(window.Create(nullptr, "composition", WS_OVERLAPPEDWINDOW, kFrame, nullptr, 0));
    QWidget* widget = WindowNamed("composition");
    ASSERT_NE(widget, nullptr);
    EXPECT_FALSE(widget->testAttribute(Qt::WA_InputMethodEnabled));

    HIMC context = ImmGetContext(window.m_hWnd);
    ASSERT_NE(context, nullptr);
    LOGFONT font = BoldFont(-20);
    EXPECT_TRUE(ImmSetCompositionFontA(context, &font));
    COMPOSITIONFORM composition = {CFS_RECT, {30, 40}, {10, 12, 190, 90}};
    EXPECT_TRUE(ImmSetCompositionWindow(context, &composition));
    CANDIDATEFORM candidates = {0, CFS_EXCLUDE, {30, 40}, {10, 12, 190, 90}};
    EXPECT_TRUE(ImmSetCandidateWindow(context, &candidates));
    // Releasing does not end the context: the getters below still read what was set.
    EXPECT_TRUE(ImmReleaseContext(window.m_hWnd, context));
    LOGFONT kept;
    ASSERT_TRUE(ImmGetCompositionFontA(context, &kept));
    EXPECT_EQ(memcmp(&kept, &font, sizeof font), 0);
    COMPOSITIONFORM keptComposition;
    ASSERT_TRUE(ImmGetCompositionWindow(context, &keptComposition));
    EXPECT_EQ(keptComposition.ptCurrentPos.y, 40);
    CANDIDATEFORM keptCandidates;
    ASSERT_TRUE(ImmGetCandidateWindow(context, 0, &keptCandidates));
    EXPECT_EQ(keptCandidates.dwStyle, CFS_EXCLUDE);
    // Only candidate form 0 was set, so index 1 has nothing to read back.
    EXPECT_FALSE(ImmGetCandidateWindow(context, 1, &keptCandidates));

    EXPECT_TRUE(widget->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_TRUE(widget->inputMethodQuery(Qt::ImEnabled).toBool());
    QFont answered = widget->inputMethodQuery(Qt::ImFont).value<QFont>();
    EXPECT_EQ(QFontInfo(answered).pixelSize(), 20);
    EXPECT_TRUE(answered.bold());
    QRect cursor = widget->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    EXPECT_EQ(cursor.topLeft(), QPoint(30, 40));
    // The cursor rectangle starts at ptCurrentPos and is one line of the composition font high.
    EXPECT_EQ(cursor.height(), QFontMetrics(answered).height());
    // The RECT {10, 12, 190, 90} gives right and bottom edges, so as a QRect it is 190 - 10 = 180
    // wide and 90 - 12 = 78 high.
    EXPECT_EQ(widget->inputMethodQuery(Qt::ImInputItemClipRectangle).toRect(), QRect(10, 12, 180, 78));

    // A form without an area composes anywhere in the window.
    COMPOSITIONFORM point = {CFS_POINT, {5, 6}, {0, 0, 0, 0}};
    EXPECT_TRUE(ImmSetCompositionWindow(context, &point));
    EXPECT_EQ(widget->inputMethodQuery(Qt::ImCursorRectangle).toRect().topLeft(), QPoint(5, 6));
    // With CFS_POINT the area is the widget's whole rect.
    EXPECT_EQ(widget->inputMethodQuery(Qt::ImInputItemClipRectangle).toRect(), widget->rect());

    HWND gone = window.m_hWnd;
    window.DestroyWindow();
    EXPECT_EQ(ImmGetContext(gone), nullptr);
    EXPECT_FALSE(ImmSetCompositionFontA(context, &font));
    EXPECT_FALSE(ImmSetCompositionWindow(context, &composition));
    EXPECT_FALSE(ImmSetCandidateWindow(context, &candidates));
    EXPECT_FALSE(ImmReleaseContext(gone, context));
}
