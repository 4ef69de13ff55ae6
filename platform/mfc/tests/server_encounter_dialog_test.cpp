#include "platform/mfc/server_encounter_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "platform_mfc_tests";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

}  // namespace

TEST(ServerEncounterDialog, ShowsThePathAndAsksAboutTheServer) {
    App();
    CServerEncounterDialog dialog("/srv/share/page.htm", "SRV");
    EXPECT_TRUE(dialog.OnInitDialog());
    EXPECT_EQ(dialog.GetDlgItemText(CServerEncounterDialog::IDC_PATH), "/srv/share/page.htm");
    EXPECT_EQ(dialog.GetDlgItemText(CServerEncounterDialog::IDC_SERVER), "SRV?");
    EXPECT_EQ(dialog.GetDlgItemText(1), "");
}

TEST(ServerEncounterDialog, OKAndCancelCloseIt) {
    App();
    for (int answer : {IDOK, IDCANCEL}) {
        CServerEncounterDialog dialog("/p", "S");
        QTimer::singleShot(0, [&dialog, answer] { dialog.EndDialog(answer); });
        EXPECT_EQ(dialog.DoModal(), answer);
    }
}
