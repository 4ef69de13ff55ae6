#pragma once
// The desktop's default applications, from the freedesktop MIME database: the mimeapps.list
// files of the user and the system name the desktop entry of a type, whose Exec line is the
// command that opens files of that type.

#include "platform/win32/cstring.h"
#include "platform/win32/types.h"

// The Exec line of the first installed default application of the MIME type; FALSE when none
// is named or installed.
BOOL GetDefaultOpenCommand(const char* mimeType, CString& commandLine);

// The program of a command line: its first word, which a pair of double quotes may enclose
// (a backslash inside them keeps the next character as it is). Periods and spaces in the
// arguments after it do not count. FALSE for a line without a word.
BOOL GetCommandProgram(const char* commandLine, CString& program);
