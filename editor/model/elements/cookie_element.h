#pragma once
// TCookieElement: a stretch of a page kept exactly as written, a NOEDIT block between its
// marker comments or a whole MARQUEE, standing in the text flow as an icon (or as the picture
// or extension icon its marker names). TCookieImageAction changes the picture it shows.

#include "editor/model/elements/capsule_element.h"
#include "editor/model/elements/command_action.h"

class TCheapText;
class TImageElement;

class TCookieElement : public TCapsuleElement {
public:
    TCookieElement();
    // Copies both marker texts and the picture.
    TCookieElement(const TCookieElement& source);
    ~TCookieElement() override;

    // Each adopts its argument and deletes what it replaces; null allowed.
    void SetStartText(TCheapText* text);
    void SetEndText(TCheapText* text);
    void SetImage(TImageElement* image);
    // Hands the picture over; the block then shows none.
    TImageElement* TakeImage();
    // Shows the picture of that loaded extension and takes its size.
    void SetExtensionIcon(int32_t index);

    TCheapText* GetStartText() const { return fStartText; }
    TCheapText* GetEndText() const { return fEndText; }
    TImageElement* GetImage() const { return fImage; }
    int32_t GetExtensionIndex() const { return fExtensionIndex; }
    virtual bool HasImage() const { return fImage != nullptr; }

    void Draw(TDrawingPort* port, const TRegion& clip, const TSelectionSpecifier& selection) override;
    int Matches(THTMLElement* other, int32_t options) override;
    THTMLElement* Clone() const override { return new TCookieElement(*this); }
    TElementKind GetKind() const override { return ElementKind("cook"); }
    int IsVisibleInPage() override { return 1; }
    void MoveBy(const TPoint& offset) override;
    void SetBounds(const TRect& rect) override;
    void CalcSize(TPoint& size) override;
    void GetMinimumSize(TPoint& size) override;
    void GetMaximumSize(TPoint& size) override;
    void SetSize(const TPoint& size) override;
    // The start marker with the block's attributes (or its picture's SRC and attributes)
    // before its closing "-->" or ">".
    void WriteTagStart(THTMLWriter& writer) override;
    void WriteTagEnd(THTMLWriter& writer) override;

private:
    TCheapText* fStartText = nullptr;
    TCheapText* fEndText = nullptr;
    TImageElement* fImage = nullptr;
    int32_t fExtensionIndex = -1;
};

// The undoable change of the picture a NOEDIT block shows: do, undo and redo swap the block's
// picture with the held one.
class TCookieImageAction : public TCommandAction {
public:
    // Takes the image (null: the block shows none afterwards).
    TCookieImageAction(TCookieElement* element, TImageElement* image);
    ~TCookieImageAction() override;
    void Do() override { Swap(); }
    void Undo() override { Swap(); }
    void Redo() override { Swap(); }
    void Commit(int) override;

private:
    void Swap();
    TImageElement* fImage;
};
