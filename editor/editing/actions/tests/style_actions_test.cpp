/*
 * Tests the style and format commands end to end in a TPageWindow. An action is built either by
 * the text element's DoCommand or by DoFlowStyleCommand, then posted through the command
 * processor. The written HTML is compared before, after and across undo toggles. Further tests
 * cover taking a colour off, the code-to-kind and code-to-alignment tables, whole-bundle page
 * colour trades, a charset change that cannot be undone, and where embedded elements stand on
 * their lines.
 */
#include "editor/editing/actions/style_actions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "editor/editing/actions/attribute_actions.h"
#include "editor/editing/actions/flow_style_commands.h"
#include "editor/editing/actions/tests/page_window.h"
#include "editor/editing/commands/command_context.h"
#include "editor/editing/commands/command_processor.h"
#include "editor/editing/commands/html_command.h"
#include "editor/editing/layout/element_placement.h"
#include "editor/editing/text_element/edit_text_element.h"
#include "editor/foundation/drawing/color_table.h"
#include "editor/foundation/text/memory_buffer.h"
#include "editor/foundation/text/stream.h"
#include "editor/model/contexts/tests/page_reading.h"
#include "editor/model/html/attribute_names.h"
#include "editor/model/managers/tests/page_test_support.h"
#include "editor/model/managers/text_manager.h"

namespace {

// The group goes in the high 16 bits, the item in the low ones: Code(1001, 1) is 1001 * 65536 + 1
// = 65601537.
constexpr long Code(long group, long item) { return (group << 16) | item; }

// The cases' selections count characters in this text: 4..7 is "two", 15..16 lies in "four five
// six" and 30..31 in "seven".
const char kPage[] = "<HTML><BODY><P>one two three</P><P>four five six</P><P>seven</P></BODY></HTML>";

// One case: the command code and which path builds its action, the selection, and a piece of
// markup that must be absent before and present after.
struct TStyleCase {
    const char* name;
    long code;
    bool flow;             // answered by the page body's table, not the text element's
    int32_t start, end;    // the selection
    const char* markup;    // what the written page holds afterwards
};

class StyleCommandsOnASelection : public ::testing::TestWithParam<TStyleCase> {};

TEST_P(StyleCommandsOnASelection, WriteTheMarkupAndUndoToTheSameBytes) {
    const TStyleCase& c = GetParam();
    TPageWindow window(kPage);
    const std::string before = window.Html();
    // The markup must be missing at first, or finding it afterwards would prove nothing.
    ASSERT_EQ(before.find(c.markup), std::string::npos) << before;
    TCommandAction* action = nullptr;
    intptr_t argument = 0;
    // Only the colour case takes an argument, the table entry for red passed as an integer; every
    // other case passes 0.
    if (c.code == Code(1001, 13))
        argument = reinterpret_cast<intptr_t>(TColorTable::FindOrAddColor(TRGBColor(255, 0, 0)));
    const TRangeSpecifier range(c.start, c.end);
    // The action is built for the range first; Run then sets the same range as the manager's
    // selection and posts it.
    action = c.flow ? DoFlowStyleCommand(window.element, c.code, range, argument)
                    : window.element->DoCommand(c.code, range, argument);
    window.Run(action, c.start, c.end);
    const std::string after = window.Html();
    EXPECT_NE(after.find(c.markup), std::string::npos) << after;
    // Three toggles, undo, redo, undo, each checked against exact bytes, so an edit that leaves a
    // stray tag or attribute behind fails here.
    window.processor.ToggleUndo();
    EXPECT_EQ(window.Html(), before);
    window.processor.ToggleUndo();
    EXPECT_EQ(window.Html(), after);
    window.processor.ToggleUndo();
    EXPECT_EQ(window.Html(), before);
}

// Right selects 0..20, from the first paragraph into the second, and checks that the second
// paragraph is aligned too.
INSTANTIATE_TEST_SUITE_P(
    Commands, StyleCommandsOnASelection,
    ::testing::Values(TStyleCase{"Bold", Code(1001, 1), false, 4, 7, "<B>two</B>"},
                      TStyleCase{"Italic", Code(1001, 2), false, 4, 7, "<I>two</I>"},
                      TStyleCase{"Colour", Code(1001, 13), false, 4, 7, "<FONT COLOR=\"#ff0000\">two</FONT>"},
                      TStyleCase{"Heading1", Code(1010, 12), false, 15, 16, "<H1>"},
                      TStyleCase{"Heading6", Code(1010, 7), false, 0, 2, "<H6>"},
                      TStyleCase{"Preformatted", Code(1010, 5), false, 30, 31, "<PRE>seven</PRE>"},
                      TStyleCase{"BulletList", Code(1010, 13), false, 15, 16, "<LI>four five six"},
                      TStyleCase{"Indent", Code(1010, 1), false, 15, 16, "<BLOCKQUOTE>"},
                      TStyleCase{"Centre", Code(1003, 2), true, 15, 16, "<P ALIGN=CENTER>four"},
                      TStyleCase{"Right", Code(1003, 3), true, 0, 20, "<P ALIGN=RIGHT>four"}),
    [](const ::testing::TestParamInfo<TStyleCase>& info) { return std::string(info.param.name); });

// A colour command without a colour takes the colour off.
TEST(TextColorAction, WithoutAColourRemovesIt) {
    // "green" holds characters 2..6, and the range 0..9 given below covers the whole paragraph
    // text.
    TPageWindow window("<HTML><BODY><P>a <FONT COLOR=\"#00FF00\">green</FONT> b</P></BODY></HTML>");
    const std::string before = window.Html();
    ASSERT_NE(before.find("COLOR"), std::string::npos) << before;
    window.Run(window.element->DoCommand(Code(1001, 13), TRangeSpecifier(0, 9), 0), 0, 9);
    EXPECT_EQ(window.Html().find("COLOR"), std::string::npos) << window.Html();
    window.processor.ToggleUndo();
    EXPECT_EQ(window.Html(), before);
}

// KindOf maps a format code to a kind number and gives -1 for 1010/19. For 1010/18 it also sets
// its second argument, here to 6. AlignmentOf maps items 1 to 3 of group 1003 to left, centre and
// right.
TEST(FormatCommandAction, KindsFollowTheCodes) {
    int32_t list = 0;
    EXPECT_EQ(TFormatCommandAction::KindOf(Code(1010, 4), list), 0);
    EXPECT_EQ(TFormatCommandAction::KindOf(Code(1010, 12), list), 3);
    EXPECT_EQ(TFormatCommandAction::KindOf(Code(1010, 7), list), 8);
    EXPECT_EQ(TFormatCommandAction::KindOf(Code(1010, 18), list), kListItemKind);
    EXPECT_EQ(list, 6);
    EXPECT_EQ(TFormatCommandAction::KindOf(Code(1010, 19), list), -1);
    EXPECT_EQ(TAlignmentStyleAction::AlignmentOf(Code(1003, 1)), kLeftAlign);
    EXPECT_EQ(TAlignmentStyleAction::AlignmentOf(Code(1003, 2)), kCentreAlign);
    EXPECT_EQ(TAlignmentStyleAction::AlignmentOf(Code(1003, 3)), kRightAlign);
}

}  // namespace

