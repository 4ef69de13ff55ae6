#pragma once
// THTMLContainerElement: an ordered list of child elements shown as one element. Its length is
// the sum of its children's, its offsets run through them in order, and drawing, hit tests,
// commands, anchors, mode switches and writing pass on to them; subclasses lay them out.

#include "editor/model/elements/html_element.h"

class THTMLContainerElement : public THTMLElement {
public:
    THTMLContainerElement();
    // Clones of the source's children, in order, each linked to the copy (not attached).
    THTMLContainerElement(const THTMLContainerElement& source);
    // Deletes every child.
    ~THTMLContainerElement() override;

    // The total length when the element is not a child.
    virtual int32_t GetChildOffset(const THTMLElement* child) const;
    virtual void LayoutChildren() = 0;

    void Draw(TDrawingPort* port, const TRegion& clip, const TSelectionSpecifier& selection) override;
    void DrawSelection(TDrawingPort* port, const TSelectionSpecifier& selection) override;
    void Reformat(int showInvisible) override;
    void GetCommandStatus(long command, const TRangeSpecifier& range, TCommandStatus& status) override;
    // The children's actions in one container action; null when no child answers.
    TCommandAction* DoCommand(long command, const TRangeSpecifier& range, intptr_t argument) override;
    int AdjustCursor(const TPoint& point) override;
    int GetStatusText(const TPoint& point) override;
    TTextElement* GetTextElement(const TInsertionSpecifier& where) override;
    TElementKind GetKind() const override { return ElementKind("cont"); }
    int IsKind(TElementKind kind) const override { return kind == ElementKind("cont"); }
    int CanAccept(TElementKind) override { return 1; }
    void MoveBy(const TPoint& offset) override;
    int32_t GetLength() const override;
    // A null child (or existing child, for InsertChildAfter) throws kThrownMissingOrBadState.
    void AddChild(THTMLElement* child) override;
    void InsertChildBefore(THTMLElement* child, THTMLElement* existing) override;
    void InsertChildAfter(THTMLElement* child, THTMLElement* existing) override;
    // The child is not deleted: the caller owns it.
    void RemoveChild(THTMLElement* child) override;
    void ChildSizeChanged(THTMLElement* child, const TPoint& size) override;
    void CalcSize(TPoint& size) override;
    TCommandAction* MouseDown(const TMouseEvent& event, int clickCount) override;
    TCommandAction* TrackHandles(const TMouseEvent& event, const TSelectionSpecifier& selection) override;
    void EnterBrowseMode() override;
    void EnterEditMode() override;
    int FindAnchor(const char* name, TRect& rect) override;
    THTMLElement* GetNamedAnchor(const char* name) override;
    int WriteSelection(THTMLWriter& writer, int whole) override;
    void WriteTagStart(THTMLWriter&) override {}
    int WriteAttributes(THTMLWriter& writer) override;
    void WriteTagEnd(THTMLWriter&) override {}

    int GetChildCount() const { return fChildren->GetCount(); }
    THTMLElement* GetChild(int index) const { return static_cast<THTMLElement*>(fChildren->GetAt(index)); }

private:
    // The first child, in order, whose bounds hold the point.
    THTMLElement* ChildAt(const TPoint& point) const;
    void Insert(THTMLElement* child, void (*place)(TCollectiblePtrArray&, THTMLElement*, THTMLElement*),
                THTMLElement* existing);

    TCollectiblePtrArray* fChildren;
};
