/*
 * Finds the user's default browser and starts browsers on URLs as detached processes, with an
 * alert when none is found or a start fails. FindDefaultBrowser tries $BROWSER, then the desktop's
 * HTML application, then xdg-open, and ProgramOfCommand resolves each to an installed path.
 * OpenURLInBrowser and PreviewInBrowser ask DdeOpenURL first, which always declines, so each of
 * them ends in LaunchBrowser.
 */
#include "editor/foundation/platform_services/browser.h"

#include <cstdlib>
#include <string>

#include "editor/foundation/services/alert.h"
#include "editor/foundation/services/preferences.h"
#include "editor/foundation/urls/url.h"
#include "platform/win32/process.h"
#include "platform/win32/shell_association.h"

namespace {

enum { kNoDefaultBrowser = 111, kBrowserDidNotStart = 296 };

// The installed program that a command line starts.
int ProgramOfCommand(const char* commandLine, CString& out) {
    // Answers 1 only when the command's program resolves to a non-empty installed path; otherwise
    // out is left as it was.
    CString program;
    if (!GetCommandProgram(commandLine, program))
        return 0;
    CString path = FindProgramPath(program);
    if (path.IsEmpty())
        return 0;
    out = path;
    return 1;
}

// The program's file name without folder and extension: the name it is started under.
std::string StartName(const char* program) {
    std::string name = program;
    // The folder is cut off before the extension is looked for, so a period in a folder name is
    // never taken for one: "/opt/my.apps/web.bin" gives "web", and ".web" is kept whole.
    size_t slash = name.rfind('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

}  // namespace

int FindDefaultBrowser(CString& out) {
    const char* browsers = getenv("BROWSER");
    if (browsers && *browsers) {
        std::string first = browsers;
        // Only the first colon-separated entry counts, so "web:other" gives "web". Without a
        // colon, find answers npos, min clamps it to the size, and nothing is erased.
        first.erase(std::min(first.find(':'), first.size()));
        if (ProgramOfCommand(first.c_str(), out))
            return 1;
    }
    CString command;
    if (GetDefaultOpenCommand("text/html", command) && ProgramOfCommand(command, out))
        return 1;
    return ProgramOfCommand("xdg-open", out);
}

void OpenURLInBrowser(TURL* url, const char* browser) {
    if (!DdeOpenURL(url, browser))
        LaunchBrowser(browser, url->GetEscapedString(1));
}

void PreviewInBrowser(TURL* url, const char* browser) {
    if (!DdeOpenURL(url, browser))
        LaunchBrowser(browser, url->GetAsFilename(1));
}

void OpenInDefaultBrowser(const char* urlText) {
    CString browser;
    if (!FindDefaultBrowser(browser)) {
        TAlert(kNoDefaultBrowser, 1, TAlert::kOKAlert, 1);
        return;
    }
    TURL* url;
    try {
        // A URL text that CreateURL rejects with a thrown long opens nothing and shows no alert.
        url = TURL::CreateURL(urlText, nullptr);
    } catch (long) {
        return;
    }
    OpenURLInBrowser(url, browser);
}

// Browsers here take no DDE requests: no service answers, so the URL always goes by a start.
int DdeOpenURL(TURL* url, const char* browser) { return 0; }

void LaunchBrowser(const char* browser, const char* argument) {
    std::string name = StartName(browser);
    const char* argv[] = {name.c_str(), argument ? argument : "", nullptr};
    // A browser set by its bare name is found on the path.
    CString program = FindProgramPath(browser);
    if (program.IsEmpty() || !StartDetachedProcess(program, argv, nullptr)) {
        CString text;
        text.LoadString(kBrowserDidNotStart);
        TAlert(text + " " + browser, 1, TAlert::kOKAlert, 1);
    }
}

int AddAppPathProgram(const char* programName, const char* menuName, TPreferences& preferences) {
    CString path = FindProgramPath(programName);
    if (path.IsEmpty())
        return 0;
    // A program already listed under the same path is not added again, even with another menu
    // name, but it still answers 1.
    for (const TSwitchToApp& app : preferences.switchToApps) {
        if (app.path == path)
            return 1;
    }
    preferences.AddSwitchToApp(path, menuName);
    return 1;
}
