#pragma once
// CPageDoc, the document of a page window: the page's parse context, the page element its views
// show, the command processor with the window's one undo step, and the read and save roads.

#include <memory>
#include <string>

#include "editor/foundation/urls/url_handle.h"
#include "editor/shell/documents/url_documents.h"

class TAttributeBundle;
class TBodyElement;
class TCommandProcessor;
class THTMLElement;
class TFileContext;

class CPageDoc : public CURLDoc, public MModifiable {
public:
    CPageDoc();
    ~CPageDoc() override;
    CPageDoc(const CPageDoc&) = delete;
    CPageDoc& operator=(const CPageDoc&) = delete;

    const TURLHandle& GetURL() const override;
    TFileContext* GetFileContext() const override { return fFileContext.get(); }
    // Takes the context and builds the page element from it.
    void SetFileContext(std::unique_ptr<TFileContext> context, TStructureText* body, int32_t charset);

    // A new, empty, untitled page on a placeholder URL.
    bool OnNewDocument();
    // Reads the file; a failure is reported and answers false.
    bool OnOpenDocument(const char* path);
    // Saves to path: a read-only file gives alert 113 and is left alone; a failed write gives
    // alert 136 and leaves the old file as it was; success clears the modified flag.
    bool OnSaveDocument(const char* path);
    // The save road; throws the long C error number of a failure. When the written file could
    // not take the name, keptAt names where it is.
    void WriteToFile(const char* path, std::string* keptAt);
    // Save (path null: the document's own file) or Save As (replace set: the document takes the
    // new name). The held undo step is committed after a save.
    bool DoSave(const char* path, bool replace);

    // The page as HTML source with LF line ends, in its own code page.
    std::string WriteAsSource();
    // The page takes the HTML source (in its code page) as its content, under its own URL; false
    // when it cannot be read (reported).
    bool ReadFromSource(const std::string& source);

    void SetModifiedAndNotify(bool modified) override;
    bool IsModified() const override { return fModified; }

    TBodyElement* GetPageElement() const { return fPage.get(); }
    // The body a window edits the page in (not owned; null: the page element): what saves and
    // the source write from then on.
    void SetEditedPage(THTMLElement* page) { fEditedPage = page; }
    THTMLElement* GetWrittenPage() const;
    // The charset the page was read in and is written in.
    int32_t GetCharset() const { return fCharset; }
    TAttributeBundle* GetBodyBundle() const { return fBodyBundle.get(); }
    TCommandProcessor* GetCommandProcessor() const { return fProcessor.get(); }
    TDocumentContext* GetDocumentContext() { return &fContext; }
    const std::string& GetPathName() const { return fPathName; }
    const std::string& GetTitle() const { return fTitle; }
    void SetTitle(const std::string& title) { fTitle = title; }
    // The number of times the modified state changed, as listeners hear it.
    int GetModifiedNotices() const { return fNotices; }

private:
    void UpdateTitle();

    std::unique_ptr<TFileContext> fFileContext;
    std::unique_ptr<TBodyElement> fPage;
    THTMLElement* fEditedPage = nullptr;
    std::unique_ptr<TAttributeBundle> fBodyBundle;
    std::unique_ptr<TCommandProcessor> fProcessor;
    TDocumentContext fContext;
    int32_t fCharset = 1;
    bool fModified = false;
    int fNotices = 0;
    std::string fPathName;
    std::string fTitle;
};
