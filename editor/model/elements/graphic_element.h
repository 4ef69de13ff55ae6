#pragma once
// TGraphicElement, a simple element drawn and selected as one rectangle: selected, it shows
// an inverted rectangle or an outline with resize handles that can be dragged; it has an
// alignment, an inset and minimum and maximum sizes. Managers, images, rules and form
// controls derive from it.

#include "editor/model/elements/simple_element.h"

// Handle flags: handles on the left, right and bottom edges.
enum : uint8_t { kLeftHandles = 1, kRightHandles = 2, kBottomHandles = 4 };
// Handle codes, shared with the resize tracker.
enum : int {
    kNoHandle = 0,
    kLeftHandle = 1,
    kRightHandle = 2,
    kBottomHandle = 4,
    kBottomLeftHandle = 5,
    kBottomRightHandle = 6
};
// What is drawn over the element now.
enum : int32_t { kNoDecoration = 0, kInvertedDecoration = 1, kHandlesDecoration = 2, kOutlineDecoration = 3 };

class TGraphicElement : public TSimpleElement {
public:
    explicit TGraphicElement(uint8_t handleFlags);
    // The decoration starts again from nothing.
    TGraphicElement(const TGraphicElement& source);

    virtual void DrawBorder(TDrawingPort*, int) {}
    virtual void GetMinimumSize(TPoint& size) = 0;
    virtual void GetMaximumSize(TPoint& size) { GetMinimumSize(size); }
    virtual int IsResizable();
    // Only a resizable element changes its size; the container decides what it grants.
    virtual void SetSize(const TPoint& size);
    virtual uint32_t GetElementFlags() { return 0; }
    virtual void SetElementFlags(uint32_t) {}
    virtual void SetAlignment(int32_t code) { fAlignment = code; }
    virtual int32_t GetAlignment() { return fAlignment; }
    // A new text the caller deletes, or null.
    virtual unsigned short* GetContentText(int32_t, int32_t) { return nullptr; }
    virtual void DrawHandle(TDrawingPort* port, const TRect& rect, int code);
    // Changes the size to one the element accepts; answers whether it changed.
    virtual int ConstrainSize(TPoint&) { return 0; }
    virtual TCommandAction* MakeResizeAction(const TRect& newBounds);

    void Draw(TDrawingPort* port, const TRegion& clip, const TSelectionSpecifier& selection) override;
    void DrawSelection(TDrawingPort* port, const TSelectionSpecifier& selection) override;
    // With options bit kMatchSizes the sizes must be equal too.
    int Matches(THTMLElement* other, int32_t options) override;
    int AdjustCursor(const TPoint& point) override;
    int AdjustResizeCursor(const TPoint& point) override;
    THTMLElement* CopyRange(const TRangeSpecifier&) override { return Clone(); }
    TElementKind GetKind() const override { return ElementKind("graf"); }
    int IsKind(TElementKind kind) const override { return kind == ElementKind("graf") || kind == GetKind(); }
    void PointToRange(const TPoint& point, TRangeSpecifier& range) override;
    void RangeToRect(const TRangeSpecifier& range, TRect& rect) override;
    TCommandAction* TrackHandles(const TMouseEvent& event, const TSelectionSpecifier& selection) override;

    int HitTestHandle(const TPoint& point) const;
    bool SetResizeCursor(const TPoint& point);
    void DrawInverted(TDrawingPort* port);
    void DrawOutline(TDrawingPort* port);
    void DrawHandles(TDrawingPort* port);
    void DrawSelectionFrame(TDrawingPort* port, int withHandles);
    TCommandAction* ResizeByHandle(const TMouseEvent& event);

    int32_t GetDecoration() const { return fDecoration; }
    uint8_t GetHandleFlags() const { return fHandleFlags; }
    int32_t GetInset() const { return fInset; }
    // Made right after a paragraph or block end: a paragraph holding only such elements is
    // written without P tags.
    int32_t IsFreeStanding() const { return fSpare; }
    void SetFreeStanding(int32_t on) { fSpare = on; }

    enum : int32_t { kMatchSizes = 1 };

protected:
    TRect DecorationRect() const;

    uint8_t fHandleFlags;
    int32_t fDecoration = kNoDecoration;
    int32_t fAlignment = 3;
    int32_t fInset = 4;
    int32_t fSpare = 0;
};
