#pragma once
// What follows the mouse while the button is down on a link in browse mode: the link shows in
// the active-link colour while the pointer is over it, and the caller learns at the release
// whether the pointer was still there (the link is then followed).

#include <memory>

#include "editor/foundation/drawing/geometry.h"
#include "editor/model/elements/trackable.h"

class TDrawingPort;
class TRegion;

class THTMLBrowsable : public THTMLTrackable {
public:
    // Takes the link's region (in view coordinates); throws kThrownMissingOrBadState for a null
    // element or region.
    THTMLBrowsable(THTMLElement* element, TRegion* region);
    ~THTMLBrowsable() override;

    // The press: highlighted, inside.
    virtual void TrackStart(TDrawingPort* port);
    // The highlight follows the pointer in and out of the link's region.
    virtual void TrackMove(TDrawingPort* port, const TPoint& point);
    // The release: the highlight goes off; answers whether the pointer was over the link.
    virtual bool TrackEnd(TDrawingPort* port);

    bool IsHighlighted() const { return fHighlighted; }
    const TRegion& GetRegion() const { return *fRegion; }

protected:
    // Draws the link in the active-link colour (on) or its own link colour (off).
    virtual void Highlight(TDrawingPort* port, bool on) = 0;

private:
    std::unique_ptr<TRegion> fRegion;
    bool fHighlighted = false;
};
