/*
 * Tests for TManagerElement, an element that owns one sub-tree, insets it, and holds the
 * selection, caret element, key and drag handlers over that sub-tree. Standalone tests build
 * managers with or without a sub-tree and check construction, copying, layout with a 4-pixel
 * inset, matching and style spreading. ManagerTest tests use a root manager holding a flow with
 * front and a nested manager whose sub-tree is inner. They check current and active state:
 * broadcasts, selection redrawing by difference, caret moves, region caching, forwarding to the
 * sub-tree while current, drawing of handles and the focus frame. A selection can be set only on
 * the current manager of a root with a window port.
 */
#include "editor/model/managers/manager_element.h"

#include <gtest/gtest.h>

#include "editor/foundation/drawing/rgb_color.h"
#include "editor/foundation/objects/thrown_codes.h"
#include "editor/model/managers/drag_support.h"
#include "editor/model/managers/key_handler.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/managers/tests/manager_test_support.h"
#include "platform/win32/device_context.h"
#include "testing/offscreen_surface.h"
#include "testing/thrown_code.h"

namespace {

using Entry = TMessageLog::Entry;

// A key handler that knows the keys it was given, and copies itself with them.
class TCountingKeys : public TKeyHandler {
public:
    using TKeyHandler::TKeyHandler;
    // Copies itself with the keys seen so far, so a copied manager gets a TCountingKeys of its
    // own.
    TKeyHandler* Copy() const override { return new TCountingKeys(*this); }
    // Records key * 100 + modifiers, so 'a' with 4 is stored as 9704. The key counts as handled
    // only when it is 'a'.
    int HandleKey(int32_t key, int32_t modifiers) override {
        keys.push_back(key * 100 + modifiers);
        return key == 'a';
    }
    std::vector<int32_t> keys;
};

}  // namespace

TEST(ManagerElement, ANewManagerHasNothingSelected) {
    // A null sub-tree and 0 flags.
    TManagerElement m(nullptr, 0);
    const TSelectionSpecifier& s = m.GetSelectionSpecifier();
    EXPECT_EQ(s.start, 0);
    EXPECT_EQ(s.end, 0);
    EXPECT_EQ(s.drawingMode, kSelectionHidden);
    EXPECT_EQ(m.GetCaretElement(), nullptr);
    EXPECT_EQ(m.GetManager(), &m);
    EXPECT_EQ(m.GetKind(), ElementKind("mngr"));
    EXPECT_TRUE(m.IsKind(ElementKind("mngr")));
    // A manager also counts as the "graf" kind, but not as "text".
    EXPECT_TRUE(m.IsKind(ElementKind("graf")));
    EXPECT_FALSE(m.IsKind(ElementKind("text")));
    EXPECT_EQ(m.GetKeyHandler()->GetManager(), &m);
    EXPECT_EQ(m.GetDragHandler()->GetManager(), &m);
    EXPECT_EQ(m.GetLength(), 0);
    EXPECT_EQ(m.GetRootManager(), nullptr);
    EXPECT_EQ(m.GetCurrentManager(), nullptr);
    EXPECT_FALSE(m.IsEditMode());
    // Without a root manager there is no current manager to set and no visible area to give, so
    // both throw kThrownMissingOrBadState. Setting a selection throws
    // kThrownUnsupportedOrOutOfRange instead.
    EXPECT_EQ(ThrownCode([&] { m.SetCurrentManager(&m); }), kThrownMissingOrBadState);
    TRect visible;
    EXPECT_EQ(ThrownCode([&] { m.GetVisibleArea(visible); }), kThrownMissingOrBadState);
    EXPECT_EQ(ThrownCode([&] { m.SetSelectionRange(TRangeSpecifier(0, 0)); }),
              kThrownUnsupportedOrOutOfRange);
}

TEST(ManagerElement, TakesItsSubTreeOutOfAnyContainer) {
    TFlowElement flow;
    auto* text = new TUnitText(5);
    flow.AddChild(text);
    // Building the manager takes the text out of flow and makes the manager its container.
    TManagerElement m(text, 0);
    EXPECT_EQ(flow.GetChildCount(), 0);
    EXPECT_EQ(text->GetContainer(), &m);
    EXPECT_EQ(m.GetSubTree(), text);
    EXPECT_EQ(m.GetLength(), 5);
    EXPECT_EQ(text->GetManager(), &m);
}

