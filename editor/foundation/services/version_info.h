#pragma once
// The version information of one program file: its version strings and fixed file
// information.

#include "platform/win32/cstring.h"

struct VS_FIXEDFILEINFO;

class CVersionInfo {
public:
    // Reads the file's version information; a file without any, or one that cannot be read,
    // leaves none.
    explicit CVersionInfo(const char* fileName);
    virtual ~CVersionInfo();
    CVersionInfo(const CVersionInfo&) = delete;
    CVersionInfo& operator=(const CVersionInfo&) = delete;

    // 1 and the string of that name among the US English strings of the Windows Latin-1 code
    // page; else 0 and out unchanged.
    int GetString(const char* name, CString& out) const;
    // 1 and the fixed file information, which lies in this object's block; else 0.
    int GetFixedInfo(VS_FIXEDFILEINFO** out) const;

    bool HasInfo() const { return fBlock != nullptr; }

private:
    unsigned char* fBlock;
};
