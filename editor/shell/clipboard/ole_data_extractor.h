#pragma once
// COleDataExtractor reads a data object: the program-and-process tag, URLs and texts, and a
// new page element made from what another program (or another copy of this one) offered.

#include <cstddef>
#include <string>
#include <vector>

#include "editor/shell/clipboard/clipboard_formats.h"
#include "platform/mfc/ole_data.h"

class THTMLElement;

class COleDataExtractor {
public:
    // The data object stays the caller's.
    explicit COleDataExtractor(COleDataObject* data) : fData(data) {}
    virtual ~COleDataExtractor() = default;

    int HasURLAndTitle() const;
    int HasProcessTag() const;
    int HasProgramURL() const;
    // 1 with the URL (and a title where one came), 0 when none is offered.
    int GetURL(std::string& url, std::string& title);
    // The tag, when one is offered and whole.
    bool GetProcessTag(TProcessTag& tag) const;
    // Whether the data is this process's own: a tag with this process's id, from a data source
    // of this process.
    bool IsFromThisProcess() const;
    // The element address offered under a local format by this process; null for data of any
    // other process, which never carries addresses.
    void* GetLocalAddress(CLIPFORMAT format) const;
    // A new element the caller owns, or null.
    THTMLElement* CreateElement();
    // Copies at most size bytes; false for an absent or empty block.
    bool CopyData(CLIPFORMAT format, void* buffer, size_t size) const;
    bool CopyBlock(CLIPFORMAT format, std::vector<char>& data) const;
    // The plain text, up to its NUL.
    bool GetText(std::string& text) const;
    bool GetURLAndTitle(std::string& url, std::string& title) const;
    bool GetProgramURL(std::string& url) const;
    bool GetFileURL(std::string& url) const;

private:
    bool Offers(CLIPFORMAT format) const { return fData && format && fData->IsDataAvailable(format); }

    COleDataObject* fData;
};

// Plain text from another program as the page takes it: line ends made LF, control characters
// other than tab, LF and CR (and 127) removed.
std::string CleanForeignText(const std::string& text);
