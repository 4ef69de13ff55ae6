#pragma once
// Version resources of program files in the portable executable format: the fixed file
// information and the version strings, read as the Win32 version functions read them. Files of
// other formats (such as this system's own programs) have none.

#include "platform/win32/types.h"

struct VS_FIXEDFILEINFO {
    DWORD dwSignature;  // 0xFEEF04BD
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};

// The size of a buffer for the file's version information; 0 when it has none.
DWORD GetFileVersionInfoSize(const char* path, DWORD* handle);
// Reads the version information into the buffer of that size; FALSE when it cannot.
BOOL GetFileVersionInfo(const char* path, DWORD handle, DWORD size, void* buffer);
// A value of the block read: "\" the fixed information, "\StringFileInfo\<language and code
// page>\<name>" a string, in 8 bits, its length in characters with the terminating zero.
// FALSE when the block holds no such value.
BOOL VerQueryValue(const void* block, const char* subBlock, void** value, UINT* length);
