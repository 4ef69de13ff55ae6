#pragma once
// The bottom buffer of a file stream: a C file with 1024 bytes of storage. The C error number
// of a failed open, read or write is kept in openError.

#include <cstddef>
#include <cstdio>

#include "editor/foundation/text/stream_buffer.h"

class TURL;

enum { kFileRead = 0, kFileWrite = 1, kFileAppend = 2 };

class TFileBuffer : public TStreamBuffer {
public:
    // mode: kFileRead, kFileWrite (create or truncate) or kFileAppend; text opens in text mode.
    TFileBuffer(const char* path, int mode, int text);
    // Opens the URL's file (resolved) for reading.
    explicit TFileBuffer(TURL* url);
    ~TFileBuffer() override;

    int IsOpen() override;
    int ReadRaw(char* area, int count) override;
    int WriteRaw(const char* bytes, int count) override;
    // Closes the file: a synced file buffer is done.
    void SyncDevice() override;
    int32_t SeekRaw(int32_t offset, int whence) override;

private:
    void Open(const char* path, const char* mode);
    // Turns CR LF into LF in place; answers the new length.
    size_t JoinLineEnds(char* area, size_t length);

    FILE* file;
    // Read in text mode: CR LF pairs reach the reader as LF.
    int textRead;
};
