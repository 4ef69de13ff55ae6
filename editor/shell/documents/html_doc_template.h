#pragma once
// CHTMLDocTemplate: opens every page, names new ones, and offers the page extensions in the
// preferred order. It owns its documents.

#include <memory>
#include <string>
#include <vector>

class CPageDoc;
class TURLHandle;

class CHTMLDocTemplate {
public:
    // How well a file suits the template.
    enum Confidence { yesAttemptForeign, yesAttemptNative, yesAlreadyOpen };

    // docString: '\n'-separated parts; 1 the document name, 3 the filter name, 4 the filter
    // extensions (";"-separated, as ".html;.htm;.shtml").
    explicit CHTMLDocTemplate(std::string docString);
    ~CHTMLDocTemplate();

    // The index-th part; the extensions with the preferred one ("File Suffix") first.
    bool GetDocString(std::string& out, int index) const;
    Confidence MatchDocType(const char* path, CPageDoc*& matched) const;
    // A new untitled page; null when it cannot be made.
    CPageDoc* OpenNewDocument();
    // The page of the file (an empty path: a new one), read in the mode (0 as preferred, 1 edit,
    // 2 browse, 3 source); null when it cannot be read (reported).
    CPageDoc* OpenDocumentFile(const char* path, int mode = 0);
    CPageDoc* OpenURLDocument(const TURLHandle& url, std::string& path, int mode);
    // A title no open page has: the document name, a number and the page extension.
    void SetUntitledName(CPageDoc* document);
    // There are no word-processor converters on this system: answers false, the flag kept set
    // (no converter), and makes no file.
    bool ConvertForeignFile(const char* source, std::string& converted, bool& converterAvailable);
    void CloseDocument(CPageDoc* document);
    const std::vector<std::unique_ptr<CPageDoc>>& Documents() const { return fDocuments; }

private:
    std::string PageExtension() const;

    std::string fDocString;
    std::vector<std::unique_ptr<CPageDoc>> fDocuments;
    unsigned long fUntitledCount = 0;
};
