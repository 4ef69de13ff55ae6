#pragma once
// What the layer's modal boxes share: the properties that describe a message box to the code
// that answers it, and the shown form of code-page text.

#include <QString>

extern const char kAfxBoxTypeProperty[];
extern const char kAfxBoxTextProperty[];

// The Windows-1252 text as the characters it stands for.
QString AfxDisplayText(const char* text);