namespace {

// The BODY tag as the page writer writes it from a bundle.
std::string BodyTag(const TAttributeBundle* bundle) {
    // The writer is closed by its scope before the memory buffer is rewound and read back.
    TOutputStream stream(new TMemoryBuffer(256));
    {
        THTMLWriter writer(&stream);
        writer.Write("<BODY", -1, 0);
        writer.WriteAttributes(bundle, nullptr);
        writer.Write(">", -1, 0);
    }
    auto* memory = static_cast<TMemoryBuffer*>(stream.buffer);
    memory->Rewind();
    return std::string(memory->GetData(), size_t(memory->GetLength()));
}

TEST(PageColours, TradeTheWholeBodyBundleAndUndoBringsEveryAttributeBack) {
    TPageWindow window(kPage);
    TReadPage oldColours("<HTML><BODY TEXT=\"#000000\" LINK=\"#0000FF\" BGCOLOR=\"#FFFFFF\"><P>x</P></BODY></HTML>");
    // The element takes the body attributes of another page, so the starting bundle holds TEXT,
    // LINK and BGCOLOR.
    window.element->SetAttributes(oldColours.file.TakeBodyAttributes());
    const std::string before = BodyTag(window.element->GetAttributes());
    ASSERT_NE(before.find("LINK"), std::string::npos) << before;
    // Each page-colour code trades the whole bundle, so a colour left out goes and comes back.
    for (long code : {Code(1005, 8), Code(1005, 11), Code(1005, 14), Code(1005, 17), Code(1005, 20)}) {
        // A fresh page each pass, as each bundle is taken and handed over. This one has no LINK,
        // so after Do the LINK attribute must be gone.
        TReadPage newColours("<HTML><BODY TEXT=\"#FF0000\" BGCOLOR=\"#00FF00\"><P>x</P></BODY></HTML>");
        // The bundle pointer rides in the argument, with an empty range at 0.
        window.Run(DoFlowStyleCommand(window.element, code, TRangeSpecifier(0, 0),
                                      reinterpret_cast<intptr_t>(newColours.file.TakeBodyAttributes())),
                   0, 0);
        const std::string after = BodyTag(window.element->GetAttributes());
        EXPECT_NE(after.find("#FF0000"), std::string::npos) << after;
        EXPECT_EQ(after.find("LINK"), std::string::npos) << after;
        window.processor.ToggleUndo();
        EXPECT_EQ(BodyTag(window.element->GetAttributes()), before);
        window.processor.ToggleUndo();
        EXPECT_EQ(BodyTag(window.element->GetAttributes()), after);
        // Left undone and committed, so the next code starts again from the original bundle.
        window.processor.ToggleUndo();
        window.processor.CommitCommand();
        EXPECT_EQ(BodyTag(window.element->GetAttributes()), before);
    }
}

TEST(PageColours, ANullBundleIsRefused) {
    TPageWindow window(kPage);
    // With argument 0 there is no bundle, and DoFlowStyleCommand throws a long before any action
    // exists.
    EXPECT_THROW(DoFlowStyleCommand(window.element, Code(1005, 8), TRangeSpecifier(0, 0), 0), long);
}

TEST(ChangeCharset, MovesTheTextToTheCurrentCharsetAndCannotBeUndone) {
    TPageWindow window(kPage);
    const std::string before = window.Html();
    // Run once from Latin and once from Shift JIS, so both the same-script and the other-script
    // case are met.
    for (int32_t fromCharset : {kLatinCharset, kShiftJISCharset}) {
        window.element->SetCharset(fromCharset);
        // The action is run directly rather than posted, and CanUndo reports 0.
        std::unique_ptr<TCommandAction> action(window.element->DoCommand(0x03FF7011, TRangeSpecifier(4, 7), 0));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->CanUndo(), 0);
        TRangeSpecifier range(4, 7);
        action->Do(range);
        EXPECT_EQ(window.element->GetCharset(), GetCurrentCharset());
        // The caret goes to 0 unless the text was in the current script already.
        const bool same = fromCharset == kLatinCharset;
        EXPECT_EQ(range.start, same ? 4 : 0);
        EXPECT_EQ(range.end, same ? 7 : 0);
        // A Latin text keeps its characters.
        EXPECT_EQ(window.Html(), before);
    }
}

}  // namespace

