/*
 * Reads a file while optionally driving a compound indicator. The constructor begins a task of
 * size/100 steps, the destructor ends it, and GetChar advances one step per 100 characters read.
 */
#include "site/Kernel/progress_stream.h"

inline namespace brevane {

TFileInputStreamWithProgress::TFileInputStreamWithProgress(TCompoundProgressIndicator* progress, long size,
                                                           const char* path, int mode)
    : TFileInputStream(path, mode), fProgress(progress), fCount(0) {
    if (fProgress)
        fProgress->BeginTask(size / 100);
}

TFileInputStreamWithProgress::~TFileInputStreamWithProgress() {
    if (fProgress)
        fProgress->EndTask();
}

int TFileInputStreamWithProgress::GetChar() {
    int c = TFileInputStream::GetChar();
    // End of input is not counted.
    if (c != -1 && ++fCount % 100 == 0 && fProgress)
        fProgress->Advance(nullptr);
    return c;
}

}  // namespace brevane
