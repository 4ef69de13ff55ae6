/*
 * Starts the preferences' switch-to program at the index as a detached process, with the page file
 * as its one argument when given. Answers FALSE for an index out of range or an empty program
 * path.
 */
#include "editor/shell/app/switch_to_programs.h"

#include "editor/foundation/services/preferences.h"
#include "platform/win32/process.h"

BOOL StartSwitchToProgram(int index, const char* pageFile)
{
    if (index < 0 || index >= TPreferences::GetSwitchToAppCount())
        return FALSE;
    CString path;
    TPreferences::GetSwitchToAppPath(path, index);
    if (path.IsEmpty())
        return FALSE;
    const bool withPage = pageFile && *pageFile;
    // The program path is argv[0]; without a page, the null in the second slot ends the list.
    const char* argv[] = {path, withPage ? pageFile : nullptr, nullptr};
    return StartDetachedProcess(path, argv, nullptr);
}
