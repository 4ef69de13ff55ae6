#pragma once
// TContext: the base of the parse contexts, one per open HTML construct. The page parser hands
// each tag, text and comment to the current context; by default a context passes it to its
// parent, so the chain of parents is the stack of open constructs.

#include <cstdint>

#include "editor/foundation/objects/object.h"

class TPageParser;

class TContext : public TObject {
public:
    explicit TContext(TContext* parent = nullptr);
    ~TContext() override;

    // Makes this context the child's parent; the base keeps no list of children.
    virtual void AddChild(TContext* child);
    virtual void RemoveChild(TContext* child);
    // The parser reading the document: the base asks its parent (NULL without one).
    virtual TPageParser* GetParser();
    // The outermost context learns its parser at the start of a parse; empty in the base.
    virtual void SetParser(TPageParser* parser);
    // The tag code of the construct; 0 in the base.
    virtual int16_t GetTag();
    // The nesting depth; the base asks its parent (0 without one).
    virtual int GetDepth();
    // The context became current; the base clears the closing flag.
    virtual void Begin();
    // The base passes these to the parent and answers 1 without one.
    virtual int StartTag(int16_t code);
    virtual int EndTag(int16_t code);
    virtual void Text(const char* text);
    // Finishes the construct (before the context is popped, and at the end of the document) and
    // answers its result, owned by the caller; NULL in the base.
    virtual TObject* Flush();
    virtual void UnknownTag(int isEnd, const char* name, const char* attributeText);
    // Text to keep exactly as written, such as an entity that stands for no character here.
    virtual void RawText(const char* text);

    // The nearest ancestor (not this context) whose tag is code, or NULL.
    TContext* FindEnclosing(int16_t code);
    // Ends the construct as its own end tag would.
    void Close();
    // Closes the contexts from the parser's current one outward until context or its parent is
    // current; one whose end tag did not pop it is flushed and deleted here.
    void CloseUpTo(TContext* context);

    TContext* GetParent() const { return fParent; }
    void SetParent(TContext* parent);
    int32_t IsClosing() const { return fClosing; }
    // How many contexts enclose this one, kept as it is linked so that no one walks the chain.
    int32_t GetNesting() const { return fNesting; }

protected:
    TContext* fParent;
    int32_t fClosing;
    int32_t fNesting;
};
