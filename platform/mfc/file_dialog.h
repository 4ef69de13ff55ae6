#pragma once
// The common file dialog: open or save, with MFC's filter text ("GIF Files (*.gif)|*.gif|...||")
// and the chosen path and filter index afterwards.

#include "platform/win32/cstring.h"
#include "platform/win32/types.h"

enum : DWORD {
    OFN_HIDEREADONLY = 0x00000004,
    OFN_OVERWRITEPROMPT = 0x00000002,
};

class CFileDialog {
public:
    CFileDialog(BOOL openFileDialog, const char* defaultExtension = nullptr, const char* fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char* filter = nullptr);
    virtual ~CFileDialog();
    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;

    // IDOK with a chosen path, or IDCANCEL.
    int DoModal();
    void EndDialog(int result);
    CString GetPathName() const { return fPathName; }
    CString GetFileName() const;
    CString GetFileExt() const;
    // 1-based, as MFC's nFilterIndex; set before DoModal to preselect.
    DWORD nFilterIndex = 1;

    // The filter names of the dialog, one per filter pair.
    int GetFilterCount() const;
    // Chooses a path the way a user would, while the dialog is shown.
    void SelectPath(const char* path, DWORD filterIndex);

private:
    struct TWindow;
    TWindow* fWindow;
    CString fPathName;
};
