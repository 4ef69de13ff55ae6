#pragma once
// Streams that open a file on construction and close it when destroyed.

#include "editor/foundation/text/stream.h"

class TURL;

class TFileInputStream : public TInputStream {
public:
    TFileInputStream(const char* path, int text);
    // Opens the URL's file only when it is a local file (or has a local alias); otherwise the
    // stream keeps no buffer and every read fails.
    explicit TFileInputStream(TURL* url);
};

class TFileOutputStream : public TOutputStream {
public:
    // Creates or truncates the file.
    TFileOutputStream(const char* path, int text);
};
