/*
 * Shows a modal Qt dialog with a prompt, a path line, a server line and OK and Cancel buttons,
 * behind MFC-style dialog calls. The constructor builds the widgets. DoModal fills the labels
 * through OnInitDialog and then runs the dialog. The buttons end it through EndDialog with IDOK or
 * IDCANCEL. GetDlgItemText reads the two name labels back by control id.
 */
#include "platform/mfc/server_encounter_dialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

#include "platform/win32/resources.h"

struct CServerEncounterDialog::TWindow {
    QDialog dialog;
    QLabel* prompt;
    QLabel* path;
    QLabel* server;
};

CServerEncounterDialog::CServerEncounterDialog(const char* path, const char* serverName)
    : fPath(path), fServerName(serverName), fWindow(new TWindow) {
    QDialog& dialog = fWindow->dialog;
    const char* prompt = AfxFindString(IDD);
    // The title string is looked up by its id twice, and is empty when the table has no entry for
    // it.
    dialog.setWindowTitle(QString::fromUtf8(AfxFindString(57344) ? AfxFindString(57344) : ""));
    auto* layout = new QVBoxLayout(&dialog);
    fWindow->prompt = new QLabel(QString::fromUtf8(prompt ? prompt : ""), &dialog);
    fWindow->path = new QLabel(&dialog);
    fWindow->server = new QLabel(&dialog);
    // Plain text makes the names show literally, even when they contain markup characters.
    fWindow->path->setTextFormat(Qt::PlainText);
    fWindow->server->setTextFormat(Qt::PlainText);
    layout->addWidget(fWindow->prompt);
    layout->addWidget(fWindow->path);
    layout->addWidget(fWindow->server);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    // The button box's signals end the dialog with the Win32 result codes, which exec then
    // returns.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [this] { EndDialog(IDOK); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, [this] { EndDialog(IDCANCEL); });
}

CServerEncounterDialog::~CServerEncounterDialog() { delete fWindow; }

BOOL CServerEncounterDialog::OnInitDialog() {
    // Names are in the system code page; the layer shows them as Latin-1, byte for rune.
    fWindow->path->setText(QString::fromLatin1(fPath.GetString()));
    fWindow->server->setText(QString::fromLatin1((fServerName + "?").GetString()));
    return TRUE;
}

int CServerEncounterDialog::DoModal() {
    OnInitDialog();
    int result = fWindow->dialog.exec();
    // Any other result counts as a cancel, such as the 0 that Escape or closing the dialog's
    // window gives.
    return result == IDOK ? IDOK : IDCANCEL;
}

void CServerEncounterDialog::EndDialog(int result) { fWindow->dialog.done(result); }

CString CServerEncounterDialog::GetDlgItemText(int id) const {
    const QLabel* label = id == IDC_PATH ? fWindow->path : id == IDC_SERVER ? fWindow->server : nullptr;
    // Converting back to Latin-1 restores the bytes that OnInitDialog widened one to one. Any
    // other id gives an empty string.
    return label ? CString(label->text().toLatin1().constData()) : CString();
}
