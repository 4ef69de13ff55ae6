/*
 * Fills CZQCmdLineInfo from argv. Parse sorts each argument into a flag or a parameter and hands
 * it to ParseParam, which records the splash switch and the first file name. Afterwards Parse may
 * replace a name that does not exist with all the arguments joined by blanks.
 */
#include "editor/shell/app/command_line.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <strings.h>

#include "editor/foundation/urls/path_name.h"

void CZQCmdLineInfo::ParseParam(const char* param, bool isFlag) {
    if (isFlag) {
        // Case-insensitive, so "S" counts too; every other flag is ignored.
        if (strcasecmp(param, "s") == 0)
            m_bShowSplash = false;
        return;
    }
    // Only the first non-flag argument names the file.
    if (!m_strFileName.IsEmpty())
        return;
    m_strFileName = param;
    m_nShellCommand = FileOpen;
    if (access(param, F_OK) == 0) {
        // The on-disk spelling comes back as a new[] buffer freed here; a null result keeps the
        // given spelling.
        if (char* onDisk = GetTrueCasePath(param)) {
            m_strFileName = onDisk;
            delete[] onDisk;
        }
    }
}

void CZQCmdLineInfo::Parse(int argc, const char* const* argv) {
    std::string joined;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // An argument with a second slash, such as "/home/page.htm", is a path rather than a flag;
        // a lone "-" or "/" is a parameter.
        bool isFlag = (arg[0] == '-' || arg[0] == '/') && arg[1] != 0 && std::string(arg).find('/', 1) == std::string::npos;
        ParseParam(isFlag ? arg + 1 : arg, isFlag);
        if (!joined.empty())
            joined += ' ';
        joined += arg;
    }
    struct stat info;
    // Needs at least two arguments. Flags are joined too, so "My" and "Page.htm" become "My
    // Page.htm".
    if (!m_strFileName.IsEmpty() && stat(m_strFileName, &info) != 0 && argc > 2 && stat(joined.c_str(), &info) == 0) {
        m_strFileName = joined.c_str();
        m_nShellCommand = FileOpen;
    }
}
