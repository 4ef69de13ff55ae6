#pragma once
// The file stream that reports its reading to a progress indicator. (Apart from progress.h: the
// foundation's file streams name the editor's URL class, which a source that names the site
// core's TURL at file scope must not see.)

#include "editor/foundation/text/file_stream.h"
#include "site/Kernel/progress.h"

inline namespace brevane {

// A file read whose every 100 characters advance a task of the indicator.
class BREVANE_API TFileInputStreamWithProgress : public TFileInputStream {
public:
    TFileInputStreamWithProgress(TCompoundProgressIndicator* progress, long size, const char* path, int mode);
    ~TFileInputStreamWithProgress() override;

    int GetChar() override;

private:
    TCompoundProgressIndicator* fProgress;
    long fCount;
};

}  // namespace brevane
