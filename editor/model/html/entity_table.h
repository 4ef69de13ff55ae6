#pragma once
// The character entities of HTML: read by name (HTML 4.01's), written by Latin-1 character code.

#include <cstdint>

// The character of an entity name ("amp", "rarr", or "#65" for a numeric reference); -1 when
// unknown.
int16_t GetEntityValue(const char* name);
// The entity the writer uses for a character, NULL when the character is written as it is.
// A code of 128 to 159 answers "#code" in a static buffer that the next such call overwrites.
const char* GetEntityName(unsigned short character);

