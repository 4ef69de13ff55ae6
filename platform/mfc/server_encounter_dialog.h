#pragma once
// The modal dialog (resource 731) that asks whether files on a network server may be examined:
// control 2330 shows the path, control 2331 the server name followed by "?".

#include "platform/win32/cstring.h"
#include "platform/win32/types.h"

class CServerEncounterDialog {
public:
    enum { IDD = 731, IDC_PATH = 2330, IDC_SERVER = 2331 };

    CServerEncounterDialog(const char* path, const char* serverName);
    virtual ~CServerEncounterDialog();
    CServerEncounterDialog(const CServerEncounterDialog&) = delete;
    CServerEncounterDialog& operator=(const CServerEncounterDialog&) = delete;

    virtual BOOL OnInitDialog();
    // Shows the dialog until OK (IDOK) or Cancel (IDCANCEL) closes it.
    int DoModal();
    void EndDialog(int result);
    CString GetDlgItemText(int id) const;

    CString fPath;
    CString fServerName;

private:
    struct TWindow;
    TWindow* fWindow;
};
