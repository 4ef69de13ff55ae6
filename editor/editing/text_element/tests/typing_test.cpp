#include "editor/editing/text_element/typing_command_action.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "editor/editing/text_element/tests/text_element_test_support.h"
#include "editor/foundation/objects/thrown_codes.h"

TEST(Typing, ARunOfKeysUndoesAndRedoesAsOneStep) {
    TTextWindow window("Hello world");
    window.Select(5, 5);
    window.Type(",  there");
    EXPECT_EQ(window.Text(), "Hello,  there world");
    EXPECT_EQ(window.context.IsModified(), 1);
    EXPECT_EQ(window.Held()->GetSelectionAfter().start, 5);
    EXPECT_EQ(window.Held()->GetSelectionAfter().end, 13);
    window.processor.ToggleUndo();
    EXPECT_EQ(window.Text(), "Hello world");
    EXPECT_EQ(window.Selection().start, 5);
    EXPECT_EQ(window.Selection().end, 5);
    EXPECT_FALSE(window.processor.CanContinueTyping());
    window.processor.ToggleUndo();
    EXPECT_EQ(window.Text(), "Hello,  there world");
    EXPECT_EQ(window.Selection().start, 13);
    EXPECT_EQ(window.Selection().end, 13);
}

TEST(Typing, TypingOverASelectionRestoresItOnUndo) {
    TTextWindow window("axyb");
    window.Select(1, 3);
    window.Type("abc");
    EXPECT_EQ(window.Text(), "aabcb");
    window.processor.ToggleUndo();
    EXPECT_EQ(window.Text(), "axyb");
    window.processor.ToggleUndo();
    EXPECT_EQ(window.Text(), "aabcb");
}

TEST(Typing, BackspaceAndDeleteJoinTheRunAndUndoWithIt) {
    TTextWindow window("0123456789abcdef");
    window.Select(10, 10);
    window.Type("XY");
    window.Type(8);
    window.Type(8);
    window.Type(8);
    window.Type(8);
    EXPECT_EQ(window.Text(), "01234567abcdef");
    // The two characters backspaced before the typed stretch are saved in text order.
    ASSERT_NE(window.Held()->GetAction(), nullptr);
    auto* typing = static_cast<TTypingCommandAction*>(window.Held()->GetAction());
    char* saved = typing->GetSavedText()->CopyNarrowText(0, typing->GetSavedText()->GetLength() - 1, 0);
    EXPECT_STREQ(saved, "89");
    std::free(saved);
    EXPECT_EQ(window.Held()->GetSelectionBefore().start, 8);
    window.Type(127);
    EXPECT_EQ(window.Text(), "01234567bcdef");
    window.processor.ToggleUndo();
    EXPECT_EQ(window.Text(), "0123456789abcdef");
    window.processor.ToggleUndo();
    EXPECT_EQ(window.Text(), "01234567bcdef");
}

TEST(Typing, ABackspaceThatStartsARunSelectsBackwards) {
    TTextWindow window("0123456789abcdef");
    window.Select(10, 10);
    window.Type(8);
    EXPECT_EQ(window.Held()->GetSelectionBefore().start, 9);
    EXPECT_EQ(window.Held()->GetSelectionBefore().end, 10);
    EXPECT_EQ(window.Held()->GetSelectionAfter().start, 9);
    EXPECT_EQ(window.Held()->GetSelectionAfter().end, 9);
    // Backspace at the start and delete at the end change nothing.
    TTextWindow edges("ab");
    edges.Select(0, 0);
    edges.Type(8);
    edges.Select(2, 2);
    edges.Type(127);
    EXPECT_EQ(edges.Text(), "ab");
}

TEST(Typing, BackspaceOverASelectionRemovesOnlyTheSelection) {
    TTextWindow window("keep this text");
    window.Select(4, 9);
    window.Type(8);
    EXPECT_EQ(window.Text(), "keep text");
    window.processor.ToggleUndo();
    EXPECT_EQ(window.Text(), "keep this text");
}

TEST(Typing, ShiftJISPairsGoInAsOneCharacterAndUndoAsOneStep) {
    TCharsetSetter japanese(kShiftJISCharset);
    TTextWindow window("ab");
    window.Select(1, 1);
    // "\x82\xa0\x82\xa2" are two hiragana; each is a lead byte and a trail byte.
    window.Type("\x82\xa0\x82\xa2");
    EXPECT_EQ(window.element->GetLength(), 4);
    EXPECT_EQ(window.element->GetText()->GetChar(1), 0x82A0);
    EXPECT_EQ(window.element->GetText()->GetChar(2), 0x82A2);
    EXPECT_EQ(window.Text(), "a\x82\xa0\x82\xa2" "b");
    // A backspace takes the whole pair.
    window.Type(8);
    EXPECT_EQ(window.Text(), "a\x82\xa0" "b");
    window.processor.ToggleUndo();
    EXPECT_EQ(window.Text(), "ab");
    window.processor.ToggleUndo();
    EXPECT_EQ(window.Text(), "a\x82\xa0" "b");
}

