#pragma once
// The HTML tags the reader and writer know, by upper-case name and by code.

#include <cstdint>

// The code of an upper-case tag name; -1 for NULL or an unknown name.
int16_t GetTagCode(const char* name);
// The name written for a code; "UNKNOWNTAG" when no tag has it.
const char* GetTagName(int16_t code);

