#pragma once
// TEditEmbeddedTextElement, the editing kernel's text flow that hosts other elements in its
// text: a page body, a table cell or a caption. Every embedded element stands at one
// placeholder character of the embedding text and is laid out, drawn and hit-tested through
// its mark: a press near an element's left or right edge puts the caret beside it, one in
// between selects it; a press on a selected element's handle resizes it; in browse mode a
// press on a link follows it. The flow is the container of its elements and deletes them.
//
// MakeWYSIWYGBody turns raw page source into such a flow; PostActionOn posts an action on a
// range of a manager as the element view would.

#include <cstdint>
#include <string>

#include "editor/editing/text_element/edit_text_element.h"
#include "editor/foundation/urls/url_handle.h"

class TCommandContext;
class TCommandProcessor;
class TEmbeddingText;
class TGraphicElement;

class TEditEmbeddedTextElement : public TEditTextElement {
public:
    // Takes the text; its elements become the flow's.
    explicit TEditEmbeddedTextElement(TEmbeddingText* text);
    // A copy of the text with copies of its elements.
    TEditEmbeddedTextElement(const TEditEmbeddedTextElement& other);
    ~TEditEmbeddedTextElement() override;

    THTMLElement* Clone() const override { return new TEditEmbeddedTextElement(*this); }
    TElementKind GetKind() const override { return ElementKind("body"); }
    int IsKind(TElementKind kind) const override;
    int CanAccept(TElementKind) override { return 1; }
    void GetSelectionKind(const TRangeSpecifier& range, TSelectionKind& kind) override;
    void DrawSelection(TDrawingPort* port, const TSelectionSpecifier& selection) override;
    void PointToRange(const TPoint& point, TRangeSpecifier& range) override;
    // Three clicks on a link take the whole link; a press on an element selects it.
    void TrackPointToRange(const TPoint& point, int clickCount, TRangeSpecifier& range) override;
    TCommandAction* MouseDown(const TMouseEvent& event, int clickCount) override;
    TCommandAction* TrackHandles(const TMouseEvent& event, const TSelectionSpecifier& selection) override;
    TCommandAction* BrowseClick(const TMouseEvent& event, int clickCount) override;
    // An element of kind 'text' goes into the text; any other that is not 'graf' throws
    // kThrownUnsupportedOrOutOfRange. Answers the offset after it.
    int32_t InsertElement(THTMLElement* element, const TRangeSpecifier& range) override;
    // At the end; null throws kThrownMissingOrBadState.
    void AddChild(THTMLElement* child) override;
    // An element of a new size re-lays out its line (a floating one down to the line below its
    // lower bottom); a resized element that is not 'graf' throws kThrownUnsupportedOrOutOfRange.
    void ChildSizeChanged(THTMLElement* child, const TPoint& size) override;
    void Reformat(int showInvisible) override;
    void Attach() override;
    void Detach() override;
    void EnterBrowseMode() override;
    void EnterEditMode() override;
    int WriteSelection(THTMLWriter& writer, int whole) override;

    // The run of link runs (same HREF and TARGET) around the range's start: the range widens
    // to it, url and target take its link. No link: the range stays, url and target empty.
    void GetLinkRange(TRangeSpecifier& range, TURLHandle& url, std::string& target);
    // The link under one offset, without widening; false when there is none.
    bool LinkAt(long offset, TURLHandle& url, std::string& target);
    // The element of the first mark whose frame holds the point, or null.
    TGraphicElement* ElementAtPoint(const TPoint& point, long* offset = nullptr);
    // Whether the page shows in edit mode (the manager's mode; edit mode without one).
    int InEditMode();

private:
    void AdoptElements();
    // The flow becomes the element's container; an element without a size takes the one it asks.
    void AdoptElement(TGraphicElement* element);
    // The element alone in the range, when the range is exactly its character.
    TGraphicElement* SoleElement(const TRangeSpecifier& range);
    TCommandAction* FollowLink(const TMouseEvent& event, long offset);

    // The element whose own selection is drawn now, or null.
    TGraphicElement* fSelectedElement = nullptr;
};

// Raw page source ('hsrc') read into a flow against the document's URL; any other element
// gives its clone. A page the parser cannot read to its end gives null, with the parser's
// report in error: the caller keeps the source. The caller owns the answer.
THTMLElement* MakeWYSIWYGBody(THTMLElement* element, const TURLHandle& documentURL, std::string* error);

// Makes the manager current, selects the range and posts the action in a command of the
// context; nothing without a manager, processor or action.
void PostActionOn(TManagerElement* manager, TCommandProcessor* processor, TCommandContext* context,
                  TCommandAction* action, const TRangeSpecifier& range);
