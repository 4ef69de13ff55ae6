/*
 * Reads a data object back into strings, tags, addresses and new elements. Each read goes through
 * CopyBlock, which copies a global block into a vector and frees the block; strings are then
 * bounded by the block size. IsFromThisProcess requires both a local object and a tag carrying
 * this process's id. Only then does GetLocalAddress turn a local block back into a pointer. GetURL
 * takes one source in a fixed order, and CreateElement prefers HTML made only of styled text,
 * falling back to cleaned plain text.
 */
#include "editor/shell/clipboard/ole_data_extractor.h"

#include <cstring>
#include <filesystem>

#include "editor/editing/text_element/edit_text_element.h"
#include "editor/foundation/objects/iterator.h"
#include "editor/foundation/text/stream.h"
#include "editor/foundation/text/stream_buffer.h"
#include "editor/model/contexts/file_context.h"
#include "editor/model/html/page_parser.h"
#include "editor/model/text/embedding_text.h"
#include "editor/model/text/structure_text.h"
#include "editor/model/text/styled_text.h"
#include "platform/win32/process.h"

namespace {

// The block is freed here in every case, so callers must not use it afterwards. A zero-length copy
// counts as absent.
bool ExtractorTake(HGLOBAL block, std::vector<char>& data) {
    data.clear();
    if (!block)
        return false;
    const char* bytes = static_cast<const char*>(GlobalLock(block));
    if (bytes)
        data.assign(bytes, bytes + GlobalSize(block));
    GlobalUnlock(block);
    GlobalFree(block);
    return !data.empty();
}

std::string ExtractorText(const char* bytes, size_t most) {
    // strnlen keeps the read inside the block even when the sender left no NUL.
    return std::string(bytes, strnlen(bytes, most));
}

bool ExtractorLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Page text read from HTML another program offered. Markup that makes elements of their own
// (images, tables, form fields) is left to the plain text: only styled text comes this way.
THTMLElement* ExtractorStyledText(const std::vector<char>& html) {
    // Only the bytes before the first NUL are parsed.
    std::string bytes(html.data(), strnlen(html.data(), html.size()));
    if (bytes.empty())
        return nullptr;
    TFileContext file{TURLHandle()};
    TPageParser parser;
    TInputStream stream(new TStreamBuffer(int(bytes.size()), bytes.data(), int(bytes.size()), 1));
    std::unique_ptr<TStructureText> text(static_cast<TStructureText*>(parser.Parse(&stream, TURLHandle(), &file)));
    // A parsed text of length 0 or 1 gives no element.
    if (!text || text->GetLength() <= 1)
        return nullptr;
    bool elements = false;
    TIterator* marks = text->NewMarkIterator();
    // Each element mark's element is deleted while scanning. If any is found, the unique_ptr
    // deletes the text as well and the caller falls back to plain text.
    while (TObject* mark = marks->Next())
        if (auto* element = dynamic_cast<TElementMark*>(mark)) {
            delete element->GetElement();
            elements = true;
        }
    delete marks;
    // The text's ownership passes to the new element.
    return elements ? nullptr : new TEditTextElement(text.release(), 1);
}

}  // namespace

std::string CleanForeignText(const std::string& text) {
    std::string clean;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // CR LF and a lone CR both become one LF, so "a\r\nb\rc" becomes "a\nb\nc".
        if (c == '\r') {
            clean += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (c == '\t' || c == '\n' || (c >= 0x20 && c != 127)) {
            clean += char(c);
        }
    }
    return clean;
}

int COleDataExtractor::HasURLAndTitle() const { return Offers(ClipboardFormats().urlAndTitle); }
int COleDataExtractor::HasProcessTag() const { return Offers(ClipboardFormats().processTag); }
int COleDataExtractor::HasProgramURL() const { return Offers(ClipboardFormats().programURL); }

bool COleDataExtractor::CopyBlock(CLIPFORMAT format, std::vector<char>& data) const {
    // The format is checked as offered before the block is requested.
    return Offers(format) && ExtractorTake(fData->GetGlobalData(format), data);
}

bool COleDataExtractor::CopyData(CLIPFORMAT format, void* buffer, size_t size) const {
    std::vector<char> data;
    if (!CopyBlock(format, data))
        return false;
    // At most size bytes are copied; a shorter block leaves the rest of the buffer untouched.
    std::memcpy(buffer, data.data(), std::min(size, data.size()));
    return true;
}

bool COleDataExtractor::GetProcessTag(TProcessTag& tag) const {
    std::vector<char> data;
    // A block shorter than the tag is rejected rather than partly copied.
    if (!CopyBlock(ClipboardFormats().processTag, data) || data.size() < sizeof tag)
        return false;
    std::memcpy(&tag, data.data(), sizeof tag);
    // The last byte of the name is forced to NUL whatever the sender wrote.
    tag.name[sizeof tag.name - 1] = 0;
    return true;
}

