/*
 * Tests the root manager through a page in a real window: making a root and what it starts with,
 * how it sizes its port, which manager is current and active and the messages that go with each
 * change, cloning, switching to browse mode, URL notices, view state, routing a press, the cursor,
 * and finding the selected form boundary. Most tests build a page whose body text "ab#cd" embeds a
 * nested manager at offset 2 and log the root's messages. The window must exist before the tests
 * look at the cursor or the port.
 */
#include "editor/model/managers/root_manager.h"

#include <gtest/gtest.h>

#include "editor/foundation/drawing/cursor_shapes.h"
#include "editor/foundation/objects/thrown_codes.h"
#include "editor/model/elements/tests/element_test_support.h"
#include "editor/model/managers/drag_drop_handler.h"
#include "editor/model/managers/tests/page_test_support.h"
#include "editor/model/managers/text_manager.h"
#include "editor/model/text/embedding_text.h"
#include "platform/mfc/cursor.h"
#include "testing/thrown_code.h"

namespace {

// The text "ab#cd" whose "#" holds the element.
TStructureText* TextHolding(TGraphicElement* element) {
    // The mark's position 2 ties the element to the "#" character, so a selection of 2..3 covers
    // exactly the element and nothing else.
    auto* text = new TStructureText(3, "ab#cd", -1);
    auto* mark = new TElementMark(element);
    mark->fPosition = 2;
    text->GetMarkList()->Add(mark);
    return text;
}

// A nested manager over a text of its own, embedded in the page's body.
struct TNestedPage {
    // The page is made first so that MakeBody can give it a body; the nested manager, over its own
    // text "inner", sits at offset 2 of that body.
    TNestedPage() {
        view.MakePage();
        nested = new TManagerElement(new TBodyElement(new TStructureText(3, "inner", -1)), 0);
        view.MakeBody(TextHolding(nested));
        view.root->AddListener(&log);
    }
    TPageView view;
    TManagerElement* nested;
    TMessageLog log;
};

}  // namespace

TEST(RootManager, ANewRootIsItsOwnCurrentManagerInEditModeAndRegistersItsDropSite) {
    EnsureGuiApplication();
    // A root without a port can't be built: the constructor throws kThrownMissingOrBadState.
    EXPECT_EQ(ThrownCode([] { TRootManager root(nullptr); }), kThrownMissingOrBadState);
    TPageView view;
    TPageManager* page = view.MakePage();
    EXPECT_EQ(page->GetCurrentManager(), page);
    EXPECT_EQ(page->GetRootManager(), page);
    EXPECT_EQ(page->IsEditMode(), 1);
    // A new root starts with invisibles shown; the view-state test depends on this.
    EXPECT_EQ(page->GetShowInvisible(), 1);
    EXPECT_EQ(page->GetKind(), ElementKind("page"));
    for (TElementKind kind :
         {ElementKind("page"), ElementKind("root"), ElementKind("mngr"), ElementKind("graf")})
        EXPECT_TRUE(page->IsKind(kind)) << kind;
    EXPECT_EQ(page->GetDrawingPort(), page->GetWindowPort());
    EXPECT_FALSE(page->GetDocumentURL().IsValid());
    EXPECT_FALSE(page->GetBaseURL().IsValid());
    // The new root has one drop site, the page itself.
    EXPECT_EQ(page->GetDragDropHandler()->CountDropSites(), 1);
    EXPECT_NE(page->GetDragDropHandler()->FindDropSite(page), nullptr);
}

TEST(RootManager, APlainRootSizesItsPortOnePixelLessAndAPageItsWholeSize) {
    EnsureGuiApplication();
    TPageView view;
    // A text manager over a drag port stands as a plain root, in place of a page.
    view.root.reset(new TTextManager(new TDragViewPort(&view)));
    view.root->SetBounds(TRect(0, 0, 800, 600));
    ASSERT_FALSE(view.contentSizes.empty());
    // A plain root gives its port one pixel less each way: 800 by 600 bounds give 799 by 599.
    EXPECT_EQ(view.contentSizes.back(), TPoint(799, 599));
    const size_t sizes = view.contentSizes.size();
    view.root->SetBounds(TRect(0, 0, 800, 600));
    // Setting the same bounds again passes no new size to the port.
    EXPECT_EQ(view.contentSizes.size(), sizes);

    // A page passes its full size, 800 by 600, to the port.
    view.MakePage()->SetBounds(TRect(0, 0, 800, 600));
    EXPECT_EQ(view.contentSizes.back(), TPoint(800, 600));
}

