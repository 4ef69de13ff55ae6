/*
 * Tests the server encounter dialog: its text controls after OnInitDialog, and that EndDialog
 * called from the event loop ends DoModal with the given answer.
 */
#include "platform/mfc/server_encounter_dialog.h"

#include <gtest/gtest.h>

#include <QTimer>

#include "platform/mfc/tests/qt_app.h"

TEST(ServerEncounterDialog, ShowsThePathAndAsksAboutTheServer) {
    TestApplication();
    CServerEncounterDialog dialog("/srv/share/page.htm", "SRV");
    EXPECT_TRUE(dialog.OnInitDialog());
    EXPECT_EQ(dialog.GetDlgItemText(CServerEncounterDialog::IDC_PATH), "/srv/share/page.htm");
    // The server name is shown with a question mark added.
    EXPECT_EQ(dialog.GetDlgItemText(CServerEncounterDialog::IDC_SERVER), "SRV?");
    EXPECT_EQ(dialog.GetDlgItemText(1), "");
}

TEST(ServerEncounterDialog, OKAndCancelCloseIt) {
    TestApplication();
    for (int answer : {IDOK, IDCANCEL}) {
        CServerEncounterDialog dialog("/p", "S");
        // A zero-delay timer fires once DoModal's loop is running, closing the dialog from inside
        // it.
        QTimer::singleShot(0, [&dialog, answer] { dialog.EndDialog(answer); });
        EXPECT_EQ(dialog.DoModal(), answer);
    }
}
