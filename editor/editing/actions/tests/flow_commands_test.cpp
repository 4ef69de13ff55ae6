/*
 * Tests DoFlowStyleCommand on a two-paragraph page. An alignment that every paragraph in the range
 * already has gives a null action. Inserting a given element must undo and redo to identical
 * bytes. An insert without an element gives no action, and an unavailable table command gives a
 * null action.
 */
#include "editor/editing/actions/flow_style_commands.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "editor/editing/actions/tests/page_window.h"
#include "editor/model/text/styled_text.h"

namespace {

// "left" takes 0 to 4 and is left-aligned; "middle" follows it and is centred.
const char kMixedPage[] = "<HTML><BODY><P>left</P><P ALIGN=center>middle</P></BODY></HTML>";

TEST(FlowCommands, AlignmentThatAllParagraphsHaveAlreadyIsANullAction) {
    TPageWindow window(kMixedPage);
    struct Case {
        long code;
        int32_t start, end;
        bool null;
    } cases[] = {
        {(1003L << 16) | 1, 0, 2, true},   // the first paragraph only: left already
        {(1003L << 16) | 1, 0, 8, false},  // left and centred
        {(1003L << 16) | 2, 6, 8, true},   // the second only: centred already
        {(1003L << 16) | 3, 0, 2, false},
    };
    // Every case must give an action; only whether it is a null action changes from case to case.
    for (const Case& c : cases) {
        std::unique_ptr<TCommandAction> action(
            DoFlowStyleCommand(window.element, c.code, TRangeSpecifier(c.start, c.end), 0));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(dynamic_cast<TNullCommandAction*>(action.get()) != nullptr, c.null) << c.code << " " << c.start;
    }
}

TEST(FlowCommands, AGivenElementIsInsertedAndUndoneToTheSameBytes) {
    TPageWindow window(kMixedPage);
    const std::string before = window.Html();
    std::string text = "new ";
    // The new element holds "new ", four characters, so after the insert at 0 the caret lands at
    // 4.
    auto* inserted = new TEditTextElement(new TStyledText(text.data(), long(text.size()), nullptr), 1);
    window.Run(DoFlowStyleCommand(window.element, kInsertElementCommand, TRangeSpecifier(0, 0),
                                  reinterpret_cast<intptr_t>(inserted)),
               0, 0);
    const std::string after = window.Html();
    EXPECT_NE(after.find("new left"), std::string::npos) << after;
    EXPECT_EQ(window.Selection(), TRangeSpecifier(4, 4));
    window.processor.ToggleUndo();
    EXPECT_EQ(window.Html(), before);
    window.processor.ToggleUndo();
    EXPECT_EQ(window.Html(), after);
    // With no element to insert, no action is built.
    EXPECT_EQ(DoFlowStyleCommand(window.element, kInsertElementCommand, TRangeSpecifier(0, 0), 0), nullptr);
    std::unique_ptr<TCommandAction> beep(
        DoFlowStyleCommand(window.element, kUnavailableTableCommand, TRangeSpecifier(0, 0), 0));
    EXPECT_NE(dynamic_cast<TNullCommandAction*>(beep.get()), nullptr);
}

}  // namespace
