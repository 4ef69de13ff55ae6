#pragma once
// TEditTextElement, the editing kernel's text element: it owns a text view that lays out its
// styled text, edits ranges of the text and keeps the lines in step, draws its selection in XOR
// and its caret, answers hit tests, moves the caret by keys, and answers the status of the
// kernel commands and builds their actions. Its units are the text's characters, the
// terminating one left out. Every offset given from outside is clamped to the text or refused.

#include <cstdint>

#include "editor/editing/layout/edit_text_view.h"
#include "editor/model/elements/text_element.h"

class TStyledText;

class TEditTextElement : public TTextElement, public MTextViewOwner {
public:
    // Over a new empty styled text (or the given one, which the element takes), a view of
    // 30000 by 30000 with the text inset of 4 by 0.
    explicit TEditTextElement(int wrap = 1);
    TEditTextElement(TText* text, int wrap);
    // The script, length limit and a copy of the view (which clones the text); selection, caret
    // and keyboard state start fresh.
    TEditTextElement(const TEditTextElement& other);
    ~TEditTextElement() override;

    TText* GetText() const override { return fView->GetText(); }
    TEditTextView& GetView() const { return *fView; }
    THTMLElement* GetElementAt(int32_t offset) override;

    // Element operations.
    void Draw(TDrawingPort* port, const TRegion& clip, const TSelectionSpecifier& selection) override;
    // A selection that is not valid for the element throws kThrownUnsupportedOrOutOfRange.
    void DrawSelection(TDrawingPort* port, const TSelectionSpecifier& selection) override;
    void BlinkCaret(TDrawingPort* port) override;
    void SetCaretState(const TRangeSpecifier& range) override;
    void HideCaret(TDrawingPort* port) override;
    TTextElement* GetTextElement(const TInsertionSpecifier&) override { return this; }
    void DrawCaret(TDrawingPort* port, const TRangeSpecifier& range, int show) override;
    THTMLElement* Clone() const override { return new TEditTextElement(*this); }
    THTMLElement* CopyRange(const TRangeSpecifier& range) override;
    int32_t DeleteRange(TRangeSpecifier& range) override;
    int32_t InsertElement(THTMLElement* element, const TRangeSpecifier& range) override;
    int32_t ReplaceRange(THTMLElement* element, TRangeSpecifier& range) override;
    TElementKind GetKind() const override { return ElementKind("text"); }
    int IsKind(TElementKind kind) const override { return kind == ElementKind("text"); }
    int CanAccept(TElementKind kind) override { return kind == ElementKind("text") || kind == ElementKind("etxt"); }
    void PointToRange(const TPoint& point, TRangeSpecifier& range) override;
    void TrackPointToRange(const TPoint& point, int clickCount, TRangeSpecifier& range) override;
    void RangeToRect(const TRangeSpecifier& range, TRect& rect) override;
    TRegion* RangeToRegion(const TRangeSpecifier& range) override;
    void MoveBy(const TPoint& offset) override;
    int32_t GetLength() const override;
    void SetBounds(const TRect& rect) override;
    void CalcSize(TPoint& size) override;
    TCommandAction* MouseDown(const TMouseEvent& event, int clickCount) override;
    void WriteTagStart(THTMLWriter&) override {}
    void WriteTagEnd(THTMLWriter&) override {}
    void GetCommandStatus(long command, const TRangeSpecifier& range, TCommandStatus& status) override;
    TCommandAction* DoCommand(long command, const TRangeSpecifier& range, intptr_t argument) override;
    void StylesChanged() override;
    // A style command over the range of the text, with its undo record first when a list is
    // given; the lines are laid out again.
    void ApplyStyleChange(const TAttribute* change, const TRangeSpecifier& range, TUndoList* undo) override;

    // The view's damage goes to the element's port.
    void InvalidateTextRect(const TRect& rect) override { InvalidateRect(rect); }

