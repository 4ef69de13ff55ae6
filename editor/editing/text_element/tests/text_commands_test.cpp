/*
 * Checks the text element's command table. GetCommandStatus is tested for style, colour, size,
 * link, paragraph-format and charset codes over chosen ranges, and DoCommand for the action it
 * builds for a code. Expected marks are 18 for checked, 0 for unchecked and -1 where the status
 * leaves the mark as constructed; an enabled of 0 for codes the table does not handle is the
 * constructed value. The helpers set style bits and paragraph kinds directly on the text before a
 * status is read.
 */
#include <gtest/gtest.h>

#include "editor/editing/commands/command_codes.h"
#include "editor/editing/text_element/tests/text_element_test_support.h"
#include "editor/model/elements/style_action.h"
#include "editor/model/text/para_style.h"

namespace {

// Returns a fresh status each time, so any field the element does not write keeps its constructed
// value.
TCommandStatus StatusOf(TEditTextElement& element, long code, int32_t start, int32_t end) {
    TCommandStatus status;
    element.GetCommandStatus(code, TRangeSpecifier(start, end), status);
    return status;
}

// Sets the bits in kSetMode over [start, end) through the text's character-style change.
void SetBits(TText* text, int32_t bits, long start, long end) {
    TFontSpec spec;
    spec.fBits = bits;
    spec.fMode = kSetMode;
    text->ApplyCharStyleChange(kStyleBitsChange, start, end, spec, nullptr);
}

// Sets the paragraph kind of the paragraphs over [start, end).
void SetFormat(TText* text, int32_t kind, long start, long end) {
    TParaStyleValues values;
    values.fKind = kind;
    text->ApplyParaStyleChange(kParaKindValue, start, end, values, nullptr);
}

}  // namespace

TEST(TextCommands, StyleCommandsAreCheckedWhereTheirBitHoldsThroughout) {
    TTextWindow window("plain bold text\nsecond paragraph");
    TText* text = window.element->GetText();
    // Bit 0x0001 goes on "bold" (6..10) and bit 0x4000 on "text" (11..15).
    SetBits(text, 0x0001, 6, 10);
    SetBits(text, 0x4000, 11, 15);
    struct Case {
        long code;
        int32_t start, end;
        int32_t enabled, mark;
    };
    // Traces: 1001/1 over 6..10 is checked because bit 0x0001 covers it, but over 4..10 it is not,
    // since 4..6 lacks the bit. 1001/0 is checked over 11..15 despite bit 0x4000, and 1005/3 is
    // enabled over 9..12; both tests go by kLinkStyle. 1010/4 over 0..20 runs past the first
    // paragraph, so the mark stays -1. Items 20 and 29 of 1001, and 1009/1, are not handled by the
    // status, so enabled stays 0.
    const Case cases[] = {
        {CommandCode(1001, 1), 6, 10, 1, 18},   {CommandCode(1001, 1), 4, 10, 1, 0},
        {CommandCode(1001, 2), 6, 10, 1, 0},    {CommandCode(1001, 0), 0, 5, 1, 18},
        {CommandCode(1001, 0), 0, 8, 1, 0},     {CommandCode(1001, 0), 11, 15, 1, 18},
        {CommandCode(1001, 13), 0, 3, 1, -1},   {CommandCode(1001, 14), 0, 3, 1, -1},
        {CommandCode(1001, 16), 0, 3, 1, -1},   {CommandCode(1001, 20), 0, 3, 0, -1},
        {CommandCode(1001, 29), 0, 3, 0, -1},   {CommandCode(1004, 18), 0, 0, 1, -1},
        {CommandCode(1004, 19), 0, 0, 1, -1},   {CommandCode(1005, 1), 0, 0, 0, -1},
        {CommandCode(1005, 3), 0, 5, 0, -1},    {CommandCode(1005, 3), 9, 12, 1, -1},
        {CommandCode(1005, 33), 0, 5, 1, -1},   {CommandCode(1010, 1), 0, 5, 1, -1},
        {CommandCode(1010, 2), 0, 5, 1, -1},    {CommandCode(1010, 4), 0, 5, 1, 18},
        {CommandCode(1010, 5), 0, 5, 1, 0},     {CommandCode(1010, 4), 0, 20, 1, -1},
        {CommandCode(1009, 1), 0, 5, 0, -1},    {CommandCode(1010, 19), 0, 5, 0, -1},
    };
    for (const Case& c : cases) {
        const TCommandStatus status = StatusOf(*window.element, c.code, c.start, c.end);
        // The failure message splits the code into its group (high 16 bits) and item (low 16
        // bits).
        EXPECT_EQ(status.enabled, c.enabled) << (c.code >> 16) << "/" << (c.code & 0xFFFF) << " " << c.start;
        EXPECT_EQ(status.mark, c.mark) << (c.code >> 16) << "/" << (c.code & 0xFFFF) << " " << c.start;
    }
}

