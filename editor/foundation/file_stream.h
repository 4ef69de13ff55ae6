#pragma once
// Streams that open a file on construction and close it when destroyed.

#include "editor/foundation/stream.h"

class TFileInputStream : public TInputStream {
public:
    TFileInputStream(const char* path, int text);
};

class TFileOutputStream : public TOutputStream {
public:
    // Creates or truncates the file.
    TFileOutputStream(const char* path, int text);
};
