/*
 * Drives a text element through its manager's key handler one press at a time and checks the
 * selection after each press. The tests cover moves by character, word, line, paragraph and page,
 * Shift extending from a fixed anchor, and the ends of the text. A press answers 1 when the caret
 * moves and 0 when it is already at the end it heads for. The last two tests call the element's
 * navigation directly, and check that installed handlers reach managers made afterwards.
 */
#include "editor/editing/keys/text_key_handler.h"

#include <gtest/gtest.h>

#include "editor/editing/text_element/tests/text_element_test_support.h"
#include "editor/foundation/services/input_event.h"

namespace {

constexpr int32_t kShift = TModifierState::kShiftKey;
constexpr int32_t kControl = TModifierState::kControlKey;

// Sets a TRootTextKeyHandler in its constructor, so every Press goes through the same handler the
// manager would use; a width below the default of 300 makes long text wrap onto more lines.
class TKeyWindow : public TTextWindow {
public:
    explicit TKeyWindow(const std::string& bytes, int32_t width = 300) : TTextWindow(bytes, width) {
        manager->SetKeyHandler(new TRootTextKeyHandler(manager));
    }
    // Answers KeyPress's own result, so tests can tell a move (1) from a press at an end (0).
    int Press(int32_t key, int32_t modifiers = 0) { return manager->KeyPress(key, modifiers); }
    void Expect(int32_t start, int32_t end, const char* what) {
        EXPECT_EQ(Selection().start, start) << what;
        EXPECT_EQ(Selection().end, end) << what;
    }
    // The line that holds the caret.
    long CaretLine() {
        const TRangeSpecifier caret = Selection();
        return element->GetView().LineAt(caret.start, !caret.lean);
    }
};

}  // namespace

TEST(TextKeys, MovesByCharacterAndStopsAtTheEnds) {
    TKeyWindow window("abc def");
    window.Select(0, 0);
    EXPECT_EQ(window.Press(kLeftKey), 0);
    window.Expect(0, 0, "left at 0");
    EXPECT_EQ(window.Press(kRightKey), 1);
    window.Expect(1, 1, "right");
    window.Select(7, 7);
    EXPECT_EQ(window.Press(kRightKey), 0);
    window.Expect(7, 7, "right at the end");
    window.Press(kLeftKey);
    window.Expect(6, 6, "left");
}

TEST(TextKeys, ShiftExtendsFromTheAnchorWithoutCrossingIt) {
    TKeyWindow window("0123456789");
    window.Select(5, 5);
    window.Press(kRightKey, kShift);
    window.Press(kRightKey, kShift);
    window.Expect(5, 7, "shift right twice");
    window.Press(kLeftKey, kShift);
    window.Expect(5, 6, "then shift left");
    window.Press(kLeftKey, kShift);
    window.Expect(5, 5, "back to the anchor, not across it");
    window.Press(kLeftKey, kShift);
    window.Expect(4, 5, "then on from the anchor");
    // A range without Shift collapses to the side of the key.
    window.Select(2, 6);
    window.Press(kLeftKey);
    window.Expect(2, 2, "left collapses");
    window.Select(2, 6);
    window.Press(kRightKey);
    window.Expect(6, 6, "right collapses");
}

// Offsets in "one two three": "two" is 4 to 7 and "three" is 8 to 13. From 5, Control-Right goes
// to 7, then 13; Control-Left goes back to 8; adding Shift keeps 8 as the anchor and gives 4..8.
TEST(TextKeys, ControlMovesByWords) {
    TKeyWindow window("one two three");
    window.Select(5, 5);
    window.Press(kRightKey, kControl);
    window.Expect(7, 7, "to the word's end");
    window.Press(kRightKey, kControl);
    window.Expect(13, 13, "to the next word's end");
    window.Press(kLeftKey, kControl);
    window.Expect(8, 8, "to the word's start");
    window.Press(kLeftKey, kControl | kShift);
    window.Expect(4, 8, "a word extended back");
}

