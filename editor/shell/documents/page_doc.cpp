/*
 * CPageDoc holds one page: a TFileContext carrying its URL, the body element that is edited, the
 * body attributes, its charset and a command processor. Reading goes through ReadURLDocument or
 * ParsePage, whose result SetFileContext installs; writing goes through the context, either into
 * memory (WriteAsSource) or to a file (WriteToFile). Saving runs from DoSave, which may ask for a
 * name, through OnSaveDocument, which checks the file and reports errors, to WriteToFile. The
 * document is listed in URLDocList for as long as it exists.
 */
#include "editor/shell/documents/page_doc.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "editor/editing/commands/command_processor.h"
#include "editor/foundation/services/alert.h"
#include "editor/foundation/services/preferences.h"
#include "editor/foundation/text/memory_buffer.h"
#include "editor/foundation/text/stream.h"
#include "editor/foundation/text/stream_buffer.h"
#include "editor/foundation/urls/file_spec.h"
#include "editor/foundation/urls/safe_save.h"
#include "editor/foundation/urls/url_text.h"
#include "editor/model/contexts/file_context.h"
#include "editor/model/fonts/script_system.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/html_writer.h"
#include "editor/model/managers/body_element.h"
#include "editor/model/text/structure_text.h"

namespace {

TURLHandle PlaceholderURL() {
    TURLHandle url;
    // An unset URL stands for unsaved pages; SameFileURL never matches it.
    url.SetUnsetURL();
    return url;
}

TURLHandle FileURL(const char* path) {
    std::string text = TFileSpec(path).FullPath();
    AddFileScheme(text);
    return TURLHandle(text.c_str(), nullptr);
}

}  // namespace

CPageDoc::CPageDoc()
    : fFileContext(std::make_unique<TFileContext>(PlaceholderURL())),
      fProcessor(std::make_unique<TCommandProcessor>()),
      fContext(this) {
    URLDocList().push_back(this);
}

CPageDoc::~CPageDoc() {
    auto& list = URLDocList();
    // The cast makes the value searched for the same type as the list's entries.
    list.erase(std::remove(list.begin(), list.end(), static_cast<CURLDoc*>(this)), list.end());
}

const TURLHandle& CPageDoc::GetURL() const { return fFileContext->GetURL(); }

void CPageDoc::UpdateTitle() {
    const TURLHandle& url = GetURL();
    // Example: "/site/a.htm" gives the title "a.htm". With no file name the path name is cleared
    // and the title is left as it was.
    const char* name = url.IsValid() ? url.GetAsFilename(1) : nullptr;
    fPathName = name ? name : "";
    if (!fPathName.empty()) {
        std::string::size_type slash = fPathName.rfind('/');
        fTitle = slash == std::string::npos ? fPathName : fPathName.substr(slash + 1);
    }
}

void CPageDoc::SetFileContext(std::unique_ptr<TFileContext> context, TStructureText* body, int32_t charset) {
    fFileContext = std::move(context);
    UpdateTitle();
    fCharset = charset;
    fBodyBundle.reset(fFileContext->TakeBodyAttributes());
    // A null body is replaced by an empty structure text, so the page always has a body.
    fPage = std::make_unique<TBodyElement>(body ? body : new TStructureText(3, "", -1), charset, 1);
}

bool CPageDoc::OnNewDocument() {
    // The preferred charset is made current first, so that the new context takes it.
    SetCurrentCharset(TPreferences::GetDefaultCharset(0));
    SetFileContext(std::make_unique<TFileContext>(PlaceholderURL()), nullptr, GetCurrentCharset());
    fTitle = FormatString(129);
    return true;
}

bool CPageDoc::OnOpenDocument(const char* path) {
    TReadDocument read = ReadURLDocument(FileURL(path), kReadAsPreferred);
    if (!read.context)
        return false;
    SetFileContext(std::move(read.context), read.body, read.charset);
    return true;
}

THTMLElement* CPageDoc::GetWrittenPage() const {
    // An edited page, when set, is written in place of the body element.
    return fEditedPage ? fEditedPage : static_cast<THTMLElement*>(fPage.get());
}

