/*
 * Tests the capsule elements that hold raw text. Comments and unknown tags write their content
 * back with the writer's line ends and match by kind and text. A comment change action swaps the
 * content through do, undo, redo and commit.
 */
#include "editor/model/elements/capsule_element.h"

#include <gtest/gtest.h>

#include "editor/model/elements/tests/element_test_support.h"
#include "editor/model/text/cheap_text.h"
#include "testing/thrown_code.h"

namespace {

// Reinterprets the char16_t literal as the unsigned shorts TCheapText takes.
TCheapText* Wide(const char16_t* text) {
    return new TCheapText(reinterpret_cast<const unsigned short*>(text), -1);
}

}  // namespace

TEST_F(SimplePageElements, CommentWritesItsTextWithTheWritersLineEnds) {
    TCommentElement comment;
    EXPECT_EQ(Written(comment), "<!---->");
    comment.SetContent(Wide(u" one\rtwo\n"));
    // A lone CR and an LF each become the writer's line end, LF here and CRLF below.
    EXPECT_EQ(Written(comment), "<!-- one\ntwo\n-->");
    EXPECT_EQ(Written(comment, kLineEndCRLF), "<!-- one\r\ntwo\r\n-->");
    EXPECT_FALSE(comment.IsVisibleInPage());

    TUnknownElement unknown;
    unknown.SetContent(Wide(u"<BLINK a=1>"));
    EXPECT_EQ(Written(unknown), "<BLINK a=1>");
}

TEST_F(SimplePageElements, CapsulesMatchByTheirText) {
    TCommentElement a, b;
    EXPECT_TRUE(a.Matches(&b, 0));
    a.SetContent(Wide(u"x"));
    EXPECT_FALSE(a.Matches(&b, 0));
    std::unique_ptr<THTMLElement> copy(a.Clone());
    EXPECT_TRUE(a.Matches(copy.get(), 0));
    a.SetContent(Wide(u"y"));
    EXPECT_FALSE(a.Matches(copy.get(), 0));

    TUnknownElement unknown;
    // Matching also needs the same kind.
    EXPECT_FALSE(a.Matches(&unknown, 0));
    TUnknownInputElement input;
    EXPECT_TRUE(input.IsKind(ElementKind("unfe")));
    // An unknown input element counts as its own kind and as graf.
    EXPECT_TRUE(input.IsKind(ElementKind("graf")));
    EXPECT_FALSE(unknown.IsKind(ElementKind("unfe")));
}

TEST_F(SimplePageElements, CommentChangeUndoesAndRedoes) {
    TCommentElement comment;
    comment.SetContent(Wide(u"old"));
    std::unique_ptr<TCheapText> typed(Wide(u"new"));
    TChangeCommentAction action(&comment, typed.get());
    EXPECT_EQ(action.GetCommand(), (1005L << 16) | 5);
    action.Do();
    EXPECT_EQ(Written(comment), "<!--new-->");
    action.Undo();
    EXPECT_EQ(Written(comment), "<!--old-->");
    action.Redo();
    EXPECT_EQ(Written(comment), "<!--new-->");
    action.Commit(1);
    EXPECT_EQ(Written(comment), "<!--new-->");

    // Constructing the action without new text throws code 2.
    EXPECT_EQ(ThrownCode([&] { TChangeCommentAction none(&comment, nullptr); }), 2);
}
