#pragma once
// The character that an entity or a numeric character reference stands for in the code page of
// the page at hand (the current charset): Windows-1252 for Latin pages, ASCII for the others.

#include <cstdint>

// name: what follows "&", without its end character ("amp", "#233", "#x20AC"). Answers the
// byte of the character, or -1 when the name is no entity or its character is not in the page's
// code page: such a reference stays in the page as written, so that it is written back the same.
// Never answers 0.
int ResolveCharacterReference(const char* name);
