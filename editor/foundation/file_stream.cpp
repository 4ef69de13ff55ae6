/*
 * Each stream opens its file as a TFileBuffer, for reading or writing, passing the text flag on.
 */
#include "editor/foundation/file_stream.h"

#include "editor/foundation/file_buffer.h"

TFileInputStream::TFileInputStream(const char* path, int text) {
    PushBuffer(new TFileBuffer(path, kFileRead, text));
}

TFileOutputStream::TFileOutputStream(const char* path, int text) {
    PushBuffer(new TFileBuffer(path, kFileWrite, text));
}
