#pragma once
// TSelectionWriter: writes a selection or a whole page into memory and collects the local files
// the written markup refers to, for the download size of a page and its list of files.

#include <cstdint>
#include <memory>

#include "editor/foundation/objects/list.h"
#include "editor/foundation/text/stream.h"
#include "editor/model/html/html_writer.h"
#include "platform/mfc/cstring_array.h"

class TURL;

class TSelectionWriter : private TWrittenURLCollector {
public:
    TSelectionWriter();
    ~TSelectionWriter() override;
    TSelectionWriter(const TSelectionWriter&) = delete;
    TSelectionWriter& operator=(const TSelectionWriter&) = delete;

    // The writer that elements write into; it reports their URLs here.
    THTMLWriter& GetWriter() { return fWriter; }
    // Empties the written text and the URLs for another measurement.
    void Reset();
    // Takes a file URL once; a URL that is not a file, or whose file cannot be measured, makes
    // the size unreliable. The URL stays the caller's and must outlive the writer's use of it.
    int AddURL(TURL* url) override;
    // size: the bytes written plus the sizes of the files; answers whether the size is reliable.
    int GetSize(int32_t& size) const;
    // Appends the text of each file URL, the last reported first.
    void GetURLs(CStringArray& list) const;

private:
    // Made before the writer over it and deleted after.
    std::unique_ptr<TOutputStream> fStream;
    THTMLWriter fWriter;
    TList fURLs{3};
    int32_t fTotalSize = 0;
    int fOK = 1;
};
