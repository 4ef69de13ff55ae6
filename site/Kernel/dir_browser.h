#pragma once
// The folder picker the site window offers where a folder of the site is to be chosen.

#include "platform/win32/cstring.h"
#include "site/Kernel/brevane_api.h"

class CWnd;

inline namespace brevane {

class BREVANE_API CDirBrowser {
public:
    explicit CDirBrowser(CWnd* owner) : fOwner(owner) {}

    // Shows the folder browser opened at the folder (its trailing separator dropped); 1 when
    // the user chose a folder, which GetDir then answers, else 0.
    int Browse(const CString& initialFolder);
    CString GetDir() const { return fDir; }
    const CString& GetInitialDir() const { return fInitialDir; }

private:
    CWnd* fOwner;
    CString fDir;
    CString fInitialDir;
};

}  // namespace brevane
