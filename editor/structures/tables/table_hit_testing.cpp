// Drawing the table's border and cells, mapping points to cells, slots and dividers, and
// moving between cells with the keys.

#include <algorithm>
#include <functional>
#include <memory>

#include "editor/foundation/drawing/drawing_port.h"
#include "editor/foundation/drawing/region.h"
#include "editor/foundation/objects/point_list.h"
#include "editor/foundation/services/platform_probes.h"
#include "editor/structures/tables/table.h"
#include "editor/structures/tables/table_cell.h"
#include "editor/structures/tables/table_element.h"

namespace {

// The column (or row) whose band, cells apart by the spacing, first ends after the coordinate;
// the last when none does.
int32_t HitBandAt(int32_t start, int32_t count, int32_t spacing, int32_t at, const std::function<int32_t(int32_t)>& size) {
    // Spacing is added only between bands, never before the first. For example, with widths 50 and
    // 60, spacing 2 and start 10, band 0 ends at 60 and band 1 at 122, so at = 100 gives 1.
    for (int32_t i = 0; i < count; ++i) {
        start += size(i) + (i ? spacing : 0);
        if (start > at)
            return i;
    }
    // A coordinate past every band gives the last index; a count of zero gives 0.
    return std::max(0, count - 1);
}

// Half-open test: a point on the right or bottom edge is outside.
bool HitHolds(const TRect& rect, const TPoint& point) {
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

}  // namespace

void TTable::Draw(TDrawingPort* port, const TRegion& clip, const TSelectionSpecifier& selection) {
    if (!port)
        return;
    // The caption gets a hidden selection, so only the grid receives the selection frame drawn at
    // the end.
    if (fCaption)
        fCaption->Draw(port, clip, TSelectionSpecifier(0, 0, kSelectionHidden));
    if (fBorder) {
        // The right and bottom edges are pulled in by one so the border stays within the grid
        // rect's last pixel row and column.
        TRect r = fGridRect;
        r.right -= 1;
        r.bottom -= 1;
        TRect inner = r;
        inner.Inset(TPoint(fBorder, fBorder));
        port->SaveState();
        // The channels here run up to 0xFFFF, so 128 << 8 is half intensity. The right and bottom
        // strips are filled dark across their whole length first.
        port->SetBackColor(TRGBColor(128 << 8, 128 << 8, 128 << 8));
        port->FillRectWithBackColor(TRect(inner.right, r.top, r.right, r.bottom), 0);
        port->FillRectWithBackColor(TRect(r.left, inner.bottom, r.right, r.bottom), 0);
        // The light bands meet the dark ones on the diagonals of the corners.
        TPointList corners;
        // This polygon covers the top-left part of the border, bounded by the corner diagonals, so
        // the white fills below repaint only that part and leave the dark strips' far ends intact.
        corners.AddPoint(TPoint(r.left, r.top));
        corners.AddPoint(TPoint(r.left, r.bottom));
        corners.AddPoint(TPoint(inner.left, inner.bottom));
        corners.AddPoint(TPoint(inner.right, inner.top));
        corners.AddPoint(TPoint(r.right, r.top));
        port->ClipToRegion(TRegion(corners));
        port->SetBackColor(TRGBColor(0xFFFF, 0xFFFF, 0xFFFF));
        port->FillRectWithBackColor(TRect(r.left, r.top, inner.left, r.bottom), 0);
        port->FillRectWithBackColor(TRect(r.left, r.top, r.right, inner.top), 0);
        // Restoring drops the polygon clip before the cells draw.
        port->RestoreState();
    }
    TRect area = clip.GetBounds();
    // Cells whose bounds miss the clip's bounding box are skipped. Each cell draws inside its own
    // saved state, so any port changes it makes do not carry over to the next cell.
    for (int32_t i = GetChildCount() - 1; i >= 0; --i) {
        THTMLElement* cell = GetChild(i);
        TRect b;
        cell->GetBounds(b);
        if (!b.Intersects(area))
            continue;
        port->SaveState();
        cell->Draw(port, clip, TSelectionSpecifier(0, 0, kSelectionHidden));
        port->RestoreState();
    }
    DrawSelection(port, selection);
}

void TTable::DrawSelection(TDrawingPort* port, const TSelectionSpecifier& selection) {
    // A hidden selection or an empty one (start equal to end) draws no frame.
    if (!port || selection.drawingMode == kSelectionHidden || selection.start == selection.end)
        return;
    // The end row and column are clamped to the grid, so an end past the table still frames only
    // real slots.
    TRangeSpecifier range(selection.start,
                          CellOffset(std::min(OffsetRow(selection.end), fRows), std::min(OffsetColumn(selection.end), fColumns)));
    std::unique_ptr<TRegion> region(RangeToRegion(range));
    if (!region)
        return;
    TRect box = region->GetBounds();
    // The box is grown by one pixel and drawn with a 2-pixel pen, so the frame lies around the
    // cells rather than over them.
    box.Inset(TPoint(-1, -1));
    port->SaveState();
    port->SetPenSize(TPoint(2, 2));
    port->DrawRect(box, 1);
    port->RestoreState();
}

void TTable::RangeToRect(const TRangeSpecifier& range, TRect& rect) {
    // An empty range gives a zero-size rect at the grid's top-left corner.
    if (range.start == range.end) {
        rect = TRect(fGridRect.left, fGridRect.top, fGridRect.left, fGridRect.top);
        return;
    }
    bool first = true;
    // Builds the union of the bounds of every cell found in the half-open row and column range. A
    // spanning cell is met once per slot it covers, which leaves the union the same.
    int32_t r1 = std::min(OffsetRow(range.end), fRows), c1 = std::min(OffsetColumn(range.end), fColumns);
    for (int32_t r = OffsetRow(range.start); r < r1; ++r)
        for (int32_t c = OffsetColumn(range.start); c < c1; ++c)
            if (TTableCell* cell = GetCell(r, c)) {
                TRect b;
                cell->GetBounds(b);
                if (first)
                    rect = b;
                else
                    rect.Union(b);
                first = false;
            }
    // When the range held no cell, the rect falls back to the same zero-size rect used for an
    // empty range.
    if (first)
        rect = TRect(fGridRect.left, fGridRect.top, fGridRect.left, fGridRect.top);
}

// Returns null for an empty range; otherwise the caller owns the new region.
TRegion* TTable::RangeToRegion(const TRangeSpecifier& range) {
    if (range.start == range.end)
        return nullptr;
    TRect rect;
    RangeToRect(range, rect);
    return new TRegion(rect);
}

TTableCell* TTable::FindCellAt(const TPoint& point, int grown) const {
    for (int32_t i = 0; i < GetChildCount(); ++i) {
        TRect b;
        GetChild(i)->GetBounds(b);
        // When grown, the inset is negative, so each cell is widened by the spacing and points in
        // the gaps between cells still hit. For example, with spacing 2, a cell spanning 10..50
        // covers 8..52. Otherwise each cell shrinks by 2 on every side.
        int32_t by = grown ? -fCellSpacing : 2;
        b.Inset(TPoint(by, by));
        if (HitHolds(b, point))
            return CellAtIndex(i);
    }
    return nullptr;
}

void TTable::PointToRange(const TPoint& point, TRangeSpecifier& range) {
    TRect area = fGridRect;
    // The grid is grown by the spacing, the border and one more pixel, and the point is clamped
    // into it, so a drag past the table still lands on an edge cell. A point that hits no grown
    // cell leaves the range unchanged.
    int32_t grow = fCellSpacing + fBorder + 1;
    area.Inset(TPoint(-grow, -grow));
    TPoint pinned(std::clamp(point.x, area.left, area.right - 1), std::clamp(point.y, area.top, area.bottom - 1));
    if (TTableCell* cell = FindCellAt(pinned, 1))
        GetCellRange(cell, range);
}

void TTable::PointToSlot(const TPoint& point, int32_t& column, int32_t& row) const {
    TRect inner = fGridRect;
    inner.Inset(TPoint(fCellSpacing + fBorder, fCellSpacing + fBorder));
    // Bands are counted from inside the border and the spacing, and the column and row are found
    // independently of each other.
    column = HitBandAt(inner.left, fColumns, fCellSpacing, point.x, [this](int32_t i) { return GetColumnWidth(i); });
    row = HitBandAt(inner.top, fRows, fCellSpacing, point.y, [this](int32_t j) { return GetRowHeight(j); });
}

int32_t TTable::DividerAt(const TPoint& point, int control) const {
    // Returns -1 for a point inside a cell's shrunken bounds.
    if (FindCellAt(point, 0))
        return -1;
    TRect inner = fGridRect;
    int32_t by = fBorder + fCellSpacing + 2;
    inner.Inset(TPoint(by, by));
    TTableCell* gap = HitHolds(inner, point) ? FindCellAt(point, 1) : nullptr;
    if (!gap) {
        if (!control)
            return -1;
        // Outside the inner area, this returns -1 unless control is set; with control set, it
        // returns 1 near the left or right edge and 0 elsewhere.
        return point.x <= inner.left + fBorder + 2 || point.x >= inner.right - fBorder - 2 ? 1 : 0;
    }
    TRect b;
    gap->GetBounds(b);
    // Returns 1 when the point lies beside the gap cell, within its height less 2 pixels, and 0
    // when it lies above or below that cell.
    return point.y > b.top + 2 && point.y < b.bottom - 2 ? 1 : 0;
}

bool TTable::FindNeighbourCell(TTableCell* cell, int32_t direction, int32_t& row, int32_t& column) const {
    int32_t r = 0, c = 0;
    if (!cell || !FindCell(cell, r, c))
        return false;
    // The search starts from the cell's origin slot and steps through slots until it reaches a
    // slot that is the origin of a cell.
    const int32_t rs = cell->GetRowSpan(), cs = cell->GetColumnSpan();
    for (;;) {
        switch (direction) {
        case kPreviousCell:
            if (c > 0) {
                --c;
            } else if (r > 0) {
                --r;
                c = fColumns - 1;
            } else {
                // At the table's first or last slot, the code beeps and returns false, leaving row
                // and column unchanged.
                PlatformBeep(2);
                return false;
            }
            break;
        case kNextCell:
            // Next jumps past the cell's span. For example, a cell at column 1 spanning 2 columns,
            // in a 4-column table, lands on column 3.
            c += cs;
            if (c >= fColumns) {
                if (r + 1 >= fRows) {
                    PlatformBeep(2);
                    return false;
                }
                c = 0;
                ++r;
            }
            break;
        case kCellAbove:
            if (r == 0) {
                PlatformBeep(2);
                return false;
            }
            --r;
            break;
        // Any direction other than the three named cases moves down by the cell's row span.
        default:
            r += rs;
            if (r >= fRows) {
                PlatformBeep(2);
                return false;
            }
            break;
        }
        // Only a slot that is a cell's origin is accepted, so a spanning cell is never returned
        // for one of its other slots.
        if (r >= 0 && r < fRows && c >= 0 && c < fColumns && GetCell(r, c) && IsCellOrigin(r, c)) {
            row = r;
            column = c;
            return true;
        }
        // Past the slots of spanning cells: one step at a time from here.
        if (direction == kNextCell)
            c = c + 1 - cs;
        if (direction == kCellBelow)
            r = r + 1 - rs;
    }
}

void TTable::MoveToNeighbourCell(TTableCell* cell, int32_t direction, int32_t mode) {
    int32_t row = 0, column = 0;
    if (!FindNeighbourCell(cell, direction, row, column))
        return;
    TTableCell* target = GetCell(row, column);
    // Caret mode selects the target's whole text, and only when the target has a root manager. The
    // other mode selects the target cell's range in the table element instead.
    if (mode == kCaretInCell) {
        if (target->GetRootManager()) {
            target->MakeCurrent();
            target->SetSelection(TRangeSpecifier(0, target->GetTextLength()));
        }
        return;
    }
    if (TTableElement* element = GetTableElement()) {
        TRangeSpecifier range;
        GetCellRange(target, range);
        element->SelectCells(range);
        if (element->GetRootManager())
            element->MakeCurrent();
    }
}
