// Pasting the clipboard's element: a copy takes the place of the selection and undo puts the
// selection back.

#include "editor/model/managers/paste_command_action.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "editor/model/elements/tests/element_test_support.h"
#include "editor/model/managers/tests/clipboard_scrap.h"
#include "editor/model/managers/tests/manager_test_support.h"

namespace {

// Takes what is pasted and records the ranges it gives up.
class TPasteTarget : public TFlowElement {
public:
    // The editing calls only record their ranges, so the test can see which ranges the paste
    // copied, deleted and filled.
    THTMLElement* Clone() const override { return new TPasteTarget; }
    THTMLElement* CopyRange(const TRangeSpecifier& range) override {
        copied.emplace_back(range.start, range.end);
        return new TBoxElement;
    }
    int32_t DeleteRange(TRangeSpecifier& range) override {
        deleted.emplace_back(range.start, range.end);
        return 0;
    }
    int32_t InsertElement(THTMLElement* element, const TRangeSpecifier& range) override {
        inserted.emplace_back(element);
        // The target owns each inserted element so the test can look at it; its answer, start plus
        // 5, is taken as the end of the pasted range, so a paste over 2..4 ends at 7.
        return range.start + 5;
    }
    using Span = std::pair<int32_t, int32_t>;
    std::vector<Span> copied, deleted;
    std::vector<std::unique_ptr<THTMLElement>> inserted;
};

}  // namespace

class PasteCommand : public ManagerTest {};

TEST_F(PasteCommand, ACopyReplacesTheSelectionAndUndoPutsTheSelectionBack) {
    TOneScrap scrap;
    scrap.element = std::make_unique<TBoxElement>();
    auto* target = new TPasteTarget;
    auto* manager = new TManagerElement(target, 0);
    flow->AddChild(manager);
    root->SetCurrentManager(manager);
    manager->SetSelection(TRangeSpecifier(2, 4));

    TPasteCommandAction paste(manager, kPasteCommand);
    paste.Do();
    ASSERT_EQ(target->inserted.size(), 1u);
    // What is inserted is a copy, not the element the action holds.
    EXPECT_NE(target->inserted[0].get(), paste.GetElement());
    using Span = TPasteTarget::Span;
    EXPECT_EQ(target->copied, std::vector<Span>{Span(2, 4)});
    EXPECT_EQ(target->deleted, std::vector<Span>{Span(2, 4)});
    TRangeSpecifier selection;
    manager->GetSelection(selection);
    // The caret is put at the offset InsertElement answered: 2 + 5 = 7.
    EXPECT_EQ(Span(selection.start, selection.end), Span(7, 7));

    // Undo takes the pasted range out and puts a copy of what it replaced back.
    paste.Undo();
    ASSERT_EQ(target->deleted.size(), 2u);
    // Undo first deletes 2..7, the range the paste filled, then inserts the box that CopyRange
    // made from 2..4, whose kind reads "graf".
    EXPECT_EQ(target->deleted[1], Span(2, 7));
    ASSERT_EQ(target->inserted.size(), 2u);
    EXPECT_EQ(target->inserted[1]->GetKind(), ElementKind("graf"));
    root->SetCurrentManager(root.get());
}

TEST_F(PasteCommand, NothingOnTheClipboardPastesNothing) {
    TOneScrap scrap;
    // The scrap holds no element here, so the action has none and Do throws a long.
    TPasteCommandAction paste(root.get(), kPasteCommand);
    EXPECT_EQ(paste.GetElement(), nullptr);
    EXPECT_THROW(paste.Do(), long);
}
