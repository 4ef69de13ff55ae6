// The display chooser of a details window: its modes, the bar between its panes, the folder
// drop-down of its tool bar, the states of its buttons and the window closing with its folder.

#include <filesystem>
#include <fstream>

#include "site/window/chooser/easy_scroll.h"
#include "site/window/chooser/folder_drop_down.h"
#include "site/window/chooser/site_display_toolbar.h"
#include "site/window/chooser/tests/details_window_fixture.h"
#include "site/window/displays/details_display.h"
#include "site/window/displays/edit_support.h"
#include "site/window/commands/site_commands.h"

class DisplayChooserTest : public DetailsWindow {
protected:
    // Writes the files before calling Open, so the site opens with the nested folders and the page
    // already present. The three-level chain gives the drop-down test a path to list and the
    // deletion test an ancestor to remove.
    void OpenWithNestedFolders() {
        std::filesystem::create_directories(site + "/one/two/three");
        std::ofstream(site + "/one/two/three/deep.html") << "<html><head><title>Deep</title></head><body></body></html>";
        Open(site);
        // ASSERT_TRUE inside a void helper returns only from the helper, so a test that calls it
        // keeps running after a failure.
        ASSERT_TRUE(IsSiteOpen());
    }
};

TEST_F(DisplayChooserTest, TakesItsModeFromTheSiteSetting) {
    // Each pair is {detailsMode setting, expected display mode}. Settings 1, 2 and 3 give modes 0,
    // 1 and 2, while 0 and the out-of-range 4 both give mode 0.
    const int cases[][2] = {{1, 0}, {2, 1}, {3, 2}, {0, 0}, {4, 0}};
    Open(site);
    for (const auto& [setting, mode] : cases) {
        // The setting is changed before NewWindow, so each case checks a freshly made chooser.
        editor.detailsMode = setting;
        CDisplayChooser* chooser = NewWindow(SiteRoot());
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->GetDisplayMode(), mode) << "DetailsMode " << setting;
    }
}

TEST_F(DisplayChooserTest, KeepsTheLinksPaneWithinTheWindow) {
    Open(site);
    CDisplayChooser* chooser = NewWindow(SiteRoot());
    ASSERT_NE(chooser, nullptr);
    // The chooser is sized through its parent view, so each MoveWindow on the view lays the panes
    // out again.
    CWnd* view = chooser->GetParent();
    view->MoveWindow(0, 0, 700, 100);
    RECT links;
    chooser->GetLinksHost()->GetClientRect(&links);
    EXPECT_EQ(links.bottom, 22);  // 100 - 78
    view->MoveWindow(0, 0, 700, 400);
    RECT bar = chooser->GetBarRect();
    POINT grab{200, (bar.top + bar.bottom) / 2};
    // The bar's middle is read again on every drag, because the previous drag moved the bar. Each
    // drag sends a press, a move by dy and a release at the same x.
    auto drag = [&](int dy) {
        RECT now = chooser->GetBarRect();
        grab.y = (now.top + now.bottom) / 2;
        chooser->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(grab.x, grab.y));
        chooser->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(grab.x, grab.y + dy));
        chooser->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(grab.x, grab.y + dy));
    };
    // Dragging 300 pixels up in a 400-pixel view asks for more than fits. The links pane stops at
    // 322, the same 78-pixel allowance seen at height 100.
    drag(-300);
    EXPECT_EQ(chooser->GetLinksPaneHeight(), 322);  // 400 - 78
    // Dragging 300 pixels down stops at 30, the least height the links pane keeps.
    drag(300);
    EXPECT_EQ(chooser->GetLinksPaneHeight(), 30);
    // The tool bar keeps its least width in a narrow window.
    view->MoveWindow(0, 0, 500, 400);
    RECT tools;
    chooser->GetToolBar()->GetClientRect(&tools);
    // 548 is wider than the 500-pixel view, because the tool bar is not shrunk below that width.
    EXPECT_EQ(tools.right, 548);
}

TEST_F(DisplayChooserTest, ShowsAFilesFolderAndTheFileInTheLinksPane) {
    Open(site);
    // A window opened on a file lists the file's folder, here the site root. The file itself goes
    // to the links pane.
    CDisplayChooser* chooser = NewWindow(At("ch01.en.html"));
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(chooser->GetCurrentURL() == SiteRoot());
    EXPECT_TRUE(chooser->GetLinksDisplay()->GetShownURL() == At("ch01.en.html"));
    CURLListCtrl* list = chooser->GetListDisplay();
    chooser->ShowURL(At("ch02.en.html"));
    // Showing a sibling in the same folder keeps the same list control. Only the links pane
    // follows.
    EXPECT_EQ(chooser->GetListDisplay(), list);
    EXPECT_TRUE(chooser->GetLinksDisplay()->GetShownURL() == At("ch02.en.html"));
}