TEST(ManagerElement, ACopyHasItsOwnSubTreeAndHandlersAndNoListeners) {
    // The maker is installed only around the construction of source, so source gets a
    // TCountingKeys. Resetting it to nullptr gives later managers the default handler.
    TKeyHandler::InstallMaker([](TManagerElement* m) -> TKeyHandler* { return new TCountingKeys(m); });
    TManagerElement source(new TUnitText(4), kRightHandles);
    TKeyHandler::InstallMaker(nullptr);
    source.SetLiveContent(1);
    TMessageLog log;
    // Listeners are not copied, which the empty log after the copy's broadcast shows.
    source.AddListener(&log);
    // The copy gets its own sub-tree and a key handler made by Copy, both pointing back at the
    // copy.
    TManagerElement copy(source);
    EXPECT_NE(copy.GetSubTree(), source.GetSubTree());
    EXPECT_EQ(copy.GetSubTree()->GetContainer(), &copy);
    EXPECT_EQ(copy.GetLength(), 4);
    EXPECT_TRUE(copy.HasLiveContent());
    ASSERT_NE(dynamic_cast<TCountingKeys*>(copy.GetKeyHandler()), nullptr);
    EXPECT_NE(copy.GetKeyHandler(), source.GetKeyHandler());
    EXPECT_EQ(copy.GetKeyHandler()->GetManager(), &copy);
    EXPECT_EQ(copy.GetDragHandler()->GetManager(), &copy);
    copy.BroadcastMessage(kManagerSelectionChanged, &copy);
    EXPECT_TRUE(log.messages.empty());
    // Keys go to the installed handler.
    EXPECT_EQ(copy.KeyPress('a', 4), 1);
    EXPECT_EQ(copy.KeyPress('b', 0), 0);
    EXPECT_EQ(static_cast<TCountingKeys*>(copy.GetKeyHandler())->keys,
              (std::vector<int32_t>{'a' * 100 + 4, 'b' * 100}));
    // log is destroyed before source, so it is removed first to keep source from holding a
    // listener that no longer exists.
    source.RemoveListener(&log);
}

TEST(ManagerElement, TheSubTreeIsItsOnlyChild) {
    TManagerElement m(nullptr, 0);
    // The only child allowed is a real sub-tree: null throws, and any element other than the
    // sub-tree cannot be removed or reported as resized.
    EXPECT_EQ(ThrownCode([&] { m.AddChild(nullptr); }), kThrownMissingOrBadState);
    auto* text = new TUnitText(3);
    m.AddChild(text);
    EXPECT_EQ(text->GetContainer(), &m);
    TPoint size;
    text->GetBoundsSize(size);
    // A unit text is 10 pixels a unit, so 3 units give 30 by 10.
    EXPECT_EQ(size, TPoint(30, 10));  // sized when it came
    TUnitText other(1);
    EXPECT_EQ(ThrownCode([&] { m.RemoveChild(&other); }), kThrownUnsupportedOrOutOfRange);
    EXPECT_EQ(ThrownCode([&] { m.ChildSizeChanged(&other, TPoint(1, 1)); }), kThrownUnsupportedOrOutOfRange);
    // The manager is the sub-tree's size and twice its inset.
    size = TPoint(500, 500);
    // The requested 500 by 500 is ignored. 30 by 10 plus an inset of 4 on each side gives 38 by
    // 18.
    m.CalcSize(size);
    EXPECT_EQ(size, TPoint(38, 18));
    // Bounds of 10, 10, 60, 40 put the sub-tree at 14, 14, 56, 36, 4 pixels in on every side.
    m.SetBounds(TRect(10, 10, 60, 40));
    TRect inner;
    text->GetBounds(inner);
    EXPECT_EQ(inner, TRect(14, 14, 56, 36));
    // For these 50 by 30 bounds the available size is 46 by 26.
    m.GetAvailableSize(size);
    EXPECT_EQ(size, TPoint(46, 26));
    m.MoveBy(TPoint(5, 0));
    text->GetBounds(inner);
    EXPECT_EQ(inner, TRect(19, 14, 61, 36));
    // Once removed, the text has no container and the manager no longer owns it, so the test
    // deletes it.
    m.RemoveChild(text);
    EXPECT_EQ(m.GetSubTree(), nullptr);
    EXPECT_EQ(text->GetContainer(), nullptr);
    delete text;
    // Without a sub-tree the manager keeps no bundle.
    m.SetAttributes(new TAttributeBundle);
    EXPECT_EQ(m.GetAttributes(), nullptr);
    EXPECT_EQ(m.PeekAttributes(), nullptr);
}

