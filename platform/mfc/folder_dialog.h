#pragma once
// The shell's folder browser: a dialog that picks one existing folder of the file system,
// opened at a given folder.

#include "platform/win32/cstring.h"
#include "platform/win32/types.h"

class CWnd;

class CFolderDialog {
public:
    CFolderDialog(CWnd* owner, const char* title, const char* initialFolder);
    ~CFolderDialog();
    CFolderDialog(const CFolderDialog&) = delete;
    CFolderDialog& operator=(const CFolderDialog&) = delete;

    // IDOK with a chosen folder, or IDCANCEL.
    int DoModal();
    void EndDialog(int result);
    CString GetFolderPath() const { return fFolder; }
    CString GetTitle() const;
    // The folder the dialog shows selected, and choosing one the way a user would.
    CString GetSelectedFolder() const;
    void SelectFolder(const char* path);

    // Runs the procedure once, from inside the next dialog's own event loop, as soon as it
    // shows: a caller without an event loop of its own answers the dialog through it.
    typedef void (*ShownProc)(CFolderDialog* dialog, void* clientData);
    static void WhenNextShown(ShownProc proc, void* clientData);

private:
    struct TWindow;
    TWindow* fWindow;
    CString fFolder;
};
