#pragma once
// The platform's path form, in one place: POSIX paths with "/" as the only separator and "/" as
// the only root. There are no drive letters and no network servers, and names compare with
// their letter case.

#include "platform/win32/cstring.h"
#include "platform/win32/types.h"

constexpr char kPathSeparator = '/';

inline bool IsPathSeparator(char c) { return c == kPathSeparator; }

// The length of a path's root: 1 for an absolute path, 0 for a relative one.
int PathRootLength(const char* path);
// A path on a network server; such paths do not occur here.
bool IsNetworkPath(const char* path);
// The server of a network path, as written there; empty for every other path.
CString GetNetworkServerName(const char* path);

// The full path of a name, relative names taken from the current directory, "." and ".."
// folded and repeated separators joined; the disk is not touched. A trailing separator stays.
// FALSE (and an empty text) when there is no current directory or the result does not fit in
// size bytes: a path is never cut.
BOOL GetFullPathName(const char* name, char* out, int size);

// Two names of one file are the same text.
int ComparePathNames(const char* a, const char* b);

// The folder for temporary files ($TMPDIR, else /tmp), without a trailing separator.
const char* GetTempFolder();
