#pragma once
// Tells the root of an element tree which document and base URL it belongs to, and carries
// its commands to the view that shows it.

#include "editor/foundation/url_handle.h"

class CContentView;
class CElementView;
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

// The holder of a page view: its document gives the URLs and the file context.
class TDocumentURLHolder : public TURLHolder {
public:
    explicit TDocumentURLHolder(CElementView* view) : fView(view) {}
    TURLHolder* Clone() const override;
    const TURLHandle& GetDocumentURL() const override;
    const TURLHandle& GetBaseURL() const override;
    TFileContext* GetFileContext() const override;
    int IsFramePane() const override;
    int DoKernelCommand(int code, int argument) override;
    int QueryCommand(int code) override;

private:
    CElementView* fView;
};

// The holder of a content view: the document it shows gives the URLs, the element view inside
// takes the commands.
class TContentsURLHolder : public TURLHolder {
public:
    explicit TContentsURLHolder(CContentView* view) : fView(view) {}
    TURLHolder* Clone() const override;
    const TURLHandle& GetDocumentURL() const override;
    const TURLHandle& GetBaseURL() const override;
    TFileContext* GetFileContext() const override;
    int IsFramePane() const override;
    int DoKernelCommand(int code, int argument) override;
    int QueryCommand(int code) override;

private:
    CContentView* fView;
};
