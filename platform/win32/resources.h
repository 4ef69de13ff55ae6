#pragma once
// The process's resource module (ZQLocal), found beside the program.

#include "platform/win32/types.h"

// The folder of the running program (of /proc/self/exe), without a trailing slash.
const char* AfxGetProgramFolder();

// Loads ZQLocal.so from the program's folder; FALSE when it cannot be loaded.
BOOL AfxLoadResourceModule();
BOOL AfxHasResourceModule();
void AfxFreeResourceModule();

// The text of string resource id, or NULL when the module or the id is missing. The text
// belongs to the module and stays valid while it is loaded.
const char* AfxFindString(UINT id);
