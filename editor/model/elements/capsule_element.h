#pragma once
// TCapsuleElement, an icon that keeps a stretch of HTML as it was read and writes it back
// unchanged: comments, tags the editor does not model and preserved raw HTML. TChangeCommentAction
// is the undoable change of that text.

#include "editor/model/elements/command_action.h"
#include "editor/model/elements/icon_element.h"

class TCheapText;
class TText;

class TCapsuleElement : public TIconElement {
public:
    explicit TCapsuleElement(int32_t iconId) : TIconElement(iconId) {}
    TCapsuleElement(const TCapsuleElement& source);
    ~TCapsuleElement() override;

    // Takes the text (null: empty).
    void SetContent(TCheapText* content);
    // Takes the text and hands back the old one.
    TCheapText* ExchangeContent(TCheapText* content);
    TCheapText* GetContent() const { return fContent; }

    int Matches(THTMLElement* other, int32_t options) override;
    void WriteTagStart(THTMLWriter&) override {}
    // The content, each line end as the writer's.
    int WriteAttributes(THTMLWriter& writer) override;
    void WriteTagEnd(THTMLWriter&) override {}

    // A copy of the text's characters.
    static TCheapText* CopyText(const TText* text);
    // Both absent, or both present with equal characters.
    static int SameText(const TCheapText* a, const TCheapText* b);

private:
    TCheapText* fContent = nullptr;
};

class TCommentElement : public TCapsuleElement {
public:
    TCommentElement();
    THTMLElement* Clone() const override { return new TCommentElement(*this); }
    TElementKind GetKind() const override { return ElementKind("comm"); }
    int IsVisibleInPage() override { return 0; }
    void WriteTagStart(THTMLWriter& writer) override;
    void WriteTagEnd(THTMLWriter& writer) override;
};

// A tag the editor does not model, kept whole.
class TUnknownElement : public TCapsuleElement {
public:
    TUnknownElement();
    THTMLElement* Clone() const override { return new TUnknownElement(*this); }
    TElementKind GetKind() const override { return ElementKind("unkn"); }
};

// An INPUT of a type the editor does not know; it still counts as a graphic element.
class TUnknownInputElement : public TCapsuleElement {
public:
    TUnknownInputElement();
    THTMLElement* Clone() const override { return new TUnknownInputElement(*this); }
    TElementKind GetKind() const override { return ElementKind("unfe"); }
};

// Puts a new text into a capsule; undo and redo swap the two texts.
class TChangeCommentAction : public TCommandAction {
public:
    // Copies the text's characters; throws long 2 when there is no text to copy.
    TChangeCommentAction(TCapsuleElement* element, const TText* text);
    ~TChangeCommentAction() override;

    void Do() override { Swap(); }
    void Undo() override { Swap(); }
    void Redo() override { Swap(); }
    void Commit(int) override;

private:
    void Swap();

    TCheapText* fText;
};
