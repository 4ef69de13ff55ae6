/*
 * Two URL holders answer a view's document URL, base URL and file context from the document that
 * view shows, and pass kernel commands on to a view. Each step answers an empty URL, null or 0
 * when the view or document is missing. TDocumentURLHolder asks its element view for the URL
 * document and sends commands to that same view. TContentsURLHolder asks its content view for the
 * shown document and sends commands to the element view inside it. Clone makes a new holder over
 * the same view pointer.
 */
#include "editor/foundation/url_holder.h"

#include "editor/WinUI/content_view.h"
#include "editor/WinUI/element_view.h"
#include "editor/WinUI/url_doc.h"

namespace {

// A missing document maps to the shared empty handle, so every caller gets a reference that
// outlives the call.
const TURLHandle& URLOf(const CURLDoc* doc)
{
    return doc ? doc->GetURL() : TURLHandle::kEmpty;
}

}  // namespace

TURLHolder* TDocumentURLHolder::Clone() const
{
    return new TDocumentURLHolder(fView);
}

const TURLHandle& TDocumentURLHolder::GetDocumentURL() const
{
    return URLOf(fView ? fView->GetURLDocument() : nullptr);
}

const TURLHandle& TDocumentURLHolder::GetBaseURL() const
{
    // No separate base is kept: the base URL is the document's own URL.
    return GetDocumentURL();
}

TFileContext* TDocumentURLHolder::GetFileContext() const
{
    CURLDoc* doc = fView ? fView->GetURLDocument() : nullptr;
    return doc ? doc->GetFileContext() : nullptr;
}

int TDocumentURLHolder::IsFramePane() const
{
    // A page view's holder always reports that it is not a frame pane.
    return 0;
}

int TDocumentURLHolder::DoKernelCommand(int code, int argument)
{
    return fView ? fView->DoKernelCommand(code, argument) : 0;
}

int TDocumentURLHolder::QueryCommand(int code)
{
    return fView ? fView->QueryCommand(code) : 0;
}

TURLHolder* TContentsURLHolder::Clone() const
{
    return new TContentsURLHolder(fView);
}

const TURLHandle& TContentsURLHolder::GetDocumentURL() const
{
    return URLOf(fView ? fView->GetContentDoc() : nullptr);
}

const TURLHandle& TContentsURLHolder::GetBaseURL() const
{
    return GetDocumentURL();
}

TFileContext* TContentsURLHolder::GetFileContext() const
{
    CURLDoc* doc = fView ? fView->GetContentDoc() : nullptr;
    return doc ? doc->GetFileContext() : nullptr;
}

int TContentsURLHolder::IsFramePane() const
{
    // Frame-set status comes from the content view, unlike the document holder.
    return fView ? fView->IsFrameSetPane() : 0;
}

int TContentsURLHolder::DoKernelCommand(int code, int argument)
{
    // Commands go to the element view inside the content view, not to the content view; the answer
    // is 0 when either is missing.
    CElementView* view = fView ? fView->GetElementView() : nullptr;
    return view ? view->DoKernelCommand(code, argument) : 0;
}

int TContentsURLHolder::QueryCommand(int code)
{
    CElementView* view = fView ? fView->GetElementView() : nullptr;
    return view ? view->QueryCommand(code) : 0;
}