    // Replaces the range by the text (null: deletes it) and answers what was removed (a new
    // text the caller owns, null when nothing was); r.end becomes the end of the inserted
    // text. A range outside the text throws kThrownUnsupportedOrOutOfRange and changes nothing.
    virtual TText* ReplaceText(const TText* text, TRangeSpecifier& range);
    // The same with characters, which take the style the text gives new characters there.
    TText* ReplaceWithRunes(const unsigned short* runes, long count, TRangeSpecifier& range);
    // The styles of start .. end changed: those lines are laid out again.
    void Restyled(long start, long end);
    // Called after a paragraph-format change; nothing here.
    virtual void FormatChanged() {}
    // The caret in XOR, clipped to the view's clip rectangle less a pixel right and below.
    void InvertCaret(TDrawingPort* port);
    // The highlight rectangles of the range, each over its line's height.
    void AddRangeRegion(const TRangeSpecifier& range, TRegion& region);
    // Erases the caret when it is shown.
    void EraseIfNeeded(TDrawingPort* port) { HideCaret(port); }
    int32_t GetInsertionOffset(const TRangeSpecifier& selection) const { return selection.start; }
    int32_t GetAlignmentsInRange(const TRangeSpecifier& range);

    // Keyboard navigation (modifiers are TModifierState bits: Shift extends, Control moves by
    // words, paragraphs or to the text's ends): each answers whether the range moved; a move that would leave an
    // end before its start throws kThrownUnsupportedOrOutOfRange.
    int MoveHorizontally(TRangeSpecifier& range, int left, int32_t modifiers);
    int MoveVertically(TRangeSpecifier& range, int up, int32_t modifiers);
    int MoveToLineEnd(TRangeSpecifier& range, int toStart, int32_t modifiers);
    // visible: the window's visible rectangle; it moves by its height, and scrolled tells how.
    int MovePage(TRangeSpecifier& range, int up, int32_t modifiers, const TRect& visible, TPoint& scrolled);
    void ResetKeyboardAnchor(const TRangeSpecifier& range);
    const TRangeSpecifier& GetKeyboardRange() const { return fKeyboardRange; }
    int32_t GetKeyboardAnchor() const { return fAnchor; }

    // State of the caret and the highlight, for the views and the tests.
    bool IsCaretVisible() const { return fCaretVisible; }
    int32_t GetCaretOffset() const { return fCaretOffset; }
    const TRect& GetCaretRect();
    const TSelectionSpecifier& GetDrawnSelection() const { return fDrawn; }
    void SetLengthLimit(int32_t limit) { fLengthLimit = limit; }
    int32_t GetLengthLimit() const { return fLengthLimit; }

protected:
    // Clamps both ends into 0 .. GetLength and orders them.
    TRangeSpecifier Clamped(const TRangeSpecifier& range) const;
    // Throws kThrownUnsupportedOrOutOfRange for a range outside the text.
    void RequireValid(const TRangeSpecifier& range) const;
    // XORs the range's highlight, filled or framed.
    void ToggleRange(TDrawingPort* port, int32_t start, int32_t end, bool frame);
    // The lines and the size follow an edit of start .. end into count characters.
    void TextEdited(long start, long end, long count);
    void ComputeCaretRect();
    // Ends a keyboard move: the result becomes the range and the keyboard range; answers
    // whether anything moved.
    int FinishMove(TRangeSpecifier& range, const TRangeSpecifier& result);
    // Checks the range and the length limit, copies what goes, lets insert put count
    // characters in place of the range, and brings lines, caret and size up to date.
    template <typename Insert>
    TText* Replace(long count, TRangeSpecifier& range, Insert insert);

    TEditTextView* fView;
    TSelectionSpecifier fDrawn{0, 0, 0};
    uint32_t fNextBlink = 0;
    int32_t fCaretOffset = 0;
    int fCaretAtLineEnd = 0;
    TRect fCaretRect;
    bool fCaretRectValid = false;
    bool fCaretVisible = false;
    TRangeSpecifier fKeyboardRange{-1, -1};
    int32_t fAnchor = -1;
    int32_t fGoalX = -1;
    TPoint fPageGoal{-1, -1};
    int32_t fLengthLimit = 0x7FFFFFFF;
};