TEST_F(DisplayChooserTest, ListsThePathOfTheFolderInItsDropDown) {
    OpenWithNestedFolders();
    CDisplayChooser* chooser = NewWindow(At("one/two/three/"));
    ASSERT_NE(chooser, nullptr);
    CFolderDropDown* list = chooser->GetToolBar()->GetDropDown();
    std::vector<std::pair<std::string, int>> entries;
    for (int i = 0; i < list->GetCount(); ++i)
        entries.emplace_back(list->GetLBText(i).GetString(), int(list->GetItemData(i) >> 16));
    std::vector<std::pair<std::string, int>> expected = {
        {site, 0}, {"one", 1}, {"two", 2}, {"three", 3}, {"Missing Links", 0}, {"Local Files", 0}, {"External URLs", 0}};
    EXPECT_EQ(entries, expected);
    // The selected item is index 3, "three", the folder the window was opened on.
    EXPECT_EQ(list->GetCurSel(), 3);
    // Choosing the folder shown does nothing; choosing another shows it.
    CURLListCtrl* shown = chooser->GetListDisplay();
    list->ChooseItem(3);
    EXPECT_EQ(chooser->GetListDisplay(), shown);
    list->ChooseItem(1);
    EXPECT_TRUE(chooser->GetCurrentURL() == At("one/"));
    // The external pseudo-folder's index is found by its text rather than taken from the expected
    // list.
    int externals = -1;
    for (int i = 0; i < list->GetCount(); ++i)
        if (std::string(list->GetLBText(i)) == "External URLs")
            externals = i;
    list->ChooseItem(externals);
    EXPECT_TRUE(chooser->GetCurrentURL() == TURLHandle(kExternalFolder, nullptr));
    // Choosing the external pseudo-folder replaces the list display with a CExternalsDisplay.
    EXPECT_NE(dynamic_cast<CExternalsDisplay*>(chooser->GetListDisplay()), nullptr);
}

namespace {
// A button's state as the tool bar's update gives it.
class TProbe : public CCmdUI {
public:
    // Each field starts at -1, so a state the update never set can be told apart from FALSE or 0.
    void Enable(BOOL on) override { enabled = on; }
    void SetCheck(int check) override { checked = check; }
    BOOL enabled = -1;
    int checked = -1;
};
// The probe's address goes to the chooser as WPARAM. The chooser's update answers through the
// overridden Enable and SetCheck, and the probe comes back by value with whatever was set.
TProbe Ask(CDisplayChooser* chooser, UINT id) {
    TProbe probe;
    // m_nID chooses which command the chooser reports on.
    probe.m_nID = id;
    chooser->SendMessage(CDisplayChooser::kStateRequest, reinterpret_cast<WPARAM>(&probe), CDisplayChooser::kStateAsk);
    return probe;
}
}  // namespace

TEST_F(DisplayChooserTest, AnswersTheToolBarsStatesForTheSelection) {
    Open(site);
    CDisplayChooser* chooser = NewWindow(SiteRoot());
    ASSERT_NE(chooser, nullptr);
    CURLListCtrl* list = chooser->GetListDisplay();
    SetEditFocus(list);
    list->LoseEditFocus();
    EXPECT_FALSE(Ask(chooser, 40249).enabled);  // nothing selected: no delete
    EXPECT_FALSE(Ask(chooser, 40254).enabled);  // the root has no display parent
    EXPECT_TRUE(Ask(chooser, 40252).enabled);   // a new folder in a site folder
    // 40428 and 40429 are the check states of two mode commands. Sending 40429 below switches to
    // mode 1 and moves the check to it.
    EXPECT_EQ(Ask(chooser, 40428).checked, 1);
    EXPECT_EQ(Ask(chooser, 40429).checked, 0);
    // Selecting a single row makes the selection-dependent commands report for that one page.
    list->SetItemState(list->FindRow(At("ch07.en.html")), LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_TRUE(Ask(chooser, 40249).enabled);
    EXPECT_TRUE(Ask(chooser, 40247).enabled);
    EXPECT_TRUE(Ask(chooser, 40250).enabled);  // others link to it
    EXPECT_FALSE(Ask(chooser, 40253).enabled); // not a missing link
    chooser->SendMessage(WM_COMMAND, 40429);
    EXPECT_EQ(chooser->GetDisplayMode(), 1);
    EXPECT_EQ(Ask(chooser, 40429).checked, 1);
    // Mode 1 hides the links pane.
    EXPECT_FALSE(chooser->GetLinksHost()->IsWindowVisible());
}

TEST_F(DisplayChooserTest, ClosesWhenItsFolderIsDeleted) {
    OpenWithNestedFolders();
    CDisplayChooser* chooser = NewWindow(At("one/two/"));
    ASSERT_NE(chooser, nullptr);
    // Only the handle is kept, because the frame object may be destroyed with its window. IsWindow
    // then tests the handle alone.
    HWND frame = FrameOf(chooser)->GetSafeHwnd();
    TZQArray<TURLHandle> gone;
    // Deleting "one/", an ancestor of the shown "one/two/", must close the window too.
    gone.Append(At("one/"));
    ASSERT_TRUE(DeleteURLs(gone));
    // Pending messages are pumped first, so any close posted during the delete has run before the
    // check.
    AfxPumpMessages();
    EXPECT_FALSE(IsWindow(frame));
}