TEST(TextCommands, ParagraphFormatsAndCharsetsAreMarked) {
    TTextWindow window("heading six\nbody");
    // Kind 8 maps through kFormatItem to item 7, so 1010/7 is checked in the first paragraph.
    // Offset 13 lies in the untouched second paragraph, where item 4 is checked.
    SetFormat(window.element->GetText(), 8, 0, 12);
    EXPECT_EQ(StatusOf(*window.element, CommandCode(1010, 7), 2, 4).mark, 18);
    EXPECT_EQ(StatusOf(*window.element, CommandCode(1010, 4), 2, 4).mark, 0);
    EXPECT_EQ(StatusOf(*window.element, CommandCode(1010, 4), 13, 14).mark, 18);
    // The element's own charset is current while it answers.
    window.element->SetCharset(kJISCharset);
    // 0x03FF7012 is group 1023, item 0x7012. The item checked is the one whose kCharsetOfItem
    // entry equals the charset the element makes current while it answers.
    EXPECT_EQ(StatusOf(*window.element, 0x03FF7012, 0, 0).mark, 18);
    EXPECT_EQ(StatusOf(*window.element, 0x03FF7013, 0, 0).mark, 0);
    EXPECT_EQ(StatusOf(*window.element, 0x03FF7013, 0, 0).enabled, 1);
    window.element->SetCharset(kLatinCharset);
    EXPECT_EQ(StatusOf(*window.element, 0x03FF7011, 0, 0).mark, 18);
    EXPECT_EQ(StatusOf(*window.element, 0x03FF7012, 0, 0).mark, 0);
}

TEST(TextCommands, ActionsAreBuiltForTheirCodes) {
    TTextWindow window("some text here");
    // CommandCode(1005, 1) is not a style code, so it reaches the kTypingCommand branch of
    // DoCommand.
    std::unique_ptr<TCommandAction> typing(window.element->DoCommand(CommandCode(1005, 1), TRangeSpecifier(0, 0), 0));
    ASSERT_NE(dynamic_cast<TTypingCommandAction*>(typing.get()), nullptr);
    // Item 20 falls in 17..29, so the action is a size change filed under 1001/16 with the
    // argument 20 - 23 = -3.
    std::unique_ptr<TCommandAction> size(window.element->DoCommand(CommandCode(1001, 20), TRangeSpecifier(0, 4), 0));
    ASSERT_NE(dynamic_cast<TStyleAction*>(size.get()), nullptr);
    EXPECT_EQ(size->GetCommand(), CommandCode(1001, 16));
    EXPECT_EQ(static_cast<TStyleAction*>(size.get())->GetMode(), TStyleAction::kChangeSize);
    // 1009/1 matches no entry and goes to TTextElement::DoCommand, which gives no action for it.
    std::unique_ptr<TCommandAction> none(window.element->DoCommand(CommandCode(1009, 1), TRangeSpecifier(0, 4), 0));
    EXPECT_EQ(none, nullptr);
    // A bold command on a range is posted and undone like any other.
    window.Select(0, 4);
    // On a range that is not a caret, DoCommand returns the style action unapplied, so it can be
    // posted and undone.
    window.processor.PostCommand(new THTMLCommand(
        &window.context, window.element->DoCommand(CommandCode(1001, 1), TRangeSpecifier(0, 4), 0)));
    EXPECT_EQ(StatusOf(*window.element, CommandCode(1001, 1), 0, 4).mark, 18);
    window.processor.ToggleUndo();
    EXPECT_EQ(StatusOf(*window.element, CommandCode(1001, 1), 0, 4).mark, 0);
}

// On a caret a style command sets the style of the next typed text at once, without undo.
TEST(TextCommands, AStyleCommandOnACaretStylesTheNextTypedText) {
    TTextWindow window("ab");
    window.Select(1, 1);
    // On a caret the style is applied inside DoCommand, and the returned null action carries
    // command 0.
    std::unique_ptr<TCommandAction> action(window.element->DoCommand(CommandCode(1001, 1), TRangeSpecifier(1, 1), 0));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->GetCommand(), 0);
    EXPECT_EQ(StatusOf(*window.element, CommandCode(1001, 1), 1, 1).mark, 18);
    window.Type("X");
    EXPECT_EQ(window.Text(), "aXb");
    // The typed "X" at 1..2 carries the bit, while "a" at 0..1 still does not.
    EXPECT_EQ(StatusOf(*window.element, CommandCode(1001, 1), 1, 2).mark, 18);
    EXPECT_EQ(StatusOf(*window.element, CommandCode(1001, 1), 0, 1).mark, 0);
}
