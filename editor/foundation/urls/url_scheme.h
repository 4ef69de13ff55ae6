#pragma once
// The scheme table: scheme names of URL texts and their four-character service codes.

#include "editor/foundation/objects/token.h"

// The code of a scheme name (compared exactly); an unknown name is appended and its index
// (12, 13 ...) answered.
int GetServiceFromName(const char* name);
// The name of a code, NULL when no scheme has it.
const TToken* GetServiceName(int code);
int GetServiceCount();
const char* GetServiceNameAt(int index);
// Releases the scheme names; at exit, before the token table goes.
void FreeServiceNames();
