/*
 * Drives THTMLCommand through a TTextWindow. A posted command brings back the selection from
 * before and after its action on undo and redo. A command whose action throws is dropped with the
 * text, the selection and the modified flag untouched. Construction and TypeKey refuse unsuitable
 * actions with thrown codes. TDeleteAction is a small action that deletes its range and keeps the
 * removed text for undo.
 */
#include "editor/editing/commands/html_command.h"

#include <gtest/gtest.h>

#include "editor/editing/text_element/tests/text_element_test_support.h"
#include "editor/foundation/objects/thrown_codes.h"

namespace {

// Deletes the selection, then fails when asked to.
class TDeleteAction : public TCommandAction {
public:
    // When fails is true, Do throws before touching the text, which lets a test post a command
    // that fails.
    TDeleteAction(TEditTextElement* element, bool fails) : TCommandAction(element, CommandCode(1001, 99)), fFails(fails) {}
    void Do(TRangeSpecifier& range) override {
        if (fFails)
            throw kThrownUnsupportedOrOutOfRange;
        auto* element = static_cast<TEditTextElement*>(fTarget);
        // ReplaceText with nullptr removes the range and returns the removed text, which fRemoved
        // now owns. The range after the call is kept in fRange for Undo.
        fRemoved.reset(element->ReplaceText(nullptr, range));
        fRange = range;
    }
    void Undo(TRangeSpecifier& range) override {
        auto* element = static_cast<TEditTextElement*>(fTarget);
        // The removed text goes back in as a caret at the start of the deleted range.
        TRangeSpecifier at(fRange.start, fRange.start);
        delete element->ReplaceText(fRemoved.get(), at);
        range = at;
    }
    // Redo runs Do again on the range it is given, so fRemoved is replaced by the text removed
    // this time.
    void Redo(TRangeSpecifier& range) override { Do(range); }

private:
    bool fFails;
    std::unique_ptr<TText> fRemoved;
    TRangeSpecifier fRange;
};

}  // namespace

TEST(HTMLCommand, PutsTheSelectionsBackOnUndoAndRedo) {
    TTextWindow window("remove these words");
    // "these " occupies 7..13, so deleting it leaves "remove words" with a caret at 7.
    window.Select(7, 13);
    window.processor.PostCommand(new THTMLCommand(&window.context, new TDeleteAction(window.element, false)));
    EXPECT_EQ(window.Text(), "remove words");
    EXPECT_EQ(window.Selection().start, 7);
    EXPECT_EQ(window.Selection().end, 7);
    window.processor.ToggleUndo();
    EXPECT_EQ(window.Text(), "remove these words");
    EXPECT_EQ(window.Selection().start, 7);
    EXPECT_EQ(window.Selection().end, 13);
    window.processor.ToggleUndo();
    EXPECT_EQ(window.Text(), "remove words");
    EXPECT_EQ(window.Selection().end, 7);
}

// A command whose Do throws is not held: the text and the selection are as before, no undo
// is offered, and the error reaches the caller to show.
TEST(HTMLCommand, ACommandWhoseDoThrowsLeavesThePageAsItWas) {
    TTextWindow window("remove these words");
    window.Select(7, 13);
    // The modified flag is cleared first, so the test can show the failed command never set it.
    window.context.SetModified(0);
    long thrown = -1;
    try {
        window.processor.PostCommand(new THTMLCommand(&window.context, new TDeleteAction(window.element, true)));
    } catch (long code) {
        thrown = code;
    }
    EXPECT_EQ(thrown, kThrownUnsupportedOrOutOfRange);
    EXPECT_EQ(window.processor.GetCommand(), nullptr);
    EXPECT_FALSE(window.processor.CanUndoMenu());
    EXPECT_EQ(window.context.IsModified(), 0);
    EXPECT_EQ(window.Text(), "remove these words");
    EXPECT_EQ(window.Selection().start, 7);
    EXPECT_EQ(window.Selection().end, 13);
}

TEST(HTMLCommand, RefusesActionsWithoutAManagerAndKeysWithoutTyping) {
    TSimpleCommandContext context;
    // This element is not under any manager; building a command over a typing action for it throws
    // kThrownMissingOrBadState.
    TEditTextElement loose(1);
    long thrown = -1;
    try {
        THTMLCommand command(&context, new TTypingCommandAction(&loose));
    } catch (long code) {
        thrown = code;
    }
    EXPECT_EQ(thrown, kThrownMissingOrBadState);
    TTextWindow window("text");
    THTMLCommand command(&window.context, new TDeleteAction(window.element, false));
    thrown = -1;
    try {
        // TypeKey on a command whose action is not a typing action throws
        // kThrownUnsupportedOrOutOfRange.
        command.TypeKey('a');
    } catch (long code) {
        thrown = code;
    }
    EXPECT_EQ(thrown, kThrownUnsupportedOrOutOfRange);
    command.CallCommit(0);
}
