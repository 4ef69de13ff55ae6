/*
 * Presents an MFC-style open or save dialog through a non-native QFileDialog. The constructor sets
 * the accept and file modes, the overwrite prompt, the default suffix and the starting name. It
 * also converts the MFC filter string into Qt name filters, which are kept beside the dialog.
 * DoModal matches the 1-based nFilterIndex to those filters before running, then writes the chosen
 * path and filter back afterwards. GetFileName and GetFileExt split the path stored by the last
 * accepted DoModal.
 */
#include "platform/mfc/file_dialog.h"

#include <QFileDialog>
#include <QMetaObject>
#include <QStringList>

struct CFileDialog::TWindow {
    QFileDialog dialog;
    QStringList filters;
};

namespace {

// "Name (*.gif)|*.gif|Other|*.jpg;*.jpeg||" → Qt's "Name (*.gif *.jpg)" entries.
QStringList QtFilters(const char* filter) {
    QStringList out;
    if (!filter)
        return out;
    QStringList parts = QString::fromLatin1(filter).split('|');
    // Parts are read in pairs of display text and patterns, and an empty text ends the list. For
    // example, "Name (*.gif)|*.gif|Other|*.jpg;*.jpeg||" splits into six parts. The pairs at 0 and
    // 2 give "Name (*.gif)" and "Other (*.jpg *.jpeg)", and the empty part 4 stops the loop.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        // Everything from " (" on in the display text is dropped, so the patterns shown come from
        // the second part of the pair.
        out << parts[i].section(" (", 0, 0) + " (" + patterns + ")";
    }
    return out;
}

}  // namespace

CFileDialog::CFileDialog(BOOL openFileDialog, const char* defaultExtension, const char* fileName, DWORD flags,
                         const char* filter)
    : fWindow(new TWindow) {
    QFileDialog& dialog = fWindow->dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(openFileDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(openFileDialog ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // The overwrite prompt is switched off whenever OFN_OVERWRITEPROMPT is absent.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(flags & OFN_OVERWRITEPROMPT));
    if (defaultExtension)
        dialog.setDefaultSuffix(QString::fromLatin1(defaultExtension));
    fWindow->filters = QtFilters(filter);
    if (!fWindow->filters.isEmpty())
        dialog.setNameFilters(fWindow->filters);
    if (fileName)
        dialog.selectFile(QString::fromLocal8Bit(fileName));
}

CFileDialog::~CFileDialog() { delete fWindow; }

int CFileDialog::DoModal() {
    QFileDialog& dialog = fWindow->dialog;
    // nFilterIndex counts from 1. A value of 0, or one past the list, leaves Qt's default filter.
    if (nFilterIndex >= 1 && static_cast<int>(nFilterIndex) <= fWindow->filters.size())
        dialog.selectNameFilter(fWindow->filters[nFilterIndex - 1]);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return IDCANCEL;
    fPathName = dialog.selectedFiles().first().toLocal8Bit().constData();
    int index = fWindow->filters.indexOf(dialog.selectedNameFilter());
    // A selected filter that is not in the list, as when none were given, reports index 1.
    nFilterIndex = index >= 0 ? static_cast<DWORD>(index + 1) : 1;
    return IDOK;
}

void CFileDialog::EndDialog(int result) {
    // accept() runs the dialog's own checks of the typed name, as the OK button does.
    if (result == IDOK)
        QMetaObject::invokeMethod(&fWindow->dialog, "accept", Qt::DirectConnection);
    else
        fWindow->dialog.reject();
}

void CFileDialog::SelectPath(const char* path, DWORD filterIndex) {
    if (filterIndex >= 1 && static_cast<int>(filterIndex) <= fWindow->filters.size())
        fWindow->dialog.selectNameFilter(fWindow->filters[filterIndex - 1]);
    fWindow->dialog.selectFile(QString::fromLocal8Bit(path));
}

int CFileDialog::GetFilterCount() const { return static_cast<int>(fWindow->filters.size()); }

CString CFileDialog::GetFileName() const {
    int slash = -1;
    // Only '/' counts as a separator. "/tmp/a.gif" gives "a.gif"; with no slash, slash stays -1
    // and Mid(0) returns the whole path.
    for (int i = 0; i < fPathName.GetLength(); ++i)
        if (fPathName.GetAt(i) == '/')
            slash = i;
    return fPathName.Mid(slash + 1);
}

CString CFileDialog::GetFileExt() const {
    CString name = GetFileName();
    int dot = -1;
    for (int i = 0; i < name.GetLength(); ++i)
        if (name.GetAt(i) == '.')
            dot = i;
    // The last dot wins: "a.tar.gz" gives "gz", and a name without a dot gives an empty string.
    return dot < 0 ? CString() : name.Mid(dot + 1);
}
