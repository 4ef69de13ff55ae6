#pragma once
// Starting outside programs. A program is started with an argument vector and never through a
// shell, so no text handed to it can change what runs.

#include "platform/win32/cstring.h"
#include "platform/win32/types.h"

// Starts the program as a detached process: argv holds its arguments, argv[0] first, ended
// by NULL; directory, when not NULL, is its working directory. The program runs on after the
// caller ends and is never waited for. FALSE when it could not be started.
BOOL StartDetachedProcess(const char* program, const char* const* argv, const char* directory);

// The path of an executable program: a name holding a slash is taken as it is, any other is
// looked for in the folders of PATH. Empty when there is none.
CString FindProgramPath(const char* name);

// Whether the file would run as a program: it is marked executable, starts as a program or a
// script does, or is of a kind the desktop runs or installs when asked to open it (launchers,
// Java archives, installer packages).
BOOL IsExecutableFile(const char* path);

// The id of the running process.
DWORD GetCurrentProcessId();