// A root answers its available size from its maximum size, which must not ask for it again.
TEST(ManagerElement, ResizableFromItsFrameToItsRoom) {
    // The two overrides call each other; the test passes only if GetMaxSize gets its answer
    // without coming back through GetAvailableSize.
    struct TRootSized : TManagerElement {
        TRootSized() : TManagerElement(nullptr, kRightHandles) {}
        void GetAvailableSize(TPoint& size) override { GetMaximumSize(size); }
        void GetMaxSize(TPoint& size) override { GetAvailableSize(size); }
    } m;
    m.SetBounds(TRect(0, 0, 50, 30));
    TPoint size;
    m.GetMinimumSize(size);
    // With no sub-tree the minimum is just the inset on both sides, 8 by 8.
    EXPECT_EQ(size, TPoint(8, 8));
    m.GetMaxSize(size);
    // The maximum size is the current 50 by 30 bounds.
    EXPECT_EQ(size, TPoint(50, 30));
    EXPECT_TRUE(m.IsResizable());
}

TEST(ManagerElement, StylesCoverTheWholeSubTreeAndManagersMatchByTheirSubTrees) {
    auto* text = new TUnitText(4);
    TManagerElement a(text, 0), b(new TUnitText(2), 0);
    // Although 1 .. 2 is asked for, the style covers the sub-tree's whole range, 0 .. 4.
    a.ApplyStyleChange(nullptr, TRangeSpecifier(1, 2), nullptr);
    EXPECT_EQ(text->styledRange.start, 0);
    EXPECT_EQ(text->styledRange.end, 4);
    std::unique_ptr<THTMLElement> copy(a.Clone());
    // Managers match by their sub-trees: b holds 2 units against a's 4, while a clone holds the
    // same. A bare text of equal length matches only with kMatchManagedText.
    EXPECT_EQ(a.Matches(&b, 0), 0);
    EXPECT_EQ(a.Matches(copy.get(), 0), 1);
    TUnitText alike(4);
    EXPECT_EQ(a.Matches(&alike, 0), 0);
    EXPECT_EQ(a.Matches(&alike, TManagerElement::kMatchManagedText), 1);
    int found = 0;
    // Asked about itself, the manager returns no form but sets found to 1; asked about another
    // manager, found is 0.
    EXPECT_EQ(a.FindEnclosingForm(&a, 0, found), nullptr);
    EXPECT_EQ(found, 1);
    a.FindEnclosingForm(&b, 0, found);
    EXPECT_EQ(found, 0);
    // A sub-tree that grows keeps its place and the manager grows around it.
    TRect before, after;
    text->GetBounds(before);
    // Growing from 4 to 6 units makes the text 60 wide at the same top left, and the manager 60
    // plus 8 by 10 plus 8, which is 68 by 18.
    text->length = 6;
    text->UpdateSize();
    text->GetBounds(after);
    EXPECT_EQ(after, TRect(before.left, before.top, before.left + 60, before.top + 10));
    TPoint size;
    a.GetBoundsSize(size);
    EXPECT_EQ(size, TPoint(68, 18));
}

