#include "editor/foundation/text/file_stream.h"

#include "editor/foundation/text/file_buffer.h"
#include "editor/foundation/urls/url.h"

TFileInputStream::TFileInputStream(const char* path, int text) {
    PushBuffer(new TFileBuffer(path, kFileRead, text));
}

TFileInputStream::TFileInputStream(TURL* url) {
    if (!url || !url->IsFile(1))
        return;
    try {
        PushBuffer(new TFileBuffer(url));
    } catch (long) {
        // A name that cannot be built leaves the stream without buffer.
    }
}

TFileOutputStream::TFileOutputStream(const char* path, int text) {
    PushBuffer(new TFileBuffer(path, kFileWrite, text));
}

TInputStream* TURL::CreateInputStream() {
    if (!IsFile(0))
        return new TInputStream;
    return new TFileInputStream(GetAsFilename(1), 0);
}

TOutputStream* TURL::CreateOutputStream() {
    if (!IsFile(0))
        return new TOutputStream;
    return new TFileOutputStream(GetAsFilename(1), 0);
}
