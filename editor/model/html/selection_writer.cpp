/*
 * Measures written markup together with the local files it refers to. The constructor points the
 * writer at an in-memory stream and registers this object as its URL collector, so each URL the
 * writer reports arrives in AddURL. AddURL adds each distinct file's size to a running total, or
 * clears fOK when a size cannot be known. GetSize adds the stream position to that total, and
 * Reset rewinds the stream and clears the list between measurements.
 */
#include "editor/model/html/selection_writer.h"

#include "editor/foundation/text/memory_buffer.h"
#include "editor/foundation/urls/url.h"

namespace {

TURL* URLAt(const TList& list, unsigned long index) { return static_cast<TURL*>(list.GetAt(index)); }

// Compares pointers, not URL text, so two TURL objects that name the same file are each counted.
bool Contains(const TList& list, TURL* url) {
    for (unsigned long i = list.GetCount(); i-- > 0;)
        if (URLAt(list, i) == url)
            return true;
    return false;
}

}  // namespace

TSelectionWriter::TSelectionWriter()
    : fStream(new TOutputStream(new TMemoryBuffer(2000))), fWriter(fStream.get()) {
    fWriter.SetURLCollector(this);
}

TSelectionWriter::~TSelectionWriter() = default;

void TSelectionWriter::Reset() {
    fStream->Seek(0, 0);
    fTotalSize = 0;
    fOK = 1;
    fURLs.SetCount(0);
}

int TSelectionWriter::AddURL(TURL* url) {
    if (!url)
        return 0;
    if (!url->IsFile(0)) {
        fOK = 0;
        return 0;
    }
    if (Contains(fURLs, url))
        return 0;
    try {
        url->UpdateModDate();
        // A missing file has no size to count.
        if (!url->IsStatusOK(0)) {
            fOK = 0;
            return 0;
        }
        fTotalSize += static_cast<int32_t>(url->GetFileSizeInBytes());
        fURLs.Append(url);
    } catch (...) {
        fOK = 0;
        return 0;
    }
    return 1;
}

int TSelectionWriter::GetSize(int32_t& size) const {
    // The position counts only the bytes written since the last Reset, because Reset seeks the
    // stream back to 0.
    size = fStream->GetPosition() + fTotalSize;
    return fOK;
}

void TSelectionWriter::GetURLs(CStringArray& list) const {
    for (unsigned long i = fURLs.GetCount(); i-- > 0;) {
        TURL* url = URLAt(fURLs, i);
        if (!url->IsFile(0))
            continue;
        if (const char* text = url->GetAsString(1))
            list.Add(text);
    }
}