// A new sub-tree leaves its old container, and the one it replaces no longer points to the
// manager nor holds its caret, so the caller may delete it.
TEST_F(ManagerTest, AReplacedSubTreeIsLetGoOfWhole) {
    // nested is made current and given a caret at 2, so inner holds the caret before being
    // replaced.
    nested->MakeCurrent();
    nested->SetSelection(TRangeSpecifier(2, 2));
    ASSERT_EQ(nested->GetCaretElement(), inner);
    // front leaves flow, leaving flow one child, and replaces inner as nested's sub-tree.
    nested->AddChild(front);
    EXPECT_EQ(flow->GetChildCount(), 1);
    EXPECT_EQ(front->GetContainer(), nested);
    EXPECT_EQ(inner->GetContainer(), nullptr);
    EXPECT_EQ(nested->GetCaretElement(), nullptr);
    delete inner;
    // A new caret at 1 now falls in front.
    nested->SetSelection(TRangeSpecifier(1, 1));
    EXPECT_EQ(nested->GetCaretElement(), front);
    // A caret deeper in a sub-tree that is removed is forgotten too.
    root->MakeCurrent();
    // The text is added to flow so that offset 4 in the root falls in it, giving the root a caret
    // element below flow.
    auto* text = new TUnitText(2);
    flow->AddChild(text);
    root->SetSelection(TRangeSpecifier(4, 4));  // after the nested manager's three units
    ASSERT_EQ(root->GetCaretElement(), text);
    // flow is detached from the root, so the test deletes it.
    root->RemoveChild(flow);
    EXPECT_EQ(root->GetCaretElement(), nullptr);
    delete flow;
}

TEST_F(ManagerTest, NestedManagersKnowTheirPlace) {
    EXPECT_EQ(nested->GetParentManager(), root.get());
    EXPECT_EQ(nested->GetRootManager(), root.get());
    EXPECT_EQ(inner->GetManager(), nested);
    EXPECT_EQ(front->GetManager(), root.get());
    // The root keeps a list of the managers nested below it, here only nested.
    EXPECT_EQ(root->registered, (std::vector<TManagerElement*>{nested}));
    EXPECT_TRUE(root->IsAncestorOf(nested));
    EXPECT_FALSE(nested->IsAncestorOf(root.get()));
    // IsAncestorOf is strict: a manager is not its own ancestor.
    EXPECT_FALSE(nested->IsAncestorOf(nested));
    EXPECT_FALSE(root->IsInFocusChain());  // the current manager itself does not count
    nested->MakeCurrent();
    EXPECT_TRUE(root->IsInFocusChain());
    EXPECT_TRUE(root->IsParentOfCurrent());
    EXPECT_FALSE(nested->IsInFocusChain());
    // Taken out, it leaves its root.
    flow->RemoveChild(nested);
    EXPECT_TRUE(root->registered.empty());
    // nested was made current above, so the root's current pointer is turned back to the root
    // before nested is deleted.
    root->current = root.get();
    delete nested;
}

TEST_F(ManagerTest, BecomingCurrentMovesTheActivityAndTellsTheListeners) {
    TMessageLog rootLog, nestedLog;
    root->AddListener(&rootLog);
    nested->AddListener(&nestedLog);
    // The root gets a non-empty selection so that leaving it must clear it, which sends the first
    // kManagerSelectionChanged.
    root->SetSelection(TRangeSpecifier(0, 1));
    rootLog.messages.clear();
    // The old current manager sends its messages in order: selection cleared, stopped being
    // current, then deactivated. The new one sends became current, then activated.
    nested->MakeCurrent();
    EXPECT_EQ(rootLog.messages, (std::vector<Entry>{{kManagerSelectionChanged, root.get()},
                                                    {kManagerStoppedBeingCurrent, root.get()},
                                                    {kManagerDeactivated, root.get()}}));
    EXPECT_EQ(nestedLog.messages,
              (std::vector<Entry>{{kManagerBecameCurrent, nested}, {kManagerActivated, nested}}));
    // Its selection was cleared on the way out, and it was deactivated while still current.
    EXPECT_TRUE(root->GetSelectionSpecifier().IsCaret());
    EXPECT_EQ(root->GetSelectionSpecifier().drawingMode, kSelectionInactive);
    EXPECT_EQ(nested->GetSelectionSpecifier().drawingMode, kSelectionShown);
    EXPECT_TRUE(nested->IsActive());
    EXPECT_FALSE(root->IsActive());
    // Telling the current one that it is current says nothing.
    nestedLog.messages.clear();
    // Neither NotifyCurrent(1) nor MakeCurrent on the already current manager sends a message.
    nested->NotifyCurrent(1);
    nested->MakeCurrent();
    EXPECT_TRUE(nestedLog.messages.empty());
    // Deactivated while current it keeps an outline; activated again it shows all.
    nested->DeactivateManager();
    EXPECT_EQ(nested->GetSelectionSpecifier().drawingMode, kSelectionInactive);
    // Deactivating twice sends one kManagerDeactivated, so the log holds one deactivation and one
    // activation.
    nested->DeactivateManager();
    nested->ActivateManager();
    EXPECT_EQ(nestedLog.messages,
              (std::vector<Entry>{{kManagerDeactivated, nested}, {kManagerActivated, nested}}));
    // The root becomes current but inactive, drawing its selection outlined, and nested is no
    // longer active.
    root->MakeCurrentInactive();
    EXPECT_EQ(root->GetSelectionSpecifier().drawingMode, kSelectionInactive);
    EXPECT_FALSE(nested->IsActive());
    // Deactivated when no longer current, nothing is shown.
    root->ActivateManager();
    nested->ActivateManager();
    // nested is no longer current here, so deactivating it hides its selection instead of
    // outlining it.
    nested->DeactivateManager();
    EXPECT_EQ(nested->GetSelectionSpecifier().drawingMode, kSelectionHidden);
    root->RemoveListener(&rootLog);
    nested->RemoveListener(&nestedLog);
}

