#pragma once
// Where a URL's file lies, and gathering its facts accordingly: a file in a folder is looked up
// there, the root of the file system is checked with its status, and files on network servers
// are not probed at all.

#include <cstdint>

#include "platform/win32/cstring.h"

class TURL;

class TFileProbe {
public:
    TFileProbe(TURL* url, int* exists, int* correctCase, int* acceptableCase, int* writable, uint32_t* size,
               int32_t* modDate);

    // Clears the six outputs, then fills them in the way that fits the URL.
    void Classify();
    bool IsOnServerShare() const;
    bool IsServerRoot() const;
    bool IsDriveRoot() const;

    TURL* url;
    CString fileName;

private:
    void LookUpInFolder(TURL* folder);
    void CheckRoot();
    // The way of network paths: taken as there and writable, dated now.
    void AssumeReachable();

    int* exists;
    int* correctCase;
    int* acceptableCase;
    int* writable;
    uint32_t* size;
    int32_t* modDate;
};
