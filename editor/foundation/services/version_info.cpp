/*
 * Loads a file's version-information block into a buffer the object owns and answers queries by
 * looking names up inside that block. A null block means the file had none or it could not be
 * read, and every query then answers 0.
 */
#include "editor/foundation/services/version_info.h"

#include "platform/win32/version_info.h"

CVersionInfo::CVersionInfo(const char* fileName) : fBlock(nullptr) {
    DWORD handle;
    DWORD size = GetFileVersionInfoSize(fileName, &handle);
    if (!size)
        return;
    fBlock = new unsigned char[size];
    if (!GetFileVersionInfo(fileName, handle, size, fBlock)) {
        delete[] fBlock;
        fBlock = nullptr;
    }
}

CVersionInfo::~CVersionInfo() { delete[] fBlock; }

int CVersionInfo::GetString(const char* name, CString& out) const {
    if (!fBlock)
        return 0;
    CString path = CString("\\StringFileInfo\\040904E4\\") + name;
    void* value;
    UINT length;
    if (!VerQueryValue(fBlock, path, &value, &length))
        return 0;
    // The reported length counts the terminating zero, which is dropped; a zero length gives an
    // empty string.
    out = CString(static_cast<const char*>(value), length ? int(length) - 1 : 0);
    return 1;
}

int CVersionInfo::GetFixedInfo(VS_FIXEDFILEINFO** out) const {
    void* value;
    UINT length;
    if (!fBlock || !VerQueryValue(fBlock, "\\", &value, &length))
        return 0;
    *out = static_cast<VS_FIXEDFILEINFO*>(value);
    return 1;
}