TEST_F(ManagerTest, SettingTheSelectionRedrawsOnlyWhatChanged) {
    nested->MakeCurrent();
    TMessageLog log;
    nested->AddListener(&log);
    // Only a current manager's selection can be set, so nested was made current first.
    nested->SetSelection(TRangeSpecifier(1, 3));
    EXPECT_EQ(inner->selections, (std::vector<TDrawnSelection>{{1, 3, kSelectionShown}}));
    inner->selections.clear();
    // From (1, 3) to (2, 4): unit 1 goes, (2, 4) is drawn as a whole, the text keeps what it shows.
    nested->SetSelection(TRangeSpecifier(2, 4));
    EXPECT_EQ(inner->selections,
              (std::vector<TDrawnSelection>{{1, 2, kSelectionHidden}, {2, 4, kSelectionShown}}));
    EXPECT_EQ(log.messages.size(), 2u);
    // The same start and end with another lean: only the lean is taken.
    inner->selections.clear();
    // A lean of 1 with the same start and end changes no drawing and sends no message.
    nested->SetSelection(TRangeSpecifier(2, 4, 1));
    EXPECT_EQ(nested->GetSelectionSpecifier().lean, 1);
    EXPECT_TRUE(inner->selections.empty());
    EXPECT_EQ(log.messages.size(), 2u);
    // An outlined selection is taken away whole before the new one is drawn.
    nested->DeactivateManager();
    // While inactive, the outlined range 2 .. 4 is hidden whole before 0 .. 1 is drawn inactive.
    nested->SetSelection(TRangeSpecifier(0, 1));
    EXPECT_EQ(inner->selections,
              (std::vector<TDrawnSelection>{{2, 4, kSelectionHidden}, {0, 1, kSelectionInactive}}));
    // Not current: no selection can be set.
    root->MakeCurrent();
    // Once the root is current, setting nested's selection throws kThrownUnsupportedOrOutOfRange.
    EXPECT_EQ(ThrownCode([&] { nested->SetSelectionRange(TRangeSpecifier(1, 2)); }),
              kThrownUnsupportedOrOutOfRange);
    nested->RemoveListener(&log);
}

TEST(ManagerElement, NoSelectionWithoutAWindowPort) {
    // The root is built with no window port.
    TTestRoot root(nullptr);
    root.AddChild(new TUnitText(3));
    EXPECT_EQ(ThrownCode([&] { root.SetSelectionRange(TRangeSpecifier(0, 1)); }), kThrownMissingOrBadState);
    // With the same start and end, 0 is returned without throwing, even with no port.
    EXPECT_EQ(root.SetSelectionRange(TRangeSpecifier(0, 0, 1)), 0);  // same start and end
}

