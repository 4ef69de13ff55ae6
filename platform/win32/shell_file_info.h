#pragma once
// What the shell says of a file, from the desktop's shared MIME database and icon theme: the
// name of its type and its icon, found by its name and, for a file that exists, its contents.

#include <cstdint>
#include <vector>

#include "platform/win32/cstring.h"
#include "platform/win32/types.h"

// The type's name as the desktop shows it ("HTML document"); TRUE with an empty name for a
// type the database does not know.
BOOL ShellGetTypeName(const char* path, CString& name);

// The type's icon from the icon theme at size by size pixels, 0xAARRGGBB, top row first; FALSE
// when the theme has none for the type.
BOOL ShellGetFileIcon(const char* path, int size, std::vector<uint32_t>& argb);
