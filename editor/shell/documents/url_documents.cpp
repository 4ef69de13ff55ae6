/*
 * Keeps a process-wide list of URL documents to look up by URL, fills resource strings with one
 * inserted value, and reads pages. ReadURLDocument opens the file, then either hands the raw
 * stream to a new file context or passes it to ParsePage. ParsePage picks the charset through
 * ReadingCharset, sets it globally and wraps the stream in a decoding buffer around the parse. The
 * two save-name functions give the proposed name and the one the user picks.
 */
#include "editor/shell/documents/url_documents.h"

#include <algorithm>

#include "editor/foundation/services/alert.h"
#include "editor/foundation/services/preferences.h"
#include "editor/foundation/text/encoder_buffer.h"
#include "editor/foundation/text/file_stream.h"
#include "editor/foundation/urls/url_handle.h"
#include "editor/model/contexts/file_context.h"
#include "editor/model/fonts/script_system.h"
#include "editor/model/html/page_parser.h"
#include "editor/model/text/structure_text.h"
#include "editor/shell/documents/japanese_detection.h"
#include "platform/mfc/file_dialog.h"
#include "platform/win32/cstring.h"

std::vector<CURLDoc*>& URLDocList() {
    static std::vector<CURLDoc*> list;
    return list;
}

// A linear walk that answers the first document whose URL compares equal, or null when none does.
CURLDoc* FindURLDoc(const TURLHandle& url) {
    for (CURLDoc* document : URLDocList())
        if (document->GetURL() == url)
            return document;
    return nullptr;
}

// Only the first ^1 is replaced, and a null text is treated as empty.
std::string FormatString(unsigned id, const std::string& insert) {
    CString text;
    text.LoadString(id);
    std::string out = text.GetString() ? text.GetString() : "";
    std::string::size_type at = out.find("^1");
    if (at != std::string::npos)
        out.replace(at, 2, insert);
    return out;
}

namespace {

// The charset the page is read in: a Japanese default still to be detected is found from the
// page's bytes, an undecided verdict counting as Shift-JIS.
int32_t ReadingCharset(TInputStream& stream) {
    int32_t charset = TPreferences::GetDefaultCharset(1);
    if (charset == 2) {
        // Detection leaves the stream at its start, so the parser still reads from the first byte.
        charset = DetectJapaneseEncoding(&stream);
        if (charset == kUndecidedCharset)
            charset = kShiftJISCharset;
    }
    return charset;
}

}  // namespace

TReadDocument ParsePage(TInputStream& stream, const TURLHandle& url) {
    TReadDocument read;
    read.context = std::make_unique<TFileContext>(url);
    // The current charset is global and stays set after the read; the document tests set it back
    // to Latin in TearDown.
    SetCurrentCharset(ReadingCharset(stream));
    if (GetCurrentCharset() != kLatinCharset)
        stream.PushBuffer(new TEncoderBuffer(GetCurrentCharset()));
    TPageParser parser;
    // The returned body becomes the caller's to delete, as ReadURLDocument does on failure.
    read.body = static_cast<TStructureText*>(parser.Parse(&stream, url, read.context.get()));
    read.charset = GetCurrentCharset();
    // The parser keeps a decoding buffer on the stream exactly while the charset is not Latin.
    if (GetCurrentCharset() != kLatinCharset)
        delete stream.PopBuffer();
    return read;
}

TReadDocument ReadURLDocument(const TURLHandle& url, int mode) {
    TReadDocument read;
    // A handle with no URL returns an empty read and shows no alert.
    if (!url.GetURL())
        return read;
    const char* name = url.GetAsFilename(1);
    std::string path = name ? name : "";
    try {
        TFileInputStream stream(path.c_str(), 0);
        // An empty path or a stream that did not open becomes a thrown value, so every failure
        // ends in the same alert 196 with the path, after any body and context are released.
        if (path.empty() || stream.state != kStreamGood)
            throw 0L;
        // In source mode, or in preferred mode when GetOpenPagesIn() answers 3, the file is kept
        // as text in the context only, and no body is parsed.
        if (mode == kReadSource || (mode == kReadAsPreferred && TPreferences::GetOpenPagesIn() == 3)) {
            read.context = std::make_unique<TFileContext>(url, &stream);
            url.UpdateModDate();
            return read;
        }
        read = ParsePage(stream, url);
        url.UpdateModDate();
    } catch (...) {
        delete read.body;
        read.body = nullptr;
        read.context.reset();
        TAlert(FormatString(196, path).c_str(), 0, TAlert::kOKAlert, 1);
    }
    return read;
}

std::string ProposedSaveName(const char* url, const std::string& title, bool replace) {
    std::string proposal = url ? url : "";
    if (proposal.size() >= 4 && proposal.compare(proposal.size() - 4, 4, ".tmp") == 0)
        proposal.clear();
    if (replace && proposal.empty())
        proposal = title.substr(0, title.find_first_of(" #%;/\\"));
    if (proposal.empty()) {
        CString untitled;
        untitled.LoadString(129);
        proposal = static_cast<const char*>(untitled);
    }
    return proposal.substr(0, 258);
}

bool PromptForSaveName(std::string& name, int titleString) {
    CString all;
    all.LoadString(61442);
    std::string filter = std::string(static_cast<const char*>(all)) + "|*.*||";
    CFileDialog dialog(FALSE, nullptr, name.c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter.c_str());
    (void)titleString;  // the dialog of the platform shows its own title
    // Cancel answers false and leaves name unchanged; an empty chosen path also answers false.
    if (dialog.DoModal() != IDOK)
        return false;
    name = static_cast<const char*>(dialog.GetPathName());
    return !name.empty();
}
