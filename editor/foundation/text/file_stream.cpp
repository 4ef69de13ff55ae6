/*
 * Each constructor opens the file through a TFileBuffer, binary or text, and pushes it as the
 * stream's only buffer.
 */
#include "editor/foundation/text/file_stream.h"

#include "editor/foundation/text/file_buffer.h"

TFileInputStream::TFileInputStream(const char* path, int text) {
    PushBuffer(new TFileBuffer(path, kFileRead, text));
}

TFileOutputStream::TFileOutputStream(const char* path, int text) {
    PushBuffer(new TFileBuffer(path, kFileWrite, text));
}