// The first line ends at 26, "ab" runs 27 to 28 and the third paragraph starts at 30. Down from 15
// lands at 29 because the goal x lies past "ab". The next Down returns to within 8 pixels of the
// starting x.
TEST(TextKeys, UpAndDownKeepTheGoalXAcrossAShortLine) {
    TKeyWindow window("a long first line of words\nab\nanother long line of words here");
    window.Select(15, 15);
    long line = 0;
    const int32_t startX = window.element->GetView().OffsetToPoint(15, line).x;
    EXPECT_EQ(window.Press(kUpKey), 0);
    window.Expect(15, 15, "up from the first line");
    window.Press(kDownKey);
    window.Expect(29, 29, "the end of the short line");
    window.Press(kDownKey);
    const int32_t offset = window.Selection().start;
    const int32_t x = window.element->GetView().OffsetToPoint(offset, line).x;
    EXPECT_EQ(line, 2);
    EXPECT_LE(std::abs(x - startX), 8) << offset;
    window.Press(kUpKey, kShift);
    window.Expect(29, offset, "shift up spans back to the short line");
    // Control moves by paragraphs.
    window.Select(35, 35);
    window.Press(kUpKey, kControl);
    window.Expect(30, 30, "to the paragraph's start");
    window.Press(kDownKey, kControl);
    EXPECT_GT(window.Selection().start, 35);
}

TEST(TextKeys, HomeAndEndGoToTheLineOrTheTextEnds) {
    // A width of 120 wraps this sentence; the assertion guards the line-1 checks below.
    TKeyWindow window("the quick brown fox jumps over the lazy dog and runs far away from here", 120);
    ASSERT_GT(window.element->GetView().CountLines(), 2);
    TEditTextView& view = window.element->GetView();
    const int32_t inSecond = int32_t(view.LineStart(1)) + 2;
    window.Select(inSecond, inSecond);
    window.Press(kHomeKey);
    window.Expect(int32_t(view.LineStart(1)), int32_t(view.LineStart(1)), "home");
    EXPECT_EQ(window.CaretLine(), 1);
    window.Press(kEndKey);
    window.Expect(int32_t(view.LineEnd(1)), int32_t(view.LineEnd(1)), "end");
    // The caret at the wrap boundary shows at the end of its line.
    EXPECT_EQ(window.CaretLine(), 1);
    window.Press(kHomeKey, kShift);
    window.Expect(int32_t(view.LineStart(1)), int32_t(view.LineEnd(1)), "shift home");
    window.Press(kEndKey);
    window.Expect(int32_t(view.LineEnd(1)), int32_t(view.LineEnd(1)), "end collapses a range to its end");
    window.Press(kEndKey, kControl);
    window.Expect(window.element->GetLength(), window.element->GetLength(), "control end");
    window.Press(kHomeKey, kControl);
    window.Expect(0, 0, "control home");
}

TEST(TextKeys, PageDownMovesByTheVisibleHeight) {
    // Sixty short paragraphs run past the window's height, so one page moves the caret more than
    // three lines.
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += "line " + std::to_string(i) + "\n";
    TKeyWindow window(text);
    window.Select(0, 0);
    EXPECT_EQ(window.Press(kPageDownKey), 1);
    const long line = window.CaretLine();
    EXPECT_GT(line, 3);
    window.Press(kPageUpKey);
    EXPECT_LT(window.CaretLine(), line);
    window.Press(kPageDownKey, kShift);
    EXPECT_LT(window.Selection().start, window.Selection().end);
}

// A range handed in from outside the text is held to it before moving.
TEST(TextKeys, NavigationHoldsARangeFromOutsideToTheText) {
    // "abcdef" has length 6. The range 500..700 is held to the end and then moves one step to 5.
    // The range -40 is held to 0, cannot move, and the call answers 0.
    TTextWindow window("abcdef");
    TRangeSpecifier range(500, 700);
    EXPECT_EQ(window.element->MoveHorizontally(range, 1, 0), 1);
    EXPECT_EQ(range.start, 5);
    EXPECT_EQ(range.end, 5);
    range = TRangeSpecifier(-40, -40);
    EXPECT_EQ(window.element->MoveHorizontally(range, 1, 0), 0);
    EXPECT_EQ(range.start, 0);
    range = TRangeSpecifier(900, 900);
    window.element->MoveToLineEnd(range, 1, 0);
    EXPECT_EQ(range.start, 0);
}

// Once installed, every manager made gets the root text key handler.
TEST(TextKeys, InstalledHandlersReachNewManagers) {
    InstallTextKeyHandlers();
    TTextWindow window("abc");
    EXPECT_NE(dynamic_cast<TRootTextKeyHandler*>(window.manager->GetKeyHandler()), nullptr);
    window.Select(1, 1);
    EXPECT_EQ(window.manager->KeyPress(kRightKey, 0), 1);
    EXPECT_EQ(window.Selection().start, 2);
    // Copy keeps the handler's type; the copy is owned here and deleted at the end of the test.
    std::unique_ptr<TKeyHandler> copy(window.manager->GetKeyHandler()->Copy());
    EXPECT_NE(dynamic_cast<TRootTextKeyHandler*>(copy.get()), nullptr);
}
