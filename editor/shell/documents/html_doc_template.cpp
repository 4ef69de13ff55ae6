/*
 * Manages the open pages of the editor shell. A '\n'-separated doc string supplies the parts, with
 * part 1 the document name and part 4 the extensions, which are reordered by the "File Suffix"
 * preference. Opening goes through OpenDocumentFile, which makes a new untitled page for an empty
 * path, returns the open page for a path already open, and otherwise reads the file as a URL
 * through OpenURLDocument. Every page is owned by fDocuments until CloseDocument destroys it.
 */
#include "editor/shell/documents/html_doc_template.h"

#include <strings.h>

#include <algorithm>

#include "editor/foundation/services/alert.h"
#include "editor/foundation/services/preferences.h"
#include "editor/foundation/urls/file_kind.h"
#include "editor/foundation/urls/file_spec.h"
#include "editor/foundation/urls/url_handle.h"
#include "editor/foundation/urls/url_text.h"
#include "editor/model/contexts/file_context.h"
#include "editor/shell/documents/page_doc.h"

namespace {

// Skips index newlines, then takes the text up to the next newline. For "a\nb\nc", index 1 gives
// "b" and index 5 gives "".
std::string Part(const std::string& text, int index) {
    std::string::size_type start = 0;
    for (int i = 0; i < index; ++i) {
        start = text.find('\n', start);
        if (start == std::string::npos)
            return std::string();
        ++start;
    }
    std::string::size_type end = text.find('\n', start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Preference 1 gives ".html" and 2 gives ".htm". Any other value gives null, which keeps the doc
// string's own order.
const char* PreferredExtension() {
    switch (TPreferences::GetFileSuffix()) {
    case 1:
        return ".html";
    case 2:
        return ".htm";
    default:
        return nullptr;
    }
}

}  // namespace

CHTMLDocTemplate::CHTMLDocTemplate(std::string docString) : fDocString(std::move(docString)) {}
CHTMLDocTemplate::~CHTMLDocTemplate() = default;

// Only part 4 is changed, and only when it holds a ';' and a preference is set; every other part
// comes back as stored. The answer is always true.
bool CHTMLDocTemplate::GetDocString(std::string& out, int index) const {
    out = Part(fDocString, index);
    const char* preferred = PreferredExtension();
    std::string::size_type semicolon = out.find(';');
    // With ".html;.htm;.shtml" and ".htm" preferred: first is ".html", second is ".htm" and rest
    // is ".shtml". Second matches, giving ".htm;*.html;*.shtml". A preference that matches neither
    // of the first two replaces the whole list.
    if (index == 4 && semicolon != std::string::npos && preferred) {
        std::string first = out.substr(0, semicolon);
        std::string rest = out.substr(semicolon + 1);
        std::string::size_type next = rest.find(';');
        std::string second = rest.substr(0, next);
        rest = next == std::string::npos ? std::string() : rest.substr(next + 1);
        if (strcasecmp(preferred, first.c_str()) == 0)
            out = first + ";*" + second + ";*" + rest;
        else if (strcasecmp(preferred, second.c_str()) == 0)
            out = second + ";*" + first + ";*" + rest;
        else
            out = preferred;
        if (out.empty())
            out = ".html";
    }
    return true;
}

// Without a preference, the first extension of part 4 is used, falling back to ".html" when that
// part is missing.
std::string CHTMLDocTemplate::PageExtension() const {
    if (const char* preferred = PreferredExtension())
        return preferred;
    std::string extensions;
    GetDocString(extensions, 4);
    extensions = extensions.substr(0, extensions.find(';'));
    return extensions.empty() ? ".html" : extensions;
}

// fUntitledCount never goes back, so a number is not reused while the template lives. With base
// "Untitled", a count of 0 and ".html", the result is "Untitled1.html", or "Untitled2.html" when
// an open page already has that title.
void CHTMLDocTemplate::SetUntitledName(CPageDoc* document) {
    std::string base = Part(fDocString, 1);
    if (base.empty())
        base = FormatString(61443);
    const std::string extension = PageExtension();
    // Numbers count on until a name no open page has, however many untitled pages are open.
    std::string name;
    bool unique = false;
    while (!unique) {
        name = base + std::to_string(++fUntitledCount) + extension;
        unique = std::none_of(fDocuments.begin(), fDocuments.end(),
                              [&](const auto& open) { return open.get() != document && open->GetTitle() == name; });
    }
    document->SetTitle(name);
}

// A path that is already open wins over any type check. An empty full path never matches, so
// untitled pages with no path name are not found.
CHTMLDocTemplate::Confidence CHTMLDocTemplate::MatchDocType(const char* path, CPageDoc*& matched) const {
    matched = nullptr;
    std::string full = TFileSpec(path).FullPath();
    for (const auto& open : fDocuments)
        if (!full.empty() && open->GetPathName() == full) {
            matched = open.get();
            return yesAlreadyOpen;
        }
    int creator = 0;
    // The extension alone decides between the native and the foreign answer.
    return GetFileTypeByExtension(path, &creator) == 'html' ? yesAttemptNative : yesAttemptForeign;
}

CPageDoc* CHTMLDocTemplate::OpenNewDocument() {
    auto document = std::make_unique<CPageDoc>();
    // If the new document fails, the unique_ptr destroys it and nothing is added.
    if (!document->OnNewDocument())
        return nullptr;
    // The page is named before it is listed, so its own title is not among those compared.
    SetUntitledName(document.get());
    fDocuments.push_back(std::move(document));
    return fDocuments.back().get();
}

bool CHTMLDocTemplate::ConvertForeignFile(const char*, std::string& converted, bool&) {
    converted.clear();
    return false;
}

// Receives in path the URL's file name, or "" when the URL gives none.
CPageDoc* CHTMLDocTemplate::OpenURLDocument(const TURLHandle& url, std::string& path, int mode) {
    const char* name = url.GetAsFilename(1);
    path = name ? name : "";
    int creator = 0;
    // Pages of type 'html' or 'anch' skip the conversion check. Any other type opens only if the
    // file's content reads as 'html'.
    if (url.GetType() != 'html' && url.GetType() != 'anch') {
        bool converterAvailable = true;
        std::string converted;
        // Without a converter a file that begins as HTML still opens as HTML.
        if (!ConvertForeignFile(path.c_str(), converted, converterAvailable) &&
            GetFileType(path.c_str(), &creator, 1) != 'html') {
            // ConvertForeignFile leaves the flag as initialised to true, and the flag picks which
            // message the alert shows.
            TAlert(FormatString(converterAvailable ? 384 : 112).c_str(), 0, TAlert::kOKAlert, 1);
            return nullptr;
        }
    }
    // A failed read answers null with no alert from this method. The title comes from the URL
    // through SetFileContext, not from SetUntitledName.
    TReadDocument read = ReadURLDocument(url, mode);
    if (!read.context)
        return nullptr;
    auto document = std::make_unique<CPageDoc>();
    document->SetFileContext(std::move(read.context), read.body, read.charset);
    fDocuments.push_back(std::move(document));
    return fDocuments.back().get();
}

CPageDoc* CHTMLDocTemplate::OpenDocumentFile(const char* path, int mode) {
    if (!path || !*path)
        return OpenNewDocument();
    CPageDoc* open = nullptr;
    // An open page is returned instead of being read a second time.
    if (MatchDocType(path, open) == yesAlreadyOpen)
        return open;
    // The path is made absolute and given the file scheme so that it parses as a URL. The path
    // handed back through scratch is discarded.
    std::string text = TFileSpec(path).FullPath();
    AddFileScheme(text);
    std::string scratch;
    return OpenURLDocument(TURLHandle(text.c_str(), nullptr), scratch, mode);
}

// Erasing the owning pointer destroys the document, so the caller's pointer is dead afterwards. A
// pointer that is not listed changes nothing.
void CHTMLDocTemplate::CloseDocument(CPageDoc* document) {
    fDocuments.erase(std::remove_if(fDocuments.begin(), fDocuments.end(),
                                    [&](const auto& open) { return open.get() == document; }),
                     fDocuments.end());
}
