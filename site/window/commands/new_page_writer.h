#pragma once
// Writes a new, empty page: a head naming the generator (and, for double-byte scripts, the
// character set), a title, and a body carrying the editor's default page colours and
// background image.

#include "platform/win32/cstring.h"

// The editor's new-page defaults, in the order it fills them.
struct TNewPageDefaults {
    CString textColor, backgroundColor, linkColor, activeLinkColor, visitedLinkColor;
    CString backgroundImage;  // empty when none
    CString suffix;           // ".html" or ".htm"

    // Asks the editor for them.
    static TNewPageDefaults FromEditor();
};

class NewPageWriter {
public:
    NewPageWriter(const CString& path, const TNewPageDefaults& defaults) : fDefaults(defaults), fPath(path) {}
    // 1 when the whole page is in its file; 0 for an empty path or a file that could not be
    // written in full, which then leaves no file behind.
    int Write();
    int SetPathAndWrite(const CString& path) {
        fPath = path;
        return Write();
    }

private:
    TNewPageDefaults fDefaults;
    CString fPath;
};

// The text as a double-quoted HTML attribute value holds it.
CString EscapeAttributeValue(const char* text);
