#pragma once
// The library's own file system over POSIX files. Its path names are zero-terminated POSIX
// paths in library memory.

#include "qk_files.h"

QKFileSys* QKPosixFileSys(void);
// The library's error code for an errno value (error system 13).
QKErrorCode QKPosixError(int e);