TEST(RootManager, TheCurrentManagerMovesWithItsActivityAndTheRootTellsOfIt) {
    TNestedPage page;
    TPageManager* root = page.view.page;
    root->Activate();
    EXPECT_TRUE(root->IsActive());
    // Activating the root tells its listeners once that the current manager is active.
    EXPECT_EQ(page.log.Count(kCurrentManagerActive), 1);
    EXPECT_EQ(ThrownCode([&] { root->SetCurrentManager(nullptr); }), kThrownMissingOrBadState);

    TMessageLog nestedLog;
    page.nested->AddListener(&nestedLog);
    // The log is cleared so the counts below hold only the messages from the switch to the nested
    // manager.
    page.log.messages.clear();
    root->SetCurrentManager(page.nested);
    EXPECT_EQ(root->GetCurrentManager(), page.nested);
    EXPECT_TRUE(page.nested->IsActive());
    EXPECT_FALSE(root->IsActive());
    // The root tells of the switch four ways: it stopped being current, it was deactivated, the
    // current manager changed, and the new one is active; the last two carry the nested manager as
    // their parameter.
    EXPECT_EQ(page.log.Count(kManagerStoppedBeingCurrent), 1);
    EXPECT_EQ(page.log.Count(kManagerDeactivated), 1);
    ASSERT_EQ(page.log.Count(kCurrentManagerChanged), 1);
    ASSERT_EQ(page.log.Count(kCurrentManagerActive), 1);
    for (const auto& [message, param] : page.log.messages)
        if (message == kCurrentManagerChanged || message == kCurrentManagerActive)
            EXPECT_EQ(param, page.nested);
    // The nested manager's own listeners hear that it became current and was activated.
    EXPECT_EQ(nestedLog.Count(kManagerBecameCurrent), 1);
    EXPECT_EQ(nestedLog.Count(kManagerActivated), 1);

    // The manager already current: no repaint and no message.
    page.view.ValidateRect(nullptr);
    const size_t told = page.log.messages.size() + nestedLog.messages.size();
    root->SetCurrentManager(page.nested);
    RECT dirty;
    EXPECT_FALSE(page.view.GetUpdateRect(&dirty));
    EXPECT_EQ(page.log.messages.size() + nestedLog.messages.size(), told);
    // nestedLog is destroyed before page, so it must leave the nested manager's listener list
    // first.
    page.nested->RemoveListener(&nestedLog);
}

TEST(RootManager, ACopyHasNoPortItsOwnTreeAndAppearanceAndIsInEditMode) {
    TNestedPage page;
    TPageManager* root = page.view.page;
    root->GetAppearance()->fTextColor = TRGBColor(1, 2, 3);
    // The colour and browse mode are set on the original so the test can show that the copy takes
    // the appearance but starts in edit mode again.
    root->SetBrowseMode(1);
    std::unique_ptr<THTMLElement> clone(root->Clone());
    auto* copy = static_cast<TPageManager*>(clone.get());
    EXPECT_EQ(copy->GetKind(), ElementKind("page"));
    EXPECT_EQ(copy->GetWindowPort(), nullptr);
    EXPECT_EQ(copy->GetCurrentManager(), copy);
    EXPECT_EQ(copy->IsEditMode(), 1);
    EXPECT_NE(copy->GetAppearance(), root->GetAppearance());
    EXPECT_EQ(copy->GetAppearance()->fTextColor, TRGBColor(1, 2, 3));
    ASSERT_NE(copy->GetBody(), nullptr);
    EXPECT_NE(copy->GetBody(), root->GetBody());
    EXPECT_NE(copy->GetBody()->GetElementAt(2), nullptr);
    // The copy's body holds its own copy of the embedded manager at offset 2, not the original
    // one.
    EXPECT_NE(copy->GetBody()->GetElementAt(2), page.nested);
    // With no port, the copy can't take bounds: SetBounds throws.
    EXPECT_EQ(ThrownCode([&] { copy->SetBounds(TRect(0, 0, 10, 10)); }), kThrownMissingOrBadState);
}

TEST(RootManager, BrowseModeSwitchesOnceAndEverySwitchSyncsTheOpenPages) {
    // The registry is declared before the page, so it outlives the root and can count the forget
    // when the root is reset.
    TCountingRegistry registry;
    TNestedPage page;
    TPageManager* root = page.view.page;
    root->SetBrowseMode(1);
    root->SetBrowseMode(1);
    // Each SetBrowseMode call syncs the open pages, so there are two syncs, but only the first
    // call changes the mode and sends kEditModeSwitched.
    EXPECT_EQ(registry.syncs, 2);
    EXPECT_EQ(page.log.Count(kEditModeSwitched), 1);
    EXPECT_EQ(root->IsEditMode(), 0);
    EXPECT_EQ(page.nested->IsEditMode(), 0);
    // In browse mode nothing else becomes current.
    root->SetCurrentManager(page.nested);
    // The request is ignored in browse mode, so the root stays current.
    EXPECT_EQ(root->GetCurrentManager(), root);
    root->SetBrowseMode(0);
    EXPECT_EQ(page.log.Count(kEditModeSwitched), 2);
    EXPECT_EQ(root->IsEditMode(), 1);
    page.view.root.reset();
    // Destroying the root makes the registry forget it once.
    EXPECT_EQ(registry.forgotten, 1);
}

