/*
 * Tests CFileDialog by queuing a zero-delay timer that, once DoModal's loop is running, picks a
 * path or cancels and ends the dialog. What the dialog answers is then checked.
 */
#include "platform/mfc/file_dialog.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <string>

#include "platform/mfc/tests/qt_app.h"
#include "testing/scratch_folder.h"

TEST(FileDialog, SaveDialogAnswersThePathAndTheFilter) {
    TestApplication();
    ScratchFolder scratch;
    const std::string& folder = scratch.Path();
    CFileDialog dialog(FALSE, nullptr, (folder + "/image1.gif").c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       "GIF Files (*.gif)|*.gif|JPEG Files (*.jpg)|*.jpg;*.jpeg||");
    // The filter string holds two description|pattern pairs, ended by the doubled bar.
    EXPECT_EQ(dialog.GetFilterCount(), 2);
    std::string chosen = folder + "/photo.jpg";
    QTimer::singleShot(0, [&] {
        // Filter index 2 is the JPEG pair, as nFilterIndex confirms below.
        dialog.SelectPath(chosen.c_str(), 2);
        dialog.EndDialog(IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(std::string(dialog.GetPathName()), chosen);
    EXPECT_EQ(dialog.nFilterIndex, 2u);
    // The extension comes back without its dot.
    EXPECT_EQ(dialog.GetFileName(), "photo.jpg");
    EXPECT_EQ(dialog.GetFileExt(), "jpg");
}

TEST(FileDialog, CancelAnswersIDCANCEL) {
    TestApplication();
    CFileDialog dialog(TRUE);
    QTimer::singleShot(0, [&] { dialog.EndDialog(IDCANCEL); });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.GetPathName(), "");
}
