/*
 * Builds the data this program offers on the clipboard and in drags: text with CR LF line ends,
 * HTML, CSV, URL blocks, a file drop and the process tag. Each is copied into a new global block
 * and cached under its format. SetElement is the main path. It releases the previous data-source
 * element and records the new one in a single static slot. It then caches the tag, then the
 * element's address as local data with its HTML for other processes, then the HTML and plain text
 * of the element, or of an icon's content. The scrap shares the slot: ReleaseDataSourceElement
 * deletes the held element only when the scrap does not hold it, and ForgetDataSourceElement drops
 * it without deleting.
 */
#include "editor/shell/clipboard/ext_ole_data_src.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "editor/foundation/text/memory_buffer.h"
#include "editor/foundation/text/stream.h"
#include "editor/model/elements/html_element.h"
#include "editor/model/elements/text_element.h"
#include "editor/model/html/html_writer.h"
#include "editor/model/managers/drag_support.h"
#include "editor/model/managers/minature_element.h"
#include "editor/model/text/styled_text.h"
#include "editor/model/text/text.h"
#include "platform/mfc/app.h"
#include "platform/win32/process.h"

namespace {

// The slot is a function-local static, so it exists on first use. Returning a reference lets
// callers both read and reassign it.
THTMLElement*& DataSourceElementSlot() {
    static THTMLElement* element = nullptr;
    return element;
}

// A failed allocation becomes std::bad_alloc, so callers such as PutScrapOnClipboard catch one
// exception instead of caching a null block.
HGLOBAL DataSourceBlock(const void* data, size_t length) {
    HGLOBAL block = GlobalAllocCopy(data, length);
    if (!block)
        throw std::bad_alloc();
    return block;
}

// A copy of what an icon stands for, null when it stands for nothing.
THTMLElement* DataSourceIconContent(THTMLElement* icon) {
    auto* miniature = dynamic_cast<TMinatureElement*>(icon);
    THTMLElement* shown = miniature ? miniature->GetShownElement() : nullptr;
    // The miniature is dereferenced only when shown is non-null, and that requires the cast to
    // have succeeded. A plain icon, or one showing nothing, yields null.
    return shown ? miniature->CloneIfKind(shown->GetKind()) : nullptr;
}

std::string DataSourceNulEnded(const std::string& text) {
    // The length counts the NUL that c_str guarantees, so "ab" becomes a three-byte string ending
    // in NUL.
    return std::string(text.c_str(), text.size() + 1);
}

}  // namespace

THTMLElement* GetDataSourceElement() {
    return DataSourceElementSlot();
}

void ForgetDataSourceElement(THTMLElement* element) {
    if (DataSourceElementSlot() == element)
        DataSourceElementSlot() = nullptr;
}

void ReleaseDataSourceElement() {
    THTMLElement*& held = DataSourceElementSlot();
    TScrap* scrap = TScrap::Get();
    // If the scrap holds this same element under the local HTML format, deleting it here would
    // leave the scrap holding freed memory. In that case the slot is only cleared.
    if (held && !(scrap && scrap->PeekScrapElement(TDragFormat::kLocalHTML) == held))
        delete held;
    held = nullptr;
}

std::string ElementHTML(THTMLElement* element) {
    if (!element)
        return std::string();
    TOutputStream stream(new TMemoryBuffer(1024));
    {
        // The writer's scope ends before the buffer is rewound and read.
        THTMLWriter writer(&stream);
        // A text element's markup is its styled text's; every other element writes itself.
        auto* textElement = dynamic_cast<TTextElement*>(element);
        auto* styled = textElement ? dynamic_cast<TStyledText*>(textElement->GetText()) : nullptr;
        if (styled)
            writer.WriteStyledText(styled, textElement);
        else
            element->WriteSelection(writer, 1);
    }
    // stream.buffer is the TMemoryBuffer made above, which is what this cast relies on.
    auto* memory = static_cast<TMemoryBuffer*>(stream.buffer);
    memory->Rewind();
    // The string has no terminating NUL; SetElementPointer and SetHTML add one when caching.
    return std::string(memory->GetData(), memory->GetLength());
}

std::string ElementPlainText(THTMLElement* element) {
    std::string bytes;
    // Only an element of kind "text" that also casts to TTextElement is read. Anything else gives
    // an empty string.
    auto* textElement = element && element->GetKind() == ElementKind("text") ? dynamic_cast<TTextElement*>(element)
                                                                               : nullptr;
    TText* text = textElement ? textElement->GetText() : nullptr;
    if (!text)
        return bytes;
    long length = element->GetLength();
    // The vector has one zero slot beyond the length, so it is never empty even when the length is
    // 0.
    std::vector<unsigned short> runes(size_t(length) + 1, 0);
    if (length > 0)
        text->CopyChars(runes.data(), 0, length);
    for (long i = 0; i < length; ++i) {
        unsigned short rune = runes[size_t(i)];
        // Each rune becomes its bytes: 0x82A0 gives 0x82 then 0xA0, and 0x41 gives only 'A'.
        if (rune > 0xFF)
            bytes += char(rune >> 8);  // a double-byte character: lead, then trail
        bytes += char(rune & 0xFF);
    }
    return bytes;
}

