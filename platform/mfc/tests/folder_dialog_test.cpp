/*
 * Tests CFolderDialog through WhenNextShown, which registers a callback to run when the dialog is
 * next shown. The callback reads the folder the dialog opened at, selects another folder and ends
 * the dialog, so DoModal's answer and the kept path can be checked.
 */
#include "platform/mfc/folder_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/mfc/tests/qt_app.h"
#include "testing/scratch_folder.h"

TEST(FolderDialog, OpensAtTheInitialFolderAndAnswersTheChosenOne) {
    TestApplication();
    ScratchFolder scratch;
    const std::string start = scratch.Path("site"), chosen = scratch.Path("site/pages");
    // create_directories makes both the start folder and the chosen folder inside it.
    std::filesystem::create_directories(chosen);
    CFolderDialog dialog(nullptr, "Pick the site", start.c_str());
    EXPECT_EQ(dialog.GetTitle(), "Pick the site");
    // The callback takes a function and a data pointer, so the captureless lambda reads and writes
    // through this struct.
    struct Seen {
        std::string selected, chosen;
    } seen{"", chosen};
    CFolderDialog::WhenNextShown(
        [](CFolderDialog* d, void* data) {
            auto* s = static_cast<Seen*>(data);
            s->selected = static_cast<const char*>(d->GetSelectedFolder());
            d->SelectFolder(s->chosen.c_str());
            d->EndDialog(IDOK);
        },
        &seen);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(seen.selected, start);
    EXPECT_EQ(std::string(dialog.GetFolderPath()), chosen);
}

TEST(FolderDialog, CancelAnswersIDCANCELWithNoFolder) {
    TestApplication();
    CFolderDialog dialog(nullptr, nullptr, nullptr);
    CFolderDialog::WhenNextShown([](CFolderDialog* d, void*) { d->EndDialog(IDCANCEL); }, nullptr);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.GetFolderPath(), "");
}
