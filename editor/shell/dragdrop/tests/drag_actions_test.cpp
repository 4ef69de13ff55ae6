// Drops into a text as undoable actions: a move to a later place in the same text lands where the
// caret was shown, a move to an earlier place is not shifted, a copy leaves the source, and undo
// and redo repeat both halves.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "editor/editing/text_element/tests/text_element_test_support.h"
#include "editor/shell/dragdrop/drag_actions.h"
#include "editor/foundation/objects/thrown_codes.h"

namespace {

TText* TextOf(TEditTextElement* element, int32_t start, int32_t end) {
    return element->GetText()->CopyRange(start, end);
}

void Post(TTextWindow& window, TCommandAction* action) {
    window.processor.PostCommand(new THTMLCommand(&window.context, action));
}

}  // namespace

TEST(DragActions, MovesWithinOneTextLandWhereTheCaretWasShown) {
    struct {
        int32_t from, to, caret;
        const char* moved;
        const char* selected;
    } cases[] = {
        {0, 4, 10, "efghijabcdklmn", "abcd"},  // later: the caret moves back by the length
        {10, 14, 2, "abklmncdefghij", "klmn"}, // earlier: no shift
    };
    for (const auto& row : cases) {
        TTextWindow window("abcdefghijklmn");
        window.Select(row.caret, row.caret);
        Post(window, new TMoveDragAction(window.element, TextOf(window.element, row.from, row.to), window.element,
                                         TRangeSpecifier(row.from, row.to)));
        EXPECT_EQ(window.Text(), row.moved);
        const TRangeSpecifier selection = window.Selection();
        EXPECT_EQ(window.Text().substr(size_t(selection.start), size_t(selection.end - selection.start)), row.selected);
        window.processor.ToggleUndo();
        EXPECT_EQ(window.Text(), "abcdefghijklmn");
        window.processor.ToggleUndo();
        EXPECT_EQ(window.Text(), row.moved);
    }
}

TEST(DragActions, ACopyLeavesTheSourceAndAMoveBetweenTextsTakesItOut) {
    TTextWindow source("moved text");
    TTextWindow target("into here");
    target.Select(5, 5);
    Post(target, new TCopyDragAction(target.element, TextOf(source.element, 0, 6)));
    EXPECT_EQ(target.Text(), "into moved here");
    EXPECT_EQ(source.Text(), "moved text");
    target.processor.ToggleUndo();
    EXPECT_EQ(target.Text(), "into here");

    target.Select(0, 0);
    Post(target, new TMoveDragAction(target.element, TextOf(source.element, 6, 10), source.element,
                                     TRangeSpecifier(6, 10)));
    EXPECT_EQ(target.Text(), "textinto here");
    EXPECT_EQ(source.Text(), "moved ");
    target.processor.ToggleUndo();
    EXPECT_EQ(source.Text(), "moved text");
    EXPECT_EQ(target.Text(), "into here");
}

TEST(DragActions, ADropOnASelectionOrWithoutContentIsRefused) {
    TTextWindow window("abc");
    window.Select(0, 2);
    auto* copy = new TCopyDragAction(window.element, TextOf(window.element, 0, 1));
    EXPECT_THROW(Post(window, copy), long);
    EXPECT_EQ(window.Text(), "abc");
    EXPECT_THROW(TCopyDragAction(window.element, nullptr), long);
}