// A lead byte whose trail byte never comes leaves no half character: not when the run ends,
// not when another lead byte or a plain key follows.
TEST(Typing, ALeadByteWithoutItsTrailByteLeavesNoHalfCharacter) {
    TCharsetSetter japanese(kShiftJISCharset);
    TTextWindow window("ab");
    window.Select(1, 1);
    window.Type(0x82);
    EXPECT_EQ(window.Text(), "ab");
    EXPECT_EQ(TTypingCommandAction::GetPendingLeadByte(), 0x82);
    // The window closes the run (focus lost): the lead byte is dropped.
    window.processor.CommitCommand();
    EXPECT_EQ(TTypingCommandAction::GetPendingLeadByte(), 0);
    window.Select(1, 1);
    window.Type("x");
    EXPECT_EQ(window.Text(), "axb");
    // A lead byte followed by a key that is no trail byte gives the key alone.
    window.Type("\x82" "5");
    EXPECT_EQ(window.Text(), "ax5b");
    for (long i = 0; i < window.element->GetLength(); ++i) {
        const unsigned short c = window.element->GetText()->GetChar(i);
        EXPECT_FALSE(c < 256 && IsLeadByte(static_cast<unsigned char>(c))) << i;
    }
}

// A lead byte typed in one window is not completed by a trail byte typed in another.
TEST(Typing, ATrailByteInAnotherRunDoesNotCompleteALeadByte) {
    TCharsetSetter japanese(kShiftJISCharset);
    TTextWindow first("ab");
    TTextWindow second("cd");
    first.Select(1, 1);
    first.Type(0x82);
    second.Select(1, 1);
    second.Type(0xA0);
    for (long i = 0; i < second.element->GetLength(); ++i)
        EXPECT_LT(second.element->GetText()->GetChar(i), 256) << i;
    EXPECT_EQ(first.Text(), "ab");
}

// A double-byte character typed where the style's font is of a single-byte script takes the
// current script's font.
TEST(Typing, ADoubleBytePairTypedInARomanFontTakesTheScriptsFont) {
    std::unique_ptr<TTextWindow> window;
    {
        TCharsetSetter latin(kLatinCharset);
        window = std::make_unique<TTextWindow>("ab");
    }
    TCharsetSetter japanese(kShiftJISCharset);
    window->element->SetCharset(kShiftJISCharset);
    auto* text = static_cast<TStyledText*>(window->element->GetText());
    ASSERT_FALSE(IsDoubleByteScript(text->GetCharStyle(0)->GetFont()->GetScript()));
    window->Select(1, 1);
    window->Type("\x82\xa0");
    ASSERT_EQ(text->GetChar(1), 0x82A0);
    EXPECT_TRUE(IsDoubleByteScript(text->GetCharStyle(1)->GetFont()->GetScript()));
    EXPECT_FALSE(IsDoubleByteScript(text->GetCharStyle(0)->GetFont()->GetScript()));
    EXPECT_EQ(TypingNoticeFlag(), 0);
    window->processor.ToggleUndo();
    EXPECT_EQ(window->Text(), "ab");
}

TEST(Typing, TheActionAcceptsCharactersAndEditingKeysOnly) {
    TTextWindow window("x");
    TTypingCommandAction action(window.element);
    for (int key = 0; key < 256; ++key) {
        const char c = char(key);
        const bool accepted = key == 8 || key == 9 || key == 10 || key == 13 || key >= 32;
        EXPECT_EQ(action.AcceptsKey(c) != 0, accepted) << key;
    }
    EXPECT_TRUE(action.IsBackspace(8));
    EXPECT_FALSE(action.IsBackspace(127));
}

// An undo record made before the text changed is held to the text's length, never read past.
TEST(Typing, AnUndoRecordIsHeldToTheTextAsItIsNow) {
    TTextWindow window("0123456789");
    window.Select(8, 8);
    window.Type("abc");
    EXPECT_EQ(window.Text(), "01234567abc89");
    // The text shrinks under the held command (as an edit elsewhere would).
    TRangeSpecifier all(0, window.element->GetLength());
    window.element->DeleteRange(all);
    EXPECT_EQ(window.element->GetLength(), 0);
    window.processor.ToggleUndo();
    EXPECT_EQ(window.Text(), "");
    window.processor.ToggleUndo();
    EXPECT_GE(window.element->GetLength(), 0);
}

// Two spaces in a row in a body paragraph leave one; a plain text keeps both.
TEST(Typing, ABodyTakesOneSpaceAfterAnother) {
    class TBodyText : public TEditTextElement {
    public:
        using TEditTextElement::TEditTextElement;
        TElementKind GetKind() const override { return ElementKind("body"); }
        int IsKind(TElementKind kind) const override {
            return kind == ElementKind("body") || TEditTextElement::IsKind(kind);
        }
    };
    TBodyText body(BaseFontText("ab"), 1);
    TTypingCommandAction spaces(&body);
    TRangeSpecifier caret(1, 1);
    spaces.Do(caret);
    spaces.TypeKey(' ', caret);
    spaces.TypeKey(' ', caret);
    spaces.TypeKey(9, caret);
    EXPECT_EQ(body.GetLength(), 3);
    TTextWindow plain("ab");
    plain.Select(1, 1);
    plain.Type("  ");
    EXPECT_EQ(plain.Text(), "a  b");
}