TEST_F(ManagerTest, ACaretGoesToTheTextThatShowsIt) {
    nested->MakeCurrent();
    // A caret at 2 becomes inner's, and inner is told to show it at 2.
    nested->SetSelection(TRangeSpecifier(2, 2));
    EXPECT_EQ(nested->GetCaretElement(), inner);
    EXPECT_EQ(inner->caretStates, (std::vector<int32_t>{2}));
    // A non-empty range has no caret element, and inner hides its caret once.
    nested->SetSelection(TRangeSpecifier(1, 3));
    EXPECT_EQ(nested->GetCaretElement(), nullptr);
    EXPECT_EQ(inner->caretsHidden, 1);
    // Inactive, the caret element changes without showing or hiding anything.
    nested->DeactivateManager();
    // While inactive, the caret element changes, but inner is told nothing.
    nested->SetSelection(TRangeSpecifier(0, 0));
    EXPECT_EQ(nested->GetCaretElement(), inner);
    EXPECT_EQ(inner->caretStates.size(), 1u);
    // Deleting forgets the caret element after hiding its caret.
    nested->ActivateManager();
    TRangeSpecifier range(0, 1);
    // The deletion hides the caret, a second time, and forgets the caret element; inner is left
    // with 3 units.
    nested->DeleteRange(range);
    EXPECT_EQ(nested->GetCaretElement(), nullptr);
    EXPECT_EQ(inner->caretsHidden, 2);
    EXPECT_EQ(inner->length, 3);
    root->MakeCurrent();
    // Once the root is current, nested cannot delete and throws.
    EXPECT_EQ(ThrownCode([&] { nested->DeleteRange(range); }), kThrownUnsupportedOrOutOfRange);
}

TEST_F(ManagerTest, TheSelectionRegionIsMadeOnceAChange) {
    nested->MakeCurrent();
    // The text starts at x 54 and units are 10 wide, so 1 .. 3 covers x 64 to 84: 70 and 83 are
    // inside, 60 is not.
    nested->SetSelection(TRangeSpecifier(1, 3));  // units at x 64 to 84 of the text at 54
    EXPECT_TRUE(nested->IsPointInSelection(TPoint(70, 5)));
    EXPECT_FALSE(nested->IsPointInSelection(TPoint(60, 5)));
    EXPECT_TRUE(nested->IsPointInSelection(TPoint(83, 9)));
    // Three point tests build the region once.
    EXPECT_EQ(inner->regionsMade, 1);
    // Reformat makes the next test build the region again.
    nested->Reformat(1);
    EXPECT_FALSE(nested->IsPointInSelection(TPoint(86, 5)));
    EXPECT_EQ(inner->regionsMade, 2);
    // A caret holds no point, at any place.
    nested->SetSelection(TRangeSpecifier(2, 2));
    for (int x = 50; x < 100; x += 3)
        EXPECT_FALSE(nested->IsPointInSelection(TPoint(x, 5)));
    EXPECT_EQ(inner->regionsMade, 2);
}

TEST_F(ManagerTest, CurrentManagersForwardToTheirSubTree) {
    TSelectionKind kind;
    // While not current, nested answers as a single object in its parent: kind "mngr", a point
    // gives the whole range 0 .. 1, a copy is the whole manager, and a command returns nothing.
    nested->GetSelectionKind(TRangeSpecifier(0, 1), kind);
    EXPECT_EQ(kind.kind, ElementKind("mngr"));  // as an object in its parent
    TRangeSpecifier range;
    nested->PointToRange(TPoint(70, 5), range);  // the graphic answer
    EXPECT_EQ(range.start, 0);
    EXPECT_EQ(range.end, 1);
    std::unique_ptr<THTMLElement> whole(nested->CopyRange(TRangeSpecifier(0, 1)));
    EXPECT_EQ(whole->GetKind(), ElementKind("mngr"));
    EXPECT_EQ(nested->DoCommand(900, TRangeSpecifier(0, 1), 0), nullptr);

    // Once current, nested forwards to inner: kind "text", and x 76 is 22 pixels into the text at
    // 54, unit 2 at 10 a unit.
    nested->MakeCurrent();
    nested->GetSelectionKind(TRangeSpecifier(0, 1), kind);
    EXPECT_EQ(kind.kind, ElementKind("text"));
    nested->PointToRange(TPoint(76, 5), range);
    EXPECT_EQ(range.start, 2);
    std::unique_ptr<THTMLElement> part(nested->CopyRange(TRangeSpecifier(1, 3)));
    EXPECT_EQ(part->GetKind(), ElementKind("text"));
    EXPECT_EQ(part->GetLength(), 2);
    nested->SetSelection(TRangeSpecifier(1, 2));
    // The command goes to inner over the selection 1 .. 2, and the command status for the
    // selection comes back from the sub-tree.
    std::unique_ptr<TCommandAction> action(nested->DoCommandOnSelection(900, 0));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(inner->commands, (std::vector<long>{900}));
    EXPECT_EQ(inner->commandRange.start, 1);
    EXPECT_EQ(inner->commandRange.end, 2);
    TCommandStatus status;
    nested->GetCommandStatusForSelection(900, status);
    EXPECT_EQ(status.mark, 18);
}

