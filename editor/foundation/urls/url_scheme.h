#pragma once
// The scheme table: scheme names of URL texts and their four-character service codes.

#include <string>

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

// The scheme pass over a URL text before it is parsed. A text that begins with a registered
// scheme name and a colon (the name compared ignoring case) has, for "mailto" and "javascript",
// every '/' and '#' escaped, so that neither separates; for any other scheme the text between
// the colon and a later first slash goes, and doubled slashes of its path (after the leading
// ones) become one, while an anchor or query keeps its text. Answers the scheme's name as
// registered, NULL when the text begins with none. keepServers: an http, https or ftp text keeps
// its path as written and gets the "//" its server name lacks ("http:www.example.com/"), as a
// browser reads it; the editor's links are read so.
const char* PassSchemeText(std::string& text, bool keepServers = false);
// A letter, then letters, digits, '+', '-' or '.'.
bool IsSchemeName(const std::string& name);
