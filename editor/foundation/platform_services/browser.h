#pragma once
// Handing URLs to web browsers and finding the user's default one.

#include "platform/win32/cstring.h"

class TPreferences;
class TURL;

// The default browser: the first program of $BROWSER, else the program of the desktop's
// default application for HTML pages, else the desktop's opener xdg-open. 1 and its path in
// out when one is installed.
int FindDefaultBrowser(CString& out);
// The URL goes to the browser: by DDE when the browser takes it so, else in a new start.
void OpenURLInBrowser(TURL* url, const char* browser);
// The same with the URL's file for a start.
void PreviewInBrowser(TURL* url, const char* browser);
// Finds the default browser and opens the URL of the text in it; alert 111 without one.
void OpenInDefaultBrowser(const char* urlText);
// Non-zero when the browser took the URL by DDE.
int DdeOpenURL(TURL* url, const char* browser);
// Starts the browser with the argument; alert 296 with the browser's path when it does not
// start.
void LaunchBrowser(const char* browser, const char* argument);
// Adds an installed program to the programs the user can switch to, unless its path is listed
// already. 1 when the program is installed.
int AddAppPathProgram(const char* programName, const char* menuName, TPreferences& preferences);
