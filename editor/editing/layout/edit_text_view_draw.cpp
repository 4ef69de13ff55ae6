/*
 * Draws the lines that meet the update region, clipped to the view's clip within that region,
 * inside a saved and restored port state.
 */
#include "editor/editing/layout/edit_text_view.h"
#include "editor/editing/layout/text_painter.h"
#include "editor/foundation/drawing/drawing_port.h"
#include "editor/foundation/drawing/region.h"

void TEditTextView::Draw(TDrawingPort* port, const TRegion& region) {
    if (!port || fLines.empty())
        return;
    const TRect bounds = region.GetBounds();
    TRegion clip(fClip);
    clip.Intersect(region);
    port->SaveState();
    port->ClipToRegion(clip);
    for (long index = LineAtY(bounds.top); index < CountLines(); ++index) {
        const TRect rect = LineRect(index);
        // Lines run top to bottom, so the first line whose top is at or below the region's bottom
        // ends the walk.
        if (rect.top >= bounds.bottom)
            break;
        if (!region.Intersects(rect))
            continue;
        DrawLine(port, index, clip);
    }
    port->FlushText();
    port->RestoreState();
}
