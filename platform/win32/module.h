#pragma once
// Loading code modules (.so files) by their full path. A module is never looked for along the
// library search path and the current folder is never changed to load it, so what loads is the
// file named and nothing else.

#include <string>
#include <vector>

#include "platform/win32/types.h"

typedef void* HMODULE;

// Loads the module at the absolute path with every name bound at once; NULL when the path is
// not absolute or the file does not load, with the reason in error when given.
HMODULE AfxLoadModule(const char* path, std::string* error = nullptr);
// Unloads a module AfxLoadModule loaded; TRUE when it was unloaded.
BOOL AfxFreeModule(HMODULE module);
// The address of an entry point of the module; NULL when it has none of the name.
void* AfxGetModuleEntry(HMODULE module, const char* name);
// The full paths of the regular files in the folder whose names end in the suffix (".so"), in
// byte order of their names; empty when the folder cannot be read.
std::vector<std::string> AfxListModules(const char* folder, const char* suffix);