bool COleDataExtractor::IsFromThisProcess() const {
    TProcessTag tag;
    // A matching process id is not enough alone; the object must also come from a data source of
    // this process.
    return fData && fData->IsLocal() && GetProcessTag(tag) && tag.processId == GetCurrentProcessId();
}

void* COleDataExtractor::GetLocalAddress(CLIPFORMAT format) const {
    std::vector<char> data;
    void* address = nullptr;
    // An address is read only from this process's own data. A block shorter than a pointer is
    // rejected.
    if (!IsFromThisProcess() || !ExtractorTake(fData->GetLocalData(format), data) || data.size() < sizeof address)
        return nullptr;
    std::memcpy(&address, data.data(), sizeof address);
    return address;
}

bool COleDataExtractor::GetText(std::string& text) const {
    std::vector<char> data;
    if (!CopyBlock(CF_TEXT, data))
        return false;
    text = ExtractorText(data.data(), data.size());
    return true;
}

bool COleDataExtractor::GetURLAndTitle(std::string& url, std::string& title) const {
    std::vector<char> data;
    if (!CopyBlock(ClipboardFormats().urlAndTitle, data))
        return false;
    // A short block is padded with zeros, so reads at offset 1024 and in the title half stay
    // inside it; a longer block is cut.
    data.resize(kURLAndTitleSize, 0);
    // If either half starts with a byte of 0x80 or above, the block is not read with this layout.
    // The URL then comes from CF_TEXT with no title.
    if (static_cast<unsigned char>(data[0]) < 0x80 && static_cast<unsigned char>(data[1024]) < 0x80) {
        url = ExtractorText(data.data(), 1024);
        title = ExtractorText(data.data() + 1024, 1024);
        return true;
    }
    title.clear();
    return GetText(url);
}

bool COleDataExtractor::GetProgramURL(std::string& url) const {
    std::vector<char> data;
    if (!CopyBlock(ClipboardFormats().programURL, data))
        return false;
    url = ExtractorText(data.data(), data.size());
    return true;
}

bool COleDataExtractor::GetFileURL(std::string& url) const {
    std::vector<char> data;
    if (!CopyBlock(ClipboardFormats().fileName, data))
        return false;
    std::string path = ExtractorText(data.data(), data.size());
    if (path.empty())
        return false;
    std::error_code error;
    // A relative path is resolved against the current directory. A failure gives no URL.
    std::filesystem::path full = std::filesystem::absolute(path, error);
    if (error)
        return false;
    // The path as stored on disk where it exists.
    std::filesystem::path real = std::filesystem::weakly_canonical(full, error);
    // If weakly_canonical fails, the absolute path is used as it stands.
    url = "file://" + (error ? full : real).string();
    return true;
}

int COleDataExtractor::GetURL(std::string& url, std::string& title) {
    const TClipboardFormats& f = ClipboardFormats();
    bool found = false;
    // The sources are tried in this order: text marked as a URL, URL and title, CF_TEXT, file
    // name. The first one offered is the only one read, even if reading it fails.
    if (Offers(f.textIsURL)) {
        title.clear();
        found = GetText(url);
    } else if (Offers(f.urlAndTitle)) {
        found = GetURLAndTitle(url, title);
    } else if (Offers(CF_TEXT)) {
        title.clear();
        found = GetText(url);
    } else if (Offers(f.fileName)) {
        title.clear();
        found = GetFileURL(url);
    }
    if (!found)
        return 0;
    // file:///C|/x is the old form of file:///C:/x.
    if (url.size() >= 10 && strncasecmp(url.c_str(), "file:///", 8) == 0 && ExtractorLetter(url[8]) &&
        url[9] == '|' && url.size() > 10 && url[10] == '/')
        url[9] = ':';
    return 1;
}

THTMLElement* COleDataExtractor::CreateElement() {
    std::vector<char> html;
    // HTML comes first. A null from ExtractorStyledText (no text, trivial text or embedded
    // elements) falls through to CF_TEXT.
    if (CopyBlock(ClipboardFormats().html, html))
        if (THTMLElement* styled = ExtractorStyledText(html))
            return styled;
    std::string text;
    if (!Offers(CF_TEXT) || !GetText(text))
        return nullptr;
    std::string clean = CleanForeignText(text);
    if (clean.empty())
        return nullptr;
    // The element is built from the cleaned text; text that cleans to nothing gave null above.
    return new TEditTextElement(new TStyledText(clean.data(), long(clean.size()), nullptr), 1);
}
