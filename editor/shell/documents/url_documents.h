#pragma once
// The documents behind the program's windows: the list every open document stands in, the
// command context through which commands mark a document modified, and the read road of a page.

#include <memory>
#include <string>
#include <vector>

#include "editor/editing/commands/command_context.h"
#include "editor/shell/documents/url_doc.h"

class TFileContext;
class TInputStream;
class TStructureText;
class TURLHandle;

// Every document from its construction to its destruction, in order of construction; not owned.
std::vector<CURLDoc*>& URLDocList();
// The first open document of the URL (TURLHandle::operator==); null when none.
CURLDoc* FindURLDoc(const TURLHandle& url);

// The file name Save As proposes: the document's file (url is its file form, null or empty
// without one) unless it is a ".tmp" file; else, when the document takes the new name
// (replace), its title cut before the first blank, '#', '%', ';', '/' or '\'; else string 129;
// at most 258 characters.
std::string ProposedSaveName(const char* url, const std::string& title, bool replace);
// Asks for the file to save under with the save dialog titled by the string (61441 Save As,
// 61444 a copy), starting at name; false when the user cancels.
bool PromptForSaveName(std::string& name, int titleString);

// What a document wants of the context its commands run in.
class MModifiable {
public:
    virtual ~MModifiable() = default;
    virtual void SetModifiedAndNotify(bool modified) = 0;
    virtual bool IsModified() const = 0;
};

class TDocumentContext : public TCommandContext {
public:
    explicit TDocumentContext(MModifiable* document) : fDocument(document) {}
    TDocumentContext(const TDocumentContext& other) : TCommandContext(other), fDocument(other.fDocument) {}

    void SetModified(long modified) override {
        if (fDocument)
            fDocument->SetModifiedAndNotify(modified != 0);
    }
    long IsModified() override { return fDocument && fDocument->IsModified(); }

private:
    MModifiable* fDocument;
};

// Read modes of a page: 0 as "Open Pages In" says, 1 edit, 2 browse, 3 HTML source.
enum : int { kReadAsPreferred = 0, kReadEdit = 1, kReadBrowse = 2, kReadSource = 3 };

// What the read road answers: the page's file context, and for a parsed page its body text and
// the charset it was read in. A null context is a failed read, already reported.
struct TReadDocument {
    std::unique_ptr<TFileContext> context;
    TStructureText* body = nullptr;  // the caller's
    int32_t charset = 1;
};
TReadDocument ReadURLDocument(const TURLHandle& url, int mode);
// The parse part of the read road: the stream's page read with url as its base. Throws what the
// reading throws.
TReadDocument ParsePage(TInputStream& stream, const TURLHandle& url);

// The text of a string resource with ^1 replaced by insert.
std::string FormatString(unsigned id, const std::string& insert = std::string());
