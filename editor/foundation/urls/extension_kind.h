#pragma once
// The extension-kind map: upper-case extensions with their dot (".GIF") to a small kind number,
// filled once at start-up.

enum { kExtensionImage = 0, kExtensionText = 1, kExtensionPage = 2 };

void RegisterExtensionKind(const char* extension, int kind);
// -1 when the extension is not registered; case is ignored.
int GetExtensionKind(const char* extension);
void InitExtensionKinds();
