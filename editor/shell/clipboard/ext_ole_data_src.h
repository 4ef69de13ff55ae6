#pragma once
// CExtOleDataSrc, the data source of every clipboard offer and drag of the program: page
// content in the forms other programs read, with the program-and-process tag beside it.
// Addresses of this process are offered only as local data: other processes get the bytes the
// address stands for (the element's HTML).

#include <cstddef>
#include <string>

#include "editor/shell/clipboard/clipboard_formats.h"
#include "platform/mfc/ole_data.h"

class THTMLElement;

class CExtOleDataSrc : public COleDataSource {
public:
    // CF_TEXT with every LF made CR LF, NUL-ended.
    virtual void SetText(const std::string& text);
    virtual void SetURLAndTitle(const std::string& url, const std::string& title);
    virtual void SetURL(const std::string& url);
    // Offers the tag of this process; answers it as offered.
    virtual TProcessTag CacheProcessTag();
    virtual void CacheBytes(CLIPFORMAT format, const void* data, size_t length);
    // The element's address, inside this process only; other processes read its HTML.
    virtual void SetElementPointer(CLIPFORMAT format, THTMLElement* element);
    // The element in every form that applies; it becomes the data-source element.
    virtual void SetElement(THTMLElement* element);
    virtual void SetSourceText(THTMLElement* element);
    virtual void SetStyledText(THTMLElement* element);
    virtual void SetCSV(const std::string& text);
    virtual void SetHTML(const std::string& text);
    // CF_HDROP of one path.
    virtual void SetFileDrop(const std::string& path);
    virtual DROPEFFECT DoDragText(const std::string& text, DROPEFFECT effects);
    virtual DROPEFFECT DoDragURL(const std::string& url, const std::string& title, DROPEFFECT effects);
};

// The element most recently offered, and its release: it is deleted unless the scrap holds it.
THTMLElement* GetDataSourceElement();
// Forgets the element without deleting it (its holder takes it).
void ForgetDataSourceElement(THTMLElement* element);
void ReleaseDataSourceElement();

// The element's HTML as the page writer writes it.
std::string ElementHTML(THTMLElement* element);
// The plain text of a text element, narrow; empty for any other element.
std::string ElementPlainText(THTMLElement* element);
