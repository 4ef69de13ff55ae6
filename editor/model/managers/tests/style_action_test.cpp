/*
 * Tests style and face actions on a text flow "ab#cd" whose "#" embeds a manager with a text "in"
 * of its own. Each test builds a fresh flow, runs an action over a range, and reads the character
 * style at offsets of both texts: the style bits, the HTML size, the FACE attribute or the font
 * family. A range that fully covers the "#" reaches the inner text, and one that stops short of it
 * doesn't. Undo, and for bold also redo, must put both texts back as they were.
 */
#include "editor/model/elements/style_action.h"

#include <gtest/gtest.h>

#include <memory>

#include "editor/foundation/drawing/color_table.h"
#include "editor/model/fonts/font.h"
#include "editor/model/fonts/font_face_action.h"
#include "editor/model/fonts/font_manager.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"
#include "editor/model/managers/body_element.h"
#include "editor/model/managers/manager_element.h"
#include "editor/model/managers/text_flow_element.h"
#include "editor/model/managers/tests/page_test_support.h"
#include "editor/model/text/structure_text.h"

namespace {

constexpr long kBoldCommand = StyleCommand(1001, 1);
constexpr long kPlainCommand = StyleCommand(1001, 0);
constexpr long kUnlinkCommand = StyleCommand(1005, 3);

// Reads the style bits of the character style at the offset; callers mask out the bit they check.
int32_t BitsAt(const TText* text, long offset) {
    TStyleRefPair pair;
    text->GetCharStyleAt(offset, pair);
    return static_cast<TCharStyle*>(pair.GetStyleObject())->GetValues().fBits;
}

// Converts the point size of the run's font to an HTML size; every unstyled run in these tests
// reads as 3.
int SizeAt(const TText* text, long offset) {
    TStyleRefPair pair;
    text->GetCharStyleAt(offset, pair);
    return PointsToHTMLSize(static_cast<TCharStyle*>(pair.GetStyleObject())->GetFont()->GetPointSize());
}

// Gives "" when the run has no bundle, the bundle has no FACE, or FACE has no text.
std::string FaceAt(const TText* text, long offset) {
    TStyleRefPair pair;
    text->GetCharStyleAt(offset, pair);
    TAttribute* face = pair.GetBundle() ? pair.GetBundle()->GetAttribute(kAttrFACE) : nullptr;
    const char* name = face ? face->GetText() : nullptr;
    return name ? name : "";
}

// A flow "ab#cd" whose "#" is a manager of a body over "in": an embedded text field or cell.
struct TFlowWithField {
    // The field's mark at position 2 puts it on the "#", so ranges that cover 2..3 reach the inner
    // text.
    TFlowWithField() {
        EnsureGuiApplication();
        auto* text = new TStructureText(3, "ab#cd", -1);
        inner = new TStructureText(3, "in", -1);
        field = new TManagerElement(new TBodyElement(inner), 0);
        auto* mark = new TElementMark(field);
        mark->fPosition = 2;
        text->GetMarkList()->Add(mark);
        outer = text;
        flow = std::make_unique<TTextFlowElement>(text);
    }
    std::unique_ptr<TTextFlowElement> flow;
    TStructureText* outer;
    TStructureText* inner;
    TManagerElement* field;
};

}  // namespace

// A style command over a range that holds an embedded element reaches the element's text, and
// its undo puts both texts back.
TEST(StyleAction, ReachesTheTextsOfEmbeddedElementsAndUndoesThem) {
    // The range 1..4 covers "b", "#" and "c", and the field at offset 2 lies fully inside it.
    TFlowWithField page;
    TStyleAction bold(page.flow.get(), kBoldCommand, kBoldStyle, TStyleAction::kToggleBits, 0,
                      TRangeSpecifier(1, 4));
    bold.Do();
    for (long i = 0; i < 5; i++)
        EXPECT_EQ(BitsAt(page.outer, i) & kBoldStyle, i >= 1 && i < 4 ? kBoldStyle : 0) << i;
    EXPECT_EQ(BitsAt(page.inner, 0) & kBoldStyle, kBoldStyle);
    EXPECT_EQ(BitsAt(page.inner, 1) & kBoldStyle, kBoldStyle);

    bold.Undo();
    for (long i = 0; i < 5; i++)
        EXPECT_EQ(BitsAt(page.outer, i) & kBoldStyle, 0) << i;
    EXPECT_EQ(BitsAt(page.inner, 0) & kBoldStyle, 0);

    // A redo after the undo applies bold again to both texts, and a second undo clears it again.
    bold.Redo();
    EXPECT_EQ(BitsAt(page.outer, 1) & kBoldStyle, kBoldStyle);
    EXPECT_EQ(BitsAt(page.inner, 1) & kBoldStyle, kBoldStyle);
    bold.Undo();
    EXPECT_EQ(BitsAt(page.inner, 1) & kBoldStyle, 0);
}

