#pragma once
// What the foundation uses of the shell's URL documents: the document's URL and file context.

#include "editor/foundation/urls/url_handle.h"

class TFileContext;

class CURLDoc {
public:
    virtual ~CURLDoc() = default;
    // The document's URL handle, held by its file context.
    virtual const TURLHandle& GetURL() const = 0;
    virtual TFileContext* GetFileContext() const = 0;
};