void CExtOleDataSrc::SetText(const std::string& text) {
    // Each LF gets a CR before it, so "a\nb" becomes "a\r\nb".
    std::string crlf;
    for (char c : text) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    // The cached size includes the NUL.
    CacheBytes(CF_TEXT, crlf.c_str(), crlf.size() + 1);
}

void CExtOleDataSrc::SetURLAndTitle(const std::string& url, const std::string& title) {
    // The block has a fixed layout: the URL in the first 1024 bytes, the title in the next 1024,
    // and zeros elsewhere. A shorter string is NUL-ended by that padding, and longer ones are cut
    // at 1024 bytes.
    char block[kURLAndTitleSize] = {};
    std::memcpy(block, url.data(), std::min<size_t>(url.size(), 1024));
    std::memcpy(block + 1024, title.data(), std::min<size_t>(title.size(), 1024));
    CacheBytes(ClipboardFormats().urlAndTitle, block, sizeof block);
}

void CExtOleDataSrc::SetURL(const std::string& url) {
    CacheBytes(ClipboardFormats().programURL, url.c_str(), url.size() + 1);
}

TProcessTag CExtOleDataSrc::CacheProcessTag() {
    TProcessTag tag{};
    CWinApp* app = AfxGetApp();
    const char* name = app ? static_cast<const char*>(app->m_pszAppName) : "";
    // The tag is zeroed and strncpy copies at most one byte less than the field, so the name
    // always ends in NUL. A longer application name is cut.
    std::strncpy(tag.name, name ? name : "", sizeof tag.name - 1);
    tag.processId = GetCurrentProcessId();
    CacheBytes(ClipboardFormats().processTag, &tag, sizeof tag);
    return tag;
}

void CExtOleDataSrc::CacheBytes(CLIPFORMAT format, const void* data, size_t length) {
    CacheGlobalData(format, DataSourceBlock(data, length));
}

void CExtOleDataSrc::SetElementPointer(CLIPFORMAT format, THTMLElement* element) {
    std::string html = DataSourceNulEnded(ElementHTML(element));
    // The local block holds the pointer value itself, for this process to read back. Other
    // processes get the NUL-ended HTML instead.
    CacheLocalData(format, DataSourceBlock(&element, sizeof element), DataSourceBlock(html.data(), html.size()));
}

void CExtOleDataSrc::SetElement(THTMLElement* element) {
    if (!element)
        return;
    // The previous element is released before the slot is overwritten; otherwise it would be lost
    // without being deleted.
    ReleaseDataSourceElement();
    DataSourceElementSlot() = element;
    // The tag is what COleDataExtractor::IsFromThisProcess checks before it will turn the local
    // block back into an address.
    CacheProcessTag();
    SetElementPointer(ClipboardFormats().localHTML, element);
    THTMLElement* shown = element;
    // inner owns the copy of the icon's content and deletes it when this function returns. By then
    // the HTML and text built from it are already cached.
    std::unique_ptr<THTMLElement> inner;
    if (element->GetKind() == ElementKind("icon")) {
        // An icon offers what it stands for; "Tessary-local HTML" still holds the icon itself.
        inner.reset(DataSourceIconContent(element));
        shown = inner.get();
        // An icon that shows nothing offers only the tag and the local HTML.
        if (!shown)
            return;
    }
    SetSourceText(shown);
    SetStyledText(shown);
}

void CExtOleDataSrc::SetSourceText(THTMLElement* element) {
    SetHTML(ElementHTML(element));
}

void CExtOleDataSrc::SetStyledText(THTMLElement* element) {
    std::string text = ElementPlainText(element);
    // An empty result, for example from a non-text element, caches no CF_TEXT.
    if (!text.empty())
        SetText(text);
}

void CExtOleDataSrc::SetCSV(const std::string& text) {
    std::string csv = text;
    // Tabs become commas without any quoting, so "a\tb" becomes "a,b\n".
    for (char& c : csv)
        if (c == '\t')
            c = ',';
    // The text ends in exactly the LF it had, or one added.
    if (csv.empty() || csv.back() != '\n')
        csv += '\n';
    CacheBytes(ClipboardFormats().csv, csv.c_str(), csv.size() + 1);
}

void CExtOleDataSrc::SetHTML(const std::string& text) {
    CacheBytes(ClipboardFormats().html, text.c_str(), text.size() + 1);
}

void CExtOleDataSrc::SetFileDrop(const std::string& path) {
    std::vector<uint8_t> block(20, 0);
    // The 20-byte header is the DROPFILES structure, and its first field is the offset at which
    // the names begin.
    block[0] = 20;  // files offset; point 0,0, non-client 0, narrow names
    block.insert(block.end(), path.begin(), path.end());
    block.push_back(0);
    // The second NUL ends the list of names after the path's own NUL.
    block.push_back(0);
    CacheBytes(CF_HDROP, block.data(), block.size());
}

DROPEFFECT CExtOleDataSrc::DoDragText(const std::string& text, DROPEFFECT effects) {
    SetText(text);
    // COleDataSource::DoDragDrop runs the drag until it ends and returns the effect the target
    // chose.
    return DoDragDrop(effects);
}

DROPEFFECT CExtOleDataSrc::DoDragURL(const std::string& url, const std::string& title, DROPEFFECT effects) {
    // The URL is offered as text, as the URL-and-title block and as the program URL, so a target
    // reading any one of these finds it.
    SetText(url);
    SetURLAndTitle(url, title);
    SetURL(url);
    return DoDragDrop(effects);
}