TEST(RootManager, APendingSyncIgnoresPresses) {
    TCountingRegistry registry;
    TNestedPage page;
    registry.pending = 1;
    // While the registry has a sync pending, the root makes no action for a press.
    EXPECT_EQ(page.view.page->RouteMouseDown(TMouseEvent(1, TPoint(5, 5), 0), 1), nullptr);
}

TEST(RootManager, URLNoticesReachTheListenersWhileBroadcastingIsOff) {
    TNestedPage page;
    TPageManager* root = page.view.page;
    // With broadcasting off, the broadcast below doesn't reach the log, but the URL notice still
    // does, carrying the pointer it was given.
    root->fBroadcasting = 0;
    int notice = 7;
    root->PostURLNotice(&notice);
    root->BroadcastMessage(kCurrentManagerChanged, root);
    ASSERT_EQ(page.log.messages.size(), 1u);
    EXPECT_EQ(page.log.messages[0], std::make_pair(long(kURLNotice), static_cast<void*>(&notice)));
    // Posting the notice leaves the broadcasting flag as it was.
    EXPECT_EQ(root->fBroadcasting, 0);
}

TEST(RootManager, TheViewStateIsTheShowInvisibleFlag) {
    TNestedPage page;
    TPageManager* root = page.view.page;
    // The state is taken while invisibles are shown; Reformat(0) turns them off, SetViewState
    // brings them back, and the state must then be freed.
    void* state = root->GetViewState();
    root->Reformat(0);
    EXPECT_EQ(root->GetShowInvisible(), 0);
    root->SetViewState(state);
    EXPECT_EQ(root->GetShowInvisible(), 1);
    root->FreeViewState(state);
}

TEST(RootManager, APressOutsideTheCurrentNestedManagerMakesTheRootCurrentAgain) {
    TNestedPage page;
    TPageManager* root = page.view.page;
    root->Activate();
    root->SetCurrentManager(page.nested);
    TRect inner;
    page.nested->GetBounds(inner);
    std::unique_ptr<TCommandAction> action(
        root->RouteMouseDown(TMouseEvent(1, TPoint(inner.right + 30, inner.top + 2), 0), 1));
    EXPECT_NE(action, nullptr);
    EXPECT_EQ(root->GetCurrentManager(), root);
    EXPECT_TRUE(root->IsActive());

    root->Deactivate();
    EXPECT_FALSE(root->IsActive());
    // Once the root is deactivated, its selection is drawn in the inactive mode.
    EXPECT_EQ(root->GetSelectionSpecifier().drawingMode, kSelectionInactive);
}

TEST(RootManager, TextRootsShowTheIBeamInEditModeAndTheArrowInBrowseMode) {
    TNestedPage page;
    TPageManager* root = page.view.page;
    LoadCursors();
    SetCursorShape(1);
    const HCURSOR ibeam = GetCursor();
    SetCursorShape(0);
    const HCURSOR arrow = GetCursor();
    // Shapes 1 and 0 must give different cursors, or the checks below couldn't tell edit mode from
    // browse mode.
    ASSERT_NE(ibeam, arrow);
    // AdjustCursor returns 1 when it has set the cursor: the I-beam over text in edit mode, the
    // arrow in browse mode.
    EXPECT_EQ(root->AdjustCursor(TPoint(8, 8)), 1);
    EXPECT_EQ(GetCursor(), ibeam);
    root->SetBrowseMode(1);
    EXPECT_EQ(root->AdjustCursor(TPoint(8, 8)), 1);
    EXPECT_EQ(GetCursor(), arrow);
}

TEST(RootManager, TheSelectedFormElementIsTheFormBoundarySelectedInTheBody) {
    EnsureGuiApplication();
    // The kind "newf" is what marks this box as a form boundary.
    class TFormBoundary : public TBoxElement {
    public:
        THTMLElement* Clone() const override { return new TFormBoundary(*this); }
        TElementKind GetKind() const override { return ElementKind("newf"); }
    };
    TPageView view;
    TPageManager* root = view.MakePage();
    auto* form = new TFormBoundary;
    view.MakeBody(TextHolding(form));
    EXPECT_EQ(root->GetSelectedFormElement(), nullptr);
    root->SetSelection(TRangeSpecifier(2, 3));
    // A selection of 2..3 covers exactly the boundary at the "#".
    EXPECT_EQ(root->GetSelectedFormElement(), form);
    root->SetSelection(TRangeSpecifier(1, 3));
    // A selection of 1..3 also takes in the "b", so it isn't just the boundary and no form element
    // is answered.
    EXPECT_EQ(root->GetSelectedFormElement(), nullptr);
}
