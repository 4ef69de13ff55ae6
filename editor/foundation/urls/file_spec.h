#pragma once
// A full path, with a class-wide error word for the last construction.

#include <cstdint>

#include "platform/win32/types.h"

class TFileSpec {
public:
    // The full path of the name (of the current folder for ""; empty for NULL); the error word
    // becomes -1 (and the path empty) when no full path can be made or it does not fit, else 0.
    explicit TFileSpec(const char* name = nullptr, int = 0);

    const char* FullPath() const { return fPath; }
    bool Exists() const;
    static int16_t Error() { return error; }

    static int16_t error;

private:
    char fPath[MAX_PATH];
};
