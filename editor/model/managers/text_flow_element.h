#pragma once
// TTextFlowElement, a text element that shows a styled text laid out in lines by its view: it
// draws the text and the highlight of its selection, blinks a caret, and maps points to offsets
// and ranges to rectangles. Its units are the text's characters, the terminator left out. The
// elements embedded in the text are its own: it is their container and deletes them.

#include <vector>

#include "editor/model/elements/text_element.h"
#include "editor/model/managers/static_text_view.h"

class TText;

// A copy of a flow's text whose marks name copies of its embedded elements; the caller owns it
// and, through DeleteFlowElements, the copies.
TText* CopyFlowText(const TText* text);
// Deletes the elements the marks of the text name.
void DeleteFlowElements(TText* text);

class TTextFlowElement : public TTextElement {
public:
    // Takes the text.
    explicit TTextFlowElement(TText* text);
    // A copy of the text, with copies of its embedded elements.
    TTextFlowElement(const TTextFlowElement& source);
    ~TTextFlowElement() override;

    TText* GetText() const override { return fText; }
    THTMLElement* GetElementAt(int32_t offset) override;
    TStaticTextView& GetTextView() { return fView; }
    // Characters without a colour of their own.
    virtual TTextColors GetTextColors();

    void Draw(TDrawingPort* port, const TRegion& clip, const TSelectionSpecifier& selection) override;
    // The highlight shown changes to the selection; a hidden selection (drawing mode 2) takes
    // its range out of the highlight. Only what changes is inverted.
    void DrawSelection(TDrawingPort* port, const TSelectionSpecifier& selection) override;
    void Reformat(int showInvisible) override;
    // The text's style command over the range (the embedded elements inside it take it too),
    // with a record for its undo first when a list is given; the lines are laid out again.
    void ApplyStyleChange(const TAttribute* change, const TRangeSpecifier& range, TUndoList* undo) override;
    // The face command (its argument a zero-terminated 16-bit face name) makes the action that
    // changes the face of the range; other commands make none here.
    TCommandAction* DoCommand(long command, const TRangeSpecifier& range, intptr_t argument) override;
    // The styles of the text changed: its lines are laid out again and the size follows.
    void StylesChanged() override;
    void BlinkCaret(TDrawingPort* port) override;
    void SetCaretState(const TRangeSpecifier& range) override;
    void HideCaret(TDrawingPort* port) override;
    TTextElement* GetTextElement(const TInsertionSpecifier&) override { return this; }
    // The drop caret: drawn and taken away by exclusive-or.
    void DrawCaret(TDrawingPort* port, const TRangeSpecifier& range, int show) override;
    THTMLElement* Clone() const override { return new TTextFlowElement(*this); }
    THTMLElement* CopyRange(const TRangeSpecifier& range) override;
    int32_t DeleteRange(TRangeSpecifier& range) override;
    TElementKind GetKind() const override { return ElementKind("text"); }
    void PointToRange(const TPoint& point, TRangeSpecifier& range) override;
    // Two clicks take the word at the point, three its paragraph.
    void TrackPointToRange(const TPoint& point, int clickCount, TRangeSpecifier& range) override;
    void RangeToRect(const TRangeSpecifier& range, TRect& rect) override;
    TRegion* RangeToRegion(const TRangeSpecifier& range) override;
    void MoveBy(const TPoint& offset) override;
    int32_t GetLength() const override;
    void SetBounds(const TRect& rect) override;
    // The width offered, and the height of the lines laid out in it.
    void CalcSize(TPoint& size) override;
    int FindAnchor(const char* name, TRect& rect) override;
    THTMLElement* GetNamedAnchor(const char* name) override;
    void CollectURLs(TZQArray<TURLHandle>& urls) override;
    // The embedded elements are attached and detached with the flow.
    void Attach() override;
    void Detach() override;
    // An embedded element takes its new size and the lines are laid out again.
    void ChildSizeChanged(THTMLElement* child, const TPoint& size) override;
    void EnterBrowseMode() override;
    void EnterEditMode() override;
    // The styled text with its character and block markup and its embedded elements; the flow
    // has no tags of its own. Answers 1 when it had a styled text to write.
    int WriteSelection(THTMLWriter& writer, int whole) override;
    void WriteTagStart(THTMLWriter&) override {}
    void WriteTagEnd(THTMLWriter&) override {}

    // Whether the caret is drawn now, and the highlight drawn now.
    bool IsCaretShown() const { return fCaretShown; }
    const TSelectionSpecifier& GetShownHighlight() const { return fShown; }

private:
    // Calls f on each embedded element, in text order, until it answers true.
    template <typename F>
    bool ForEachEmbedded(F f) const;
    // Becomes the container of the embedded elements; those without a size take the one
    // they ask for.
    void AdoptEmbeddedElements();
    // Calls the operation on each embedded element.
    void CallEmbedded(void (THTMLElement::*operation)());
    // Inverts the range in the mode's form: filled for a shown selection, framed for an
    // inactive one.
    void InvertRange(TDrawingPort* port, long start, long end, int32_t mode);
    void InvertCaret(TDrawingPort* port);

    TText* fText;
    TStaticTextView fView;
    TSelectionSpecifier fShown{0, 0, kSelectionHidden};
    long fCaretOffset = -1;
    bool fCaretShown = false;
};
