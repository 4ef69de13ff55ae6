/*
 * Tracks a press on a link: the highlight is redrawn only when the pointer crosses the region's
 * border, and the release reports and clears the last state.
 */
#include "editor/embedding/browsing/html_browsable.h"

#include "editor/foundation/drawing/region.h"
#include "editor/foundation/objects/thrown_codes.h"

THTMLBrowsable::THTMLBrowsable(THTMLElement* element, TRegion* region) : THTMLTrackable(element), fRegion(region) {
    if (!fRegion)
        throw kThrownMissingOrBadState;
}

THTMLBrowsable::~THTMLBrowsable() = default;

void THTMLBrowsable::TrackStart(TDrawingPort* port) {
    fHighlighted = true;
    Highlight(port, true);
}

void THTMLBrowsable::TrackMove(TDrawingPort* port, const TPoint& point) {
    const bool inside = fRegion->Contains(point);
    // No redraw for moves that stay on the same side of the border.
    if (inside == fHighlighted)
        return;
    fHighlighted = inside;
    Highlight(port, inside);
}

bool THTMLBrowsable::TrackEnd(TDrawingPort* port) {
    // The answer is the last tracked state; the release point itself is not tested.
    const bool inside = fHighlighted;
    if (inside) {
        fHighlighted = false;
        Highlight(port, false);
    }
    return inside;
}
