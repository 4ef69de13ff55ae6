// Streams on the file of a URL; apart from the plain file streams, so that a library that
// opens files by path links no URL code.
#include "editor/foundation/text/file_stream.h"

#include "editor/foundation/text/file_buffer.h"
#include "editor/foundation/urls/url.h"

TFileBuffer::TFileBuffer(TURL* url) : TFileBuffer(url ? url->GetAsFilename(1) : nullptr, kFileRead, 0) {}

TFileInputStream::TFileInputStream(TURL* url) {
    if (!url || !url->IsFile(1))
        return;
    try {
        PushBuffer(new TFileBuffer(url));
    } catch (long) {
        // A name that cannot be built leaves the stream without buffer.
    }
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