std::string CPageDoc::WriteAsSource() {
    TCharsetSetter charset(fCharset);
    // The charset setter stays in force for the whole write. The stream writes with LF line ends
    // into a memory buffer.
    TOutputStream stream(new TMemoryBuffer(2000));
    fFileContext->WriteDocumentIn(stream, fCharset, kLineEndLF, GetWrittenPage(), fBodyBundle.get());
    // The data is flushed before the buffer is read, then taken by length, so zero bytes are kept.
    stream.Flush();
    auto* memory = static_cast<TMemoryBuffer*>(stream.buffer);
    memory->Rewind();
    return std::string(memory->GetData(), size_t(memory->GetLength()));
}

bool CPageDoc::ReadFromSource(const std::string& source) {
    TURLHandle url = GetURL();
    TInputStream stream(new TStreamBuffer(int(source.size()), const_cast<char*>(source.data()), int(source.size()), 1));
    try {
        // The page is parsed with its own URL so that it keeps its address. A failed parse leaves
        // the old context in place and shows an alert.
        TReadDocument read = ParsePage(stream, url);
        SetFileContext(std::move(read.context), read.body, read.charset);
    } catch (...) {
        TAlert(FormatString(196, fPathName).c_str(), 0, TAlert::kOKAlert, 1);
        return false;
    }
    return true;
}

void CPageDoc::SetModifiedAndNotify(bool modified) {
    // A notice is counted only when the flag changes: true to true adds none.
    if (modified != fModified)
        ++fNotices;
    fModified = modified;
}

void CPageDoc::WriteToFile(const char* path, std::string* keptAt) {
    TURLHandle newURL = FileURL(path);
    TURLHandle before = GetURL();
    TCharsetSetter charset(fCharset);
    int error = fFileContext->SaveDocument(path, fCharset, kLineEndLF, GetWrittenPage(), fBodyBundle.get(), keptAt);
    // A nonzero error is thrown as a long, which OnSaveDocument catches.
    if (error)
        throw long(error);
    // The URL and title change only when the page is saved under a new path.
    if (newURL != before) {
        // The context's handle is the document's: re-pointing it names the saved file.
        const_cast<TURLHandle&>(fFileContext->GetURL()) = newURL;
        UpdateTitle();
    }
}

bool CPageDoc::OnSaveDocument(const char* path) {
    if (IsReadOnlyFile(path)) {
        TAlert(FormatString(113, path).c_str(), 0, TAlert::kOKAlert, 1);
        return false;
    }
    // A page that was read only in part is saved only after ConfirmSave agrees.
    if (fFileContext->WasReadInPart() && !fFileContext->ConfirmSave())
        return false;
    std::string keptAt;
    try {
        WriteToFile(path, &keptAt);
    } catch (long code) {
        std::string text = FormatString(136, path);
        // keptAt, when filled by the save, names a file that is reported to the user alongside the
        // error.
        if (code == ENOSPC)
            text += "\n" + FormatString(133);
        if (!keptAt.empty())
            text += "\n" + FormatString(137, keptAt);
        TAlert(text.c_str(), 0, TAlert::kOKAlert, 1);
        return false;
    }
    SetModifiedAndNotify(false);
    return true;
}

bool CPageDoc::DoSave(const char* path, bool replace) {
    std::string name = path && *path ? path : fPathName;
    // With no path and no name a first save asks for one, and Save As (replace with an empty path)
    // always asks.
    if (name.empty() || (replace && !(path && *path))) {
        // Save As, or a first save: ask, starting at the proposed name.
        const TURLHandle& url = GetURL();
        name = ProposedSaveName(url.IsValid() ? url.GetAsFilename(1) : nullptr, fTitle, replace);
        if (!PromptForSaveName(name, replace ? 61441 : 61444))
            return false;
    }
    // A failed save leaves whatever file was there as it was (the page goes through a temporary
    // file), so nothing is removed after it.
    if (!OnSaveDocument(name.c_str()))
        return false;
    if (replace)
        fPathName = name;
    // A saved step can no longer be undone.
    fProcessor->CommitCommand();
    SetModifiedAndNotify(false);
    return true;
}