// An element only partly inside the range takes nothing.
TEST(StyleAction, AnElementOutsideTheRangeKeepsItsStyle) {
    TFlowWithField page;
    // The range 0..2 ends just before the "#", so the field is not reached: "b" turns bold but the
    // inner text doesn't.
    TStyleAction bold(page.flow.get(), kBoldCommand, kBoldStyle, TStyleAction::kToggleBits, 0,
                      TRangeSpecifier(0, 2));
    bold.Do();
    EXPECT_EQ(BitsAt(page.outer, 1) & kBoldStyle, kBoldStyle);
    EXPECT_EQ(BitsAt(page.inner, 0) & kBoldStyle, 0);
}

// A toggle looks at the range's start: bold there clears bold over the whole range.
TEST(StyleAction, AToggleFollowsTheStyleAtTheRangeStart) {
    TFlowWithField page;
    TStyleAction first(page.flow.get(), kBoldCommand, kBoldStyle, TStyleAction::kToggleBits, 0,
                       TRangeSpecifier(0, 1));
    // The first action leaves offset 0 bold, so the second toggle over 0..5 sees bold at its start
    // and clears it everywhere, including offsets 1..4, which were never bold.
    first.Do();
    TStyleAction second(page.flow.get(), kBoldCommand, kBoldStyle, TStyleAction::kToggleBits, 0,
                        TRangeSpecifier(0, 5));
    second.Do();
    for (long i = 0; i < 5; i++)
        EXPECT_EQ(BitsAt(page.outer, i) & kBoldStyle, 0) << i;
}

// Sizes step by one or take the size given from the paragraph's base.
TEST(StyleAction, SizeCommandsStepOrSetTheSize) {
    const struct {
        long command;
        int32_t value;
        int size;
    } cases[] = {{kSizeBiggerCommand, 0, 4}, {kSizeSmallerCommand, 0, 2}, {kSizeSetCommand, 2, 5}};
    for (const auto& c : cases) {
        // Each case gets a fresh flow, so each starts from size 3 and its undo is checked against
        // 3.
        TFlowWithField page;
        TStyleAction size(page.flow.get(), c.command, 0, TStyleAction::kChangeSize, c.value,
                          TRangeSpecifier(0, 5));
        size.Do();
        EXPECT_EQ(SizeAt(page.outer, 0), c.size) << c.command;
        EXPECT_EQ(SizeAt(page.inner, 0), c.size) << c.command;
        size.Undo();
        EXPECT_EQ(SizeAt(page.outer, 0), 3) << c.command;
        EXPECT_EQ(SizeAt(page.inner, 0), 3) << c.command;
    }
}

// Plain text clears every style bit but the link's.
TEST(StyleAction, PlainTextKeepsTheLink) {
    TFlowWithField page;
    // kSetBits turns both bold and the link bit on over 0..2.
    TStyleAction link(page.flow.get(), kBoldCommand, kBoldStyle | kLinkStyle, TStyleAction::kSetBits, 0,
                      TRangeSpecifier(0, 2));
    link.Do();
    ASSERT_EQ(BitsAt(page.outer, 0) & (kBoldStyle | kLinkStyle), kBoldStyle | kLinkStyle);
    TStyleAction plain(page.flow.get(), kPlainCommand, 0, TStyleAction::kToggleBits, 0,
                       TRangeSpecifier(0, 2));
    plain.Do();
    // The plain toggle leaves the bits at exactly kLinkStyle: bold goes and the link stays.
    EXPECT_EQ(BitsAt(page.outer, 0), kLinkStyle);
}

