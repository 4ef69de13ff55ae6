#pragma once
// The library's own file system over POSIX files. Its path names are zero-terminated POSIX
// paths in library memory.

#include "qk_files.h"

QKFileSys* QKPosixFileSys(void);
