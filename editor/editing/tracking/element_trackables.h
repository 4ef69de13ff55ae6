#pragma once
// What a drag means for the page: the trackables that scroll a manager, extend its selection as
// the mouse moves, and resize a graphic element by one of its handles with an outline that
// follows the mouse. InstallElementTrackers makes the element tree's presses run them.

#include <cstdint>

#include "editor/editing/tracking/mouse_tracking.h"
#include "editor/model/elements/selection_specifiers.h"
#include "editor/model/elements/tracker.h"
#include "editor/foundation/drawing/region.h"

class TGraphicElement;
class THTMLElement;
class THTMLSelectable;
class THTMLTrackable;
class TManagerElement;

// A drag bound to an element: the limits are its manager's visible area, and scrolling
// scrolls that manager.
class TElementTrackable : public TTrackable {
public:
    // Throws kThrownMissingOrBadState for a null element.
    explicit TElementTrackable(THTMLElement* element);

    void GetLimits(TRect& limits) override;
    int ScrollBy(const TPoint& delta) override;
    void TrackStart(TDrawingPort*, const TPoint&) override {}
    void TrackMove(TDrawingPort*, const TPoint&) override {}
    int TrackEnd(TDrawingPort*, const TPoint&) override { return 1; }

    THTMLElement* GetElement() const { return fElement; }

protected:
    // The manager that scrolls: a manager that is current scrolls itself, another its parent.
    TManagerElement* ScrollingManager() const;

    THTMLElement* fElement;
};

// Extends the selection of a manager from the press to the mouse.
class TSelectionTrackable : public TElementTrackable {
public:
    // mode: kSelectByPress, kSelectExtending or kSelectByClicks.
    TSelectionTrackable(TManagerElement* manager, int32_t mode, int32_t clickCount);

    void TrackStart(TDrawingPort* port, const TPoint& point) override;
    void TrackMove(TDrawingPort* port, const TPoint& point) override;
    // Tells the page that the selection changed (once, at the end).
    int TrackEnd(TDrawingPort* port, const TPoint& point) override;
    virtual void SelectionChanged(const TRangeSpecifier&) {}

    const TRangeSpecifier& GetRange() const { return fRange; }

private:
    TManagerElement* Manager() const;

    TRangeSpecifier fRange;
    TRangeSpecifier fAnchor;
    int32_t fMode;
    int16_t fClickCount;
};

// A graphic element resized by a handle (kLeftHandles, kRightHandles, kBottomHandles bits;
// kRightHandles | kBottomHandles is the bottom-right corner). There is no top handle.
class THTMLResizable : public TElementTrackable {
public:
    // Throws kThrownMissingOrBadState without an element, kThrownUnsupportedOrOutOfRange
    // for handle 0. limit: the maximum is also the room the container gives.
    THTMLResizable(TGraphicElement* element, uint8_t handle, int32_t limit);

    void GetLimits(TRect& limits) override;
    int ScrollBy(const TPoint& delta) override;
    // The bounds the handle at the point gives, within the element's minimum and maximum
    // sizes; proportional keeps the starting aspect ratio (corner handle only, else throws
    // kThrownUnsupportedOrOutOfRange).
    void ComputeBounds(const TPoint& point, TRect& rect, bool proportional);

    TGraphicElement* GetGraphic() const;
    uint8_t GetHandle() const { return fHandle; }

private:
    void SizeLimits(TPoint& minimum, TPoint& maximum);

    TRect fStartBounds;
    uint8_t fHandle;
    int32_t fLimit;
};

// The tracker of a handle drag: draws the outline of the new bounds by exclusive-or while the
// mouse moves, takes it away at the end and keeps the bounds chosen (none when cancelled).
class THTMLResizer : public TResizeTracker {
public:
    // Takes the resizable.
    THTMLResizer(THTMLResizable* resizable, const TMouseEvent& event, TDrawingPort* port, const TRect& start);
    ~THTMLResizer() override;

    int Track(const TMouseEvent& event) override;
    TRect GetFinalRect() const override { return fFinal; }

    // The outline drawn now (empty when none is shown).
    const TRegion& GetShownOutline() const;
    // Escape, a lost capture or a closed window ended the drag.
    int WasCancelled() const;

private:
    class TLoop;
    TLoop* fLoop;
    TRect fFinal;
};

// The resize tracker the element tree installs; the caller owns it.
TResizeTracker* MakeElementResizer(TGraphicElement* element, int handle, const TMouseEvent& event,
                                   TDrawingPort* port, const TRect& oldBounds);

// The element tree's presses run these trackers from now on.
void InstallElementTrackers();