// Clearing the link bit takes HREF, TARGET and the colour with it; undo brings all back.
TEST(StyleAction, ClearingTheLinkTakesItsAttributesAndColour) {
    TFlowWithField page;
    // The bundle carries HREF as a URL handle, so the runs it is set on have a link that GetLinkAt
    // can find.
    auto* bundle = new TAttributeBundle;
    bundle->SetAttribute(kAttrHREF, kURLKind,
                         reinterpret_cast<intptr_t>(new TURLHandle("http://x/", nullptr)));
    TStyleAction link(page.flow.get(), kBoldCommand, kLinkStyle, TStyleAction::kSetBits, 0,
                      TRangeSpecifier(0, 2));
    link.SetBundle(bundle, kSetChange);
    link.Do();
    TURLHandle url;
    page.outer->GetLinkAt(url, 0);
    ASSERT_TRUE(url.IsValid());

    TStyleAction unlink(page.flow.get(), kUnlinkCommand, kLinkStyle, TStyleAction::kClearBits, 0,
                        TRangeSpecifier(0, 2));
    // Clearing the link bit also removes the link, and the run's colour becomes that of offset 4,
    // which never had a link.
    unlink.Do();
    TURLHandle none;
    page.outer->GetLinkAt(none, 0);
    EXPECT_FALSE(none.IsValid());
    EXPECT_EQ(BitsAt(page.outer, 0) & kLinkStyle, 0);
    TStyleRefPair pair, plain;
    page.outer->GetCharStyleAt(0, pair);
    page.outer->GetCharStyleAt(4, plain);
    EXPECT_EQ(static_cast<TCharStyle*>(pair.GetStyleObject())->GetValues().fColor,
              static_cast<TCharStyle*>(plain.GetStyleObject())->GetValues().fColor);

    // Undo brings back both the link and its style bit.
    unlink.Undo();
    TURLHandle back;
    page.outer->GetLinkAt(back, 0);
    EXPECT_TRUE(back.IsValid());
    EXPECT_EQ(BitsAt(page.outer, 0) & kLinkStyle, kLinkStyle);
}

// A face action merges FACE into the runs and gives them the family of the name, embedded
// texts included; undo takes both back.
TEST(FontFaceAction, SetsTheFaceAndFamilyOverTheRangeAndItsElements) {
    TFlowWithField page;
    // The face name is given as a zero-terminated array of 16-bit characters.
    const unsigned short courier[] = {'C', 'o', 'u', 'r', 'i', 'e', 'r', ' ', 'N', 'e', 'w', 0};
    int16_t family = GetFontManager()->FindFamily(courier, 1)->GetID();
    TStyleRefPair pair;
    page.outer->GetCharStyleAt(0, pair);
    int16_t oldFamily = static_cast<TCharStyle*>(pair.GetStyleObject())->GetFont()->GetFamilyID();
    // The family must differ from the text's starting one, or setting it would prove nothing.
    ASSERT_NE(oldFamily, family);

    // The flow builds the action itself from the command, and is passed the name's address as its
    // value; the cast checks that the result is a face action.
    std::unique_ptr<TCommandAction> made(
        page.flow->DoCommand(kFontFaceCommand, TRangeSpecifier(0, 5), reinterpret_cast<intptr_t>(courier)));
    auto* action = dynamic_cast<TFontFaceAction*>(made.get());
    ASSERT_NE(action, nullptr);
    TFontFaceAction& face = *action;
    EXPECT_EQ(face.GetCommand(), kFontFaceCommand);
    face.Do();
    // The outer text and the embedded field's text both take FACE "Courier New" and the family
    // found for that name.
    for (const TText* text : {static_cast<const TText*>(page.outer), static_cast<const TText*>(page.inner)}) {
        EXPECT_EQ(FaceAt(text, 0), "Courier New");
        TStyleRefPair now;
        text->GetCharStyleAt(0, now);
        EXPECT_EQ(static_cast<TCharStyle*>(now.GetStyleObject())->GetFont()->GetFamilyID(), family);
    }
    // Undo removes FACE from both texts and gives the outer text back its old family.
    face.Undo();
    EXPECT_EQ(FaceAt(page.outer, 0), "");
    EXPECT_EQ(FaceAt(page.inner, 0), "");
    page.outer->GetCharStyleAt(0, pair);
    EXPECT_EQ(static_cast<TCharStyle*>(pair.GetStyleObject())->GetFont()->GetFamilyID(), oldFamily);
}
