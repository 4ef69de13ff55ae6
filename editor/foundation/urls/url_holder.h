#pragma once
// Tells the root of an element tree which document and base URL it belongs to, and carries
// its commands to the view that shows it.

#include "editor/foundation/urls/url_handle.h"

class CContentView;
class CElementView;
class CURLDoc;
class TFileContext;

class TURLHolder {
public:
    virtual ~TURLHolder() = default;
    virtual TURLHolder* Clone() const = 0;
    virtual const TURLHandle& GetDocumentURL() const = 0;
    virtual const TURLHandle& GetBaseURL() const = 0;
    virtual TFileContext* GetFileContext() const = 0;
    virtual int IsFramePane() const = 0;
    virtual int DoKernelCommand(int code, int argument) = 0;
    virtual int QueryCommand(int code) = 0;
};

// A holder over a shell window: the document it shows gives the URLs and the file context, an
// element view takes the commands.
class TViewURLHolder : public TURLHolder {
public:
    const TURLHandle& GetDocumentURL() const override;
    const TURLHandle& GetBaseURL() const override;
    TFileContext* GetFileContext() const override;
    int DoKernelCommand(int code, int argument) override;
    int QueryCommand(int code) override;

protected:
    virtual CURLDoc* GetDocument() const = 0;
    virtual CElementView* GetCommandView() const = 0;
};

// The holder of a page view.
class TDocumentURLHolder : public TViewURLHolder {
public:
    explicit TDocumentURLHolder(CElementView* view) : fView(view) {}
    TURLHolder* Clone() const override;
    int IsFramePane() const override;

protected:
    CURLDoc* GetDocument() const override;
    CElementView* GetCommandView() const override;

private:
    CElementView* fView;
};

// The holder of a content view: commands go to the element view shown inside.
class TContentsURLHolder : public TViewURLHolder {
public:
    explicit TContentsURLHolder(CContentView* view) : fView(view) {}
    TURLHolder* Clone() const override;
    int IsFramePane() const override;

protected:
    CURLDoc* GetDocument() const override;
    CElementView* GetCommandView() const override;

private:
    CContentView* fView;
};
