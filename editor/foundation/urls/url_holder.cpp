/*
 * Implements the URL holders that find a view's document and the view that takes its commands.
 * TViewURLHolder answers the URLs and the file context from the document given by GetDocument and
 * passes commands to GetCommandView; each subclass supplies only those two answers. A missing view
 * or document gives kEmpty, null or 0 instead of failing, and the base URL is always the
 * document's URL.
 */
#include "editor/foundation/urls/url_holder.h"

#include "editor/shell/views/content_view.h"
#include "editor/shell/views/element_view.h"
#include "editor/shell/documents/url_doc.h"

const TURLHandle& TViewURLHolder::GetDocumentURL() const
{
    CURLDoc* doc = GetDocument();
    // kEmpty is static, so the reference answered stays good after the call.
    return doc ? doc->GetURL() : TURLHandle::kEmpty;
}

const TURLHandle& TViewURLHolder::GetBaseURL() const
{
    return GetDocumentURL();
}

TFileContext* TViewURLHolder::GetFileContext() const
{
    CURLDoc* doc = GetDocument();
    return doc ? doc->GetFileContext() : nullptr;
}

int TViewURLHolder::DoKernelCommand(int code, int argument)
{
    CElementView* view = GetCommandView();
    return view ? view->DoKernelCommand(code, argument) : 0;
}

int TViewURLHolder::QueryCommand(int code)
{
    CElementView* view = GetCommandView();
    return view ? view->QueryCommand(code) : 0;
}

TURLHolder* TDocumentURLHolder::Clone() const
{
    // The clone holds the same view pointer; neither holder owns its view.
    return new TDocumentURLHolder(fView);
}

int TDocumentURLHolder::IsFramePane() const
{
    return 0;
}

CURLDoc* TDocumentURLHolder::GetDocument() const
{
    return fView ? fView->GetURLDocument() : nullptr;
}

CElementView* TDocumentURLHolder::GetCommandView() const
{
    return fView;
}

TURLHolder* TContentsURLHolder::Clone() const
{
    return new TContentsURLHolder(fView);
}

int TContentsURLHolder::IsFramePane() const
{
    // A content view answers its own frame-set test; a page view's holder is never a frame pane.
    return fView ? fView->IsFrameSetPane() : 0;
}

CURLDoc* TContentsURLHolder::GetDocument() const
{
    return fView ? fView->GetContentDoc() : nullptr;
}

CElementView* TContentsURLHolder::GetCommandView() const
{
    return fView ? fView->GetElementView() : nullptr;
}
