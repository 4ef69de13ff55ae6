/*
 * Tests making a link over a selection and at a caret, and retargeting a link, each run through
 * DoFlowStyleCommand. Every run checks that undo and redo give back identical bytes.
 */
#include "editor/editing/actions/link_actions.h"

#include <gtest/gtest.h>

#include <string>

#include "editor/editing/actions/flow_style_commands.h"
#include "editor/editing/actions/tests/page_window.h"
#include "editor/foundation/urls/url_handle.h"

namespace {

const char kLinkPage[] = "<HTML><BODY><P>one <I>two</I> three</P></BODY></HTML>";

// Runs the flow command, checks the markup it makes, then that Undo and Redo go back and forth
// between the very bytes before and after.
std::string RunAndToggle(TPageWindow& window, long code, int32_t start, int32_t end, intptr_t argument) {
    const std::string before = window.Html();
    window.Run(DoFlowStyleCommand(window.element, code, TRangeSpecifier(start, end), argument), start, end);
    const std::string after = window.Html();
    EXPECT_NE(after, before);
    // Two rounds, so the second undo also checks that the first redo left the state that undo
    // expects.
    for (int i = 0; i < 2; ++i) {
        window.processor.ToggleUndo();
        EXPECT_EQ(window.Html(), before);
        window.processor.ToggleUndo();
        EXPECT_EQ(window.Html(), after);
    }
    return after;
}

TEST(LinkActions, MakeLinkOverASelectionUndoesToTheSameBytes) {
    TPageWindow window(kLinkPage);
    TURLHandle url("http://example.org/docs/a.htm", nullptr);
    std::string after = RunAndToggle(window, kMakeLinkCommand, 4, 7, reinterpret_cast<intptr_t>(&url));
    EXPECT_NE(after.find("<I><A HREF=\"http://example.org/docs/a.htm\">two</A></I>"), std::string::npos) << after;
}

TEST(LinkActions, MakeLinkAtACaretInsertsTheLinksTextLinked) {
    TPageWindow window(kLinkPage);
    TURLHandle url("http://example.org/b.htm", nullptr);
    // At the caret at 3 the link's text is inserted; with no title, that text is the URL's own
    // text.
    std::string after = RunAndToggle(window, kMakeLinkCommand, 3, 3, reinterpret_cast<intptr_t>(&url));
    EXPECT_NE(after.find("one<A HREF=\"http://example.org/b.htm\">http://example.org/b.htm</A>"), std::string::npos)
        << after;
}

TEST(LinkActions, RetargetingALinkUndoesToTheSameBytesAndTheSameTargetBuildsNothing) {
    TPageWindow window("<HTML><BODY><P>go <A HREF=\"http://example.org/\" TARGET=\"one\">there</A> now</P></BODY></HTML>");
    // The range 3 to 8 is the link "there", and "two" replaces its TARGET "one".
    std::string after = RunAndToggle(window, kLinkTargetCommand, 3, 8, reinterpret_cast<intptr_t>("two"));
    EXPECT_NE(after.find("TARGET=\"two\""), std::string::npos) << after;
    window.processor.CommitCommand();
    // Once the link already has the target "two", asking for "two" again gives null, as does a
    // range that holds no link.
    EXPECT_EQ(MakeLinkTargetAction(window.element, "two", TRangeSpecifier(3, 8)), nullptr);
    EXPECT_EQ(MakeLinkTargetAction(window.element, "x", TRangeSpecifier(0, 2)), nullptr);  // no link there
    // A zero argument is a null target, which removes TARGET but keeps HREF.
    std::string removed = RunAndToggle(window, kLinkTargetCommand, 3, 8, 0);
    EXPECT_EQ(removed.find("TARGET"), std::string::npos) << removed;
    EXPECT_NE(removed.find("HREF=\"http://example.org/\""), std::string::npos) << removed;
}

}  // namespace
