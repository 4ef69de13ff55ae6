#pragma once
// TFrameSet and TFrameSetContext: what the file context needs of a frame-set document. The
// frame-set subsystem derives them and installs its context maker; without a maker a FRAMESET
// is read as body markup and kept as written.

#include "editor/model/contexts/context.h"

class TAttributeBundle;
class THTMLWriter;

class TFrameSet : public TObject {
public:
    // Writes FRAMESET with its frames and NOFRAMES.
    virtual void Write(THTMLWriter& writer) = 0;
};

class TFrameSetContext : public TContext {
public:
    explicit TFrameSetContext(TContext* parent) : TContext(parent) {}
    // The FRAMESET tag's attributes, taken.
    virtual void SetAttributes(TAttributeBundle* bundle) = 0;
    // The frame set being read; the document takes it.
    virtual TFrameSet* TakeFrameSet() = 0;
};

using TFrameSetContextMaker = TFrameSetContext* (*)(TContext* parent);
// Answers the previous maker; NULL makes none.
TFrameSetContextMaker SetFrameSetContextMaker(TFrameSetContextMaker maker);
TFrameSetContextMaker GetFrameSetContextMaker();
