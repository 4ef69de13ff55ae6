#pragma once
// The folder above a URL as the file status walks it.

#include "platform/win32/cstring.h"

class TURL;

// The URL's resolved file name; empty when it is too long to build (it names no file then).
CString GetResolvedFilename(TURL* url);

// The URL's parent, or that parent's local alias when it has one.
TURL* GetParentFolder(TURL* url);
