/*
 * Presents an MFC-style folder picker through a non-native, directory-only QFileDialog. DoModal
 * stores the first selected path when the dialog is accepted, while GetSelectedFolder reads the
 * dialog's live selection. WhenNextShown parks a callback in file-level state shared by every
 * instance. The next DoModal on any instance takes it, clears it and queues it to run once that
 * dialog's event loop is running.
 */
#include "platform/mfc/folder_dialog.h"

#include <QFileDialog>
#include <QMetaObject>
#include <QTimer>

struct CFolderDialog::TWindow {
    QFileDialog dialog;
};

namespace {

CFolderDialog::ShownProc gShownProc;
void* gShownData;

}  // namespace

CFolderDialog::CFolderDialog(CWnd*, const char* title, const char* initialFolder) : fWindow(new TWindow) {
    QFileDialog& dialog = fWindow->dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (title)
        dialog.setWindowTitle(QString::fromLocal8Bit(title));
    // An empty initial folder is ignored, just like a null one.
    if (initialFolder && *initialFolder)
        SelectFolder(initialFolder);
}

CFolderDialog::~CFolderDialog() { delete fWindow; }

int CFolderDialog::DoModal() {
    if (gShownProc) {
        ShownProc proc = gShownProc;
        void* data = gShownData;
        // The callback is cleared before exec, so it serves a single dialog, even if it opens
        // another one itself.
        gShownProc = nullptr;
        // A zero-delay timer fires from inside exec's loop, after the dialog is shown. Because the
        // dialog is the timer's context, the call is dropped if the dialog is destroyed first.
        QTimer::singleShot(0, &fWindow->dialog, [this, proc, data] { proc(this, data); });
    }
    QFileDialog& dialog = fWindow->dialog;
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return IDCANCEL;
    fFolder = dialog.selectedFiles().first().toLocal8Bit().constData();
    return IDOK;
}

void CFolderDialog::EndDialog(int result) {
    // accept() runs the dialog's own checks of the chosen folder, as the Choose button does.
    if (result == IDOK)
        QMetaObject::invokeMethod(&fWindow->dialog, "accept", Qt::DirectConnection);
    else
        fWindow->dialog.reject();
}

CString CFolderDialog::GetTitle() const { return fWindow->dialog.windowTitle().toLocal8Bit().constData(); }

CString CFolderDialog::GetSelectedFolder() const {
    QStringList selected = fWindow->dialog.selectedFiles();
    return selected.isEmpty() ? CString() : CString(selected.first().toLocal8Bit().constData());
}

void CFolderDialog::SelectFolder(const char* path) {
    QString folder = QString::fromLocal8Bit(path);
    // The folder becomes both the directory being browsed and the current selection.
    fWindow->dialog.setDirectory(folder);
    fWindow->dialog.selectFile(folder);
}

void CFolderDialog::WhenNextShown(ShownProc proc, void* clientData) {
    gShownProc = proc;
    gShownData = clientData;
}
