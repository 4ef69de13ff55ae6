#pragma once
// Starting the programs of the Switch To menu: each is started from its stored path with an
// argument vector, never through a shell, so no path or page name can change what runs.

#include "platform/win32/types.h"

// Starts Switch To program index (as the preferences hold it) with the page's file as its one
// argument (no argument for NULL or ""). FALSE when the index names no program or it does not
// start.
BOOL StartSwitchToProgram(int index, const char* pageFile);
