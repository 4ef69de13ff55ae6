#pragma once
// Makes a folder current for a scope and brings the previous current folder back.

#include "platform/win32/types.h"

class TSafeDir {
public:
    explicit TSafeDir(const char* folder);
    virtual ~TSafeDir();
    TSafeDir(const TSafeDir&) = delete;
    TSafeDir& operator=(const TSafeDir&) = delete;

private:
    char fSaved[MAX_PATH];
};
