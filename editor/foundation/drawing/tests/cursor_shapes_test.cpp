/*
 * Checks the cursor and dialog font helpers. SetCursorShape makes the cursor of each shape kind
 * current, taking it from the standard system set or from the resource module. LoadCursors runs
 * before any shape is set. GetDialogFont hands out one cached font and builds it again when the
 * current script changes.
 */
#include "editor/foundation/drawing/cursor_shapes.h"

#include <gtest/gtest.h>

#include "editor/foundation/text/script_services.h"
#include "platform/mfc/cursor.h"
#include "platform/win32/device_context.h"
#include "platform/win32/resources.h"

TEST(CursorShapes, EachKindShowsItsCursor) {
    EnsureGuiApplication();
    LoadCursors();
    HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    ASSERT_NE(arrow, nullptr);
    // Each row pairs a kind with the cursor it must show; kinds 10, 12, 13, 22 and -1 all show the
    // arrow.
    const struct {
        int kind;
        const char* standard;  // NULL for a cursor of the resource module
        int resource;
    } kinds[] = {
        {0, IDC_ARROW, 0},      {1, IDC_IBEAM, 0},      {2, IDC_CROSS, 0},      {3, IDC_WAIT, 0},
        {4, nullptr, 2070},     {5, nullptr, 2246},     {6, IDC_SIZENS, 0},     {7, IDC_SIZEWE, 0},
        {8, IDC_SIZENESW, 0},   {9, IDC_SIZENWSE, 0},   {10, IDC_ARROW, 0},     {12, IDC_ARROW, 0},
        {13, IDC_ARROW, 0},     {14, nullptr, 30981},   {15, nullptr, 30980},   {16, nullptr, 2054},
        {17, nullptr, 2055},    {18, nullptr, 2053},    {19, nullptr, 2056},    {20, nullptr, 2057},
        {21, nullptr, 2058},    {22, IDC_ARROW, 0},     {-1, IDC_ARROW, 0},
    };
    for (const auto& k : kinds) {
        SetCursorShape(k.kind);
        // LoadCursor hands back the same shared handle for the same cursor, so handles can be
        // compared directly.
        HCURSOR wanted = k.standard ? LoadCursor(nullptr, k.standard)
                                    : LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(k.resource));
        ASSERT_NE(wanted, nullptr) << k.kind;
        EXPECT_EQ(GetCursor(), wanted) << k.kind;
    }
}

TEST(CursorShapes, TheDialogFontIsTenPointsOfTheResourceFaceInTheScriptsCharacterSet) {
    ASSERT_TRUE(EnsureGuiApplication());
    CFont* font = GetDialogFont();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(GetDialogFont(), font);
    LOGFONT log;
    ASSERT_GT(font->GetLogFont(&log), 0);
    EXPECT_STREQ(log.lfFaceName, AfxFindString(128));
    EXPECT_EQ(log.lfCharSet, ANSI_CHARSET);
    EXPECT_EQ(log.lfWeight, FW_NORMAL);
    CFont tenPoints;
    // CreatePointFont takes tenths of a point, so 100 gives the ten-point height to compare with.
    ASSERT_TRUE(tenPoints.CreatePointFont(100, AfxFindString(128)));
    LOGFONT wanted;
    tenPoints.GetLogFont(&wanted);
    EXPECT_EQ(log.lfHeight, wanted.lfHeight);

    // A change of script makes it again, in the script's character set.
    TScriptServices& scripts = TScriptServices::Get();
    int16_t previous = scripts.GetCurrentScript();
    scripts.SetCurrentScript(kJapaneseScript);
    font = GetDialogFont();
    font->GetLogFont(&log);
    EXPECT_EQ(log.lfCharSet, SHIFTJIS_CHARSET);
    // The script is put back so that later tests get the ANSI font again.
    scripts.SetCurrentScript(previous);
    GetDialogFont()->GetLogFont(&log);
    EXPECT_EQ(log.lfCharSet, ANSI_CHARSET);
}
