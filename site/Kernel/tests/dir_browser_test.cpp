/*
 * Drives the folder browser through a hook that answers the next folder dialog in place of a user.
 * AnswerDialog records the title and starting folder the dialog shows, then picks a folder or
 * cancels. The test arms the hook before each Browse call. It checks that a trailing separator is
 * dropped from the starting folder, and that a cancel leaves the chosen folder empty.
 */
#include "site/Kernel/dir_browser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/mfc/folder_dialog.h"
#include "platform/win32/device_context.h"
#include "testing/scratch_folder.h"

namespace {

struct Answer {
    std::string shownTitle, shownFolder, pick;
    bool cancel;
};

// Gets the Answer passed to WhenNextShown as data. The title and folder are read before
// SelectFolder, so they record what the dialog opened with, not the pick.
void AnswerDialog(CFolderDialog* dialog, void* data) {
    auto* a = static_cast<Answer*>(data);
    a->shownTitle = static_cast<const char*>(dialog->GetTitle());
    a->shownFolder = static_cast<const char*>(dialog->GetSelectedFolder());
    if (!a->cancel)
        dialog->SelectFolder(a->pick.c_str());
    dialog->EndDialog(a->cancel ? IDCANCEL : IDOK);
}

TEST(DirBrowserTest, OpensAtTheFolderWithoutItsSeparatorAndAnswersTheChoice) {
    EnsureGuiApplication();
    ScratchFolder scratch;
    const std::string site = scratch.Path("site"), pages = scratch.Path("site/pages");
    std::filesystem::create_directories(pages);
    CDirBrowser browser(nullptr);
    Answer answer{"", "", pages, false};
    CFolderDialog::WhenNextShown(AnswerDialog, &answer);
    // Browse answers 1 after OK and 0 after cancel. The trailing "/" passed here must be gone from
    // both the browser's initial folder and the folder the dialog shows.
    ASSERT_EQ(browser.Browse((site + "/").c_str()), 1);
    EXPECT_EQ(std::string(browser.GetInitialDir()), site);
    EXPECT_EQ(answer.shownFolder, site);
    EXPECT_EQ(answer.shownTitle, "Choose a folder of the site:");
    EXPECT_EQ(std::string(browser.GetDir()), pages);

    CDirBrowser cancelled(nullptr);
    Answer none{"", "", "", true};
    CFolderDialog::WhenNextShown(AnswerDialog, &none);
    EXPECT_EQ(cancelled.Browse((site + "/").c_str()), 0);
    EXPECT_EQ(cancelled.GetDir(), "");
}

}  // namespace