TEST_F(ManagerTest, DrawingShowsTheSelectionOnlyWhereItIsLive) {
    // 3 .. 7 includes the nested manager as an object in the root.
    root->SetSelection(TRangeSpecifier(3, 7));  // the nested manager as an object
    OffscreenSurface surface(200, 100, TRGBColor::kWhite);
    TRegion clip(TRect(0, 0, 200, 100));
    // The nested manager is drawn with its sub-tree's selection hidden and with handles, leaving
    // its content area white.
    root->Draw(surface.port, clip, TSelectionSpecifier::kNoSelection);
    // The root draws its own selection; the nested manager draws its text without one and
    // itself as a selected object with handles.
    EXPECT_EQ(inner->drawnWith, (TDrawnSelection{0, 0, kSelectionHidden}));
    EXPECT_EQ(nested->GetDecoration(), kHandlesDecoration);
    // At 94, 8 the pixel is not white, which the test takes as the right handle.
    EXPECT_NE(surface.At(94, 8), 0xFFFFFFu);  // the right handle
    EXPECT_EQ(surface.At(70, 9), 0xFFFFFFu);

    nested->MakeCurrent();
    // Once nested is current, its own range 1 .. 2 is drawn shown in inner.
    nested->SetSelection(TRangeSpecifier(1, 2));
    root->Draw(surface.port, clip, TSelectionSpecifier::kNoSelection);
    EXPECT_EQ(inner->drawnWith, (TDrawnSelection{1, 2, kSelectionShown}));
    // With editMode 0 on the root, drawing nested shows no selection in inner.
    root->editMode = 0;
    nested->Draw(surface.port, clip, TSelectionSpecifier::kNoSelection);
    EXPECT_EQ(inner->drawnWith, (TDrawnSelection{0, 0, kSelectionHidden}));
}

TEST_F(ManagerTest, TheFocusFrameGoesAsItCame) {
    OffscreenSurface surface(120, 40, TRGBColor::kWhite);
    auto pixels = [&] {
        std::vector<uint32_t> all;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 120; ++x)
                all.push_back(surface.At(x, y));
        return all;
    };
    // Every pixel is captured before drawing, so erasing can be checked exactly.
    const std::vector<uint32_t> before = pixels();
    TRegion clip(TRect(0, 0, 120, 40));
    nested->MakeCurrent();
    // Drawing with 1 puts the frame on.
    nested->DrawFocusFrame(surface.port, clip, 1);
    int band = 0;
    // inner at x 54 less the inset of 4 puts nested's left edge at 50. The band x 50 .. 53 over
    // nested's height of 10 plus 8, that is 18, must hold frame pixels.
    for (int y = 0; y < 18; ++y)
        for (int x = 50; x < 54; ++x)
            band += surface.At(x, y) != 0xFFFFFFu;
    EXPECT_GT(band, 0);
    EXPECT_EQ(surface.At(70, 9), 0xFFFFFFu);  // the content
    // Drawing with 0 takes the frame off and must restore every pixel captured before.
    nested->DrawFocusFrame(surface.port, clip, 0);
    EXPECT_EQ(pixels(), before);
}
