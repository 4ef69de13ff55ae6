#pragma once
// CZQCmdLineInfo: the program's command line, as the platform parses it: switches start with
// "-" (or "/"), the first other argument names the file to open. "s" as a switch turns the
// splash screen off; "-new" and "-p" are not used here, so the shell command is "new" without
// a file and "open" with one.

#include "platform/win32/cstring.h"

class CZQCmdLineInfo {
public:
    enum TShellCommand { FileNew = 0, FileOpen = 1 };

    // Parses argv[1] .. argv[argc - 1]. A file name that exists is kept in its on-disk
    // spelling; a name that does not exist while the arguments joined by blanks do becomes
    // that joined path (a path with blanks given without quotes).
    void Parse(int argc, const char* const* argv);

    TShellCommand m_nShellCommand = FileNew;
    CString m_strFileName;
    bool m_bShowSplash = true;

private:
    void ParseParam(const char* param, bool isFlag);
};