namespace {

// A page body with a picture, a rule and a table stand-in laid out by the text element: each
// element stands where its line puts it, and a style command over all of them undoes to the
// same bytes.
TEST(EmbeddedElementsInABody, StandInTheirLinesAndStylesUndoToTheSameBytes) {
    TPageWindow window(
        "<HTML><BODY><P>one <IMG SRC=\"a.gif\" WIDTH=40 HEIGHT=30> two</P><HR>"
        "<P>three <SPAN>x</SPAN> four</P></BODY></HTML>");
    auto* text = static_cast<TStructureText*>(window.element->GetText());
    TEditTextView& view = window.element->GetView();
    // Counts the embedded marks that carry an element; the picture and the rule at least, hence
    // the check for 2 below.
    int placed = 0;
    // The last offset of the text is not examined.
    for (long offset = 0; offset < text->GetLength() - 1; ++offset) {
        TElementMark* mark = text->IsEmbeddingAt(offset) ? text->GetMarkAt(offset) : nullptr;
        if (!mark || !mark->GetElement())
            continue;
        long line = 0;
        // The point where the offset's line puts it; line receives that line's index for the
        // metrics below.
        const TPoint baseline = view.OffsetToPoint(offset, line, 1);
        TRect bounds;
        mark->GetElement()->GetBounds(bounds);
        EXPECT_EQ(bounds.left, baseline.x) << offset;
        // The top sits above the baseline by the ascent ElementAscent works out from the element
        // and this line's ascent.
        EXPECT_EQ(bounds.top, baseline.y - ElementAscent(*mark->GetElement(), view.LineMetrics(line).ascent)) << offset;
        EXPECT_GE(view.LineMetrics(line).height, bounds.GetHeight()) << offset;
        ++placed;
    }
    EXPECT_GE(placed, 2);
    const std::string before = window.Html();
    const int32_t length = window.element->GetLength();
    // Bold over the whole text, embedded elements included.
    window.Run(window.element->DoCommand(Code(1001, 1), TRangeSpecifier(0, length), 0), 0, length);
    EXPECT_NE(window.Html(), before);
    window.processor.ToggleUndo();
    EXPECT_EQ(window.Html(), before);
    window.processor.CommitCommand();
    // Called once the command is committed and no longer held.
    DeleteElements(text);
}

}  // namespace
