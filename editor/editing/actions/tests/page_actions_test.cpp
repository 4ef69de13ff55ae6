/*
 * Tests the two page-level attribute actions on a page read from kHeadPage. The base-target change
 * is checked through the head context and the written-back bytes. The form change is checked
 * through the file's form slot pointer. Each test runs Do, Undo and Redo in turn and checks the
 * state after each step.
 */
#include "editor/editing/actions/page_actions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "editor/model/contexts/head_context.h"
#include "editor/model/contexts/tests/page_reading.h"
#include "editor/model/html/attribute.h"
#include "editor/model/html/attribute_names.h"
#include "testing/thrown_code.h"

namespace {

const char kHeadPage[] =
    "<HTML><HEAD><TITLE>t</TITLE><BASE TARGET=\"main\"></HEAD><BODY><FORM ACTION=\"/cgi-bin/a\">"
    "<P>one</FORM></BODY></HTML>";

// Reads the base target by taking it out of the head and putting the same pointer back, so the
// head is left as it was; a null target reads as "(none)".
std::string BaseTarget(THeadContext* head) {
    TAttribute* target = head->TakeBaseTarget();
    const std::string text = target ? target->GetText() : "(none)";
    head->SetBaseTarget(target);
    return text;
}

TEST(PageActions, TheBaseTargetSwapsAndRemovingItUndoesToTheSameBytes) {
    TReadPage read(kHeadPage);
    THeadContext* head = read.file.GetHeadContext();
    ASSERT_NE(head, nullptr);
    ASSERT_EQ(BaseTarget(head), "main");
    // The page as first written back; after Undo the output must match it byte for byte.
    const std::string original = read.WriteBack();
    ASSERT_NE(original.find("TARGET=\"main\""), std::string::npos) << original;

    TBoxElement body;
    TChangeBaseTargetAttributeAction change(&body, head, "side");
    change.Do();
    EXPECT_EQ(BaseTarget(head), "side");
    EXPECT_NE(read.WriteBack().find("TARGET=\"side\""), std::string::npos);
    change.Undo();
    EXPECT_EQ(read.WriteBack(), original);
    change.Redo();
    EXPECT_EQ(BaseTarget(head), "side");
    // Commit(0) ends the change in its done state, so the removal below starts from "side" and its
    // Undo brings back "side", not "main".
    change.Commit(0);

    // A null target asks for removal: after Do the written page holds no BASE tag at all.
    TChangeBaseTargetAttributeAction removal(&body, head, nullptr);
    removal.Do();
    EXPECT_EQ(BaseTarget(head), "(none)");
    EXPECT_EQ(read.WriteBack().find("<BASE"), std::string::npos);
    removal.Undo();
    EXPECT_EQ(BaseTarget(head), "side");
}

TEST(PageActions, TheFormBundleSwapsWholeAndANullBundleIsRefused) {
    TReadPage read(kHeadPage);
    TAttributeBundle** slot = read.file.GetFormSlot();
    TAttributeBundle* before = *slot;
    auto* bundle = new TAttributeBundle;
    bundle->SetText(kAttrACTION, "/cgi-bin/b", kCopyText);
    TBoxElement body;
    {
        TChangeFormAttributeAction change(&body, &read.file, bundle);
        change.Do();
        EXPECT_EQ(*slot, bundle);
        change.Undo();
        EXPECT_EQ(*slot, before);
        change.Redo();
        EXPECT_EQ(*slot, bundle);
        change.Undo();
        // The change is left undone before Commit(1), so once the scope ends the slot holds the
        // bundle read from the page again.
        change.Commit(1);
    }
    EXPECT_EQ(*slot, before);
    // A null bundle throws at construction, before any Do can run.
    EXPECT_EQ(ThrownCode([&] { TChangeFormAttributeAction(&body, &read.file, nullptr); }), kThrownMissingOrBadState);
}

}  // namespace
