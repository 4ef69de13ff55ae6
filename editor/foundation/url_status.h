#pragma once
// The folder above a URL as the file status walks it.

class TURL;

// The URL's parent, or that parent's local alias when it has one.
TURL* GetParentFolder(TURL* url);
