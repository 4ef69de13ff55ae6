#pragma once
// The character that an entity or a numeric character reference stands for in the code page of
// the page at hand (the current charset): Windows-1252 for Latin pages, ASCII for the others.

#include <cstdint>
#include <string>

// name: what follows "&", without its end character ("amp", "#233", "#x20AC"). Answers the
// byte of the character, or -1 when the name is no entity or its character is not in the page's
// code page: such a reference stays in the page as written, so that it is written back the same.
// Never answers 0.
int ResolveCharacterReference(const char* name);
// The code point a reference names (name as above), -1 when it names none.
long ReferenceCodePoint(const char* name);
// The "&" at p may start what a reader decodes as a reference (a name or "#" follows), and is not
// the reader's mark of a character: a value holding it is written with it escaped.
bool StartsCharacterReference(const char* p);
// The 8-bit value text as an attribute value in the quote given: each such "&" and each quote
// escaped, all else as it stands.
std::string EscapedAttributeValue(const char* value, char quote);
