// The WIDTH and HEIGHT attributes of cells as the divider drags, resizes and inserted rows and
// columns rewrite them: which cell of a column (row) carries its size, freezing the layout into
// attributes, and sharing a size out when columns come in.

#include <algorithm>
#include <cstdlib>

#include "editor/structures/tables/table.h"
#include "editor/structures/tables/table_cell.h"

namespace {

// The kinds returned by the holder lookups.
enum : int32_t { kPixelHolder = 1, kPercentHolder = 2, kNoHolder = 4 };
// The cap on how many times the columns are laid out again while a width is corrected toward a
// target.
constexpr int kLargestCorrections = 11;

}  // namespace

// Collects the cells whose origin lies in the given column (when inColumn is set) or row and that
// span exactly one column (or row). at receives their row (or column) positions in the same order.
std::vector<TTableCell*> TTable::SingleSpanCells(int inColumn, int32_t index, std::vector<int32_t>* at) const {
    std::vector<TTableCell*> cells;
    int32_t count = inColumn ? fRows : fColumns;
    for (int32_t i = 0; i < count; ++i) {
        int32_t r = inColumn ? i : index, c = inColumn ? index : i;
        TTableCell* cell = GetCell(r, c);
        if (!cell || !IsCellOrigin(r, c) || (inColumn ? cell->GetColumnSpan() : cell->GetRowSpan()) != 1)
            continue;
        cells.push_back(cell);
        if (at)
            at->push_back(i);
    }
    return cells;
}

void TTable::SetWidth(TTableCell* cell, int32_t value, int percent) {
    cell->SetSizeValue(kCellWidth, value, 0);
    cell->SetSizeIsPercent(kCellWidth, percent);
}

// Resets the width (for a column) or height (for a row) of every cell except the one at keepAt;
// with keepAt at -1, every cell is reset.
void TTable::ClearOtherWidths(int inColumn, int32_t index, int32_t keepAt) {
    int32_t count = inColumn ? fRows : fColumns;
    for (int32_t i = 0; i < count; ++i) {
        if (i == keepAt)
            continue;
        if (TTableCell* cell = inColumn ? GetCell(i, index) : GetCell(index, i))
            cell->SetSizeValue(inColumn ? kCellWidth : kCellHeight, 0, 1);
    }
}

// Prefers the single-span cell with the smallest percent width below 100, otherwise the one with
// the largest pixel width; on a tie the first cell wins. Every other cell's width is then cleared,
// so only the holder keeps a width.
int32_t TTable::GetColumnWidthHolder(int32_t column, int32_t& row, int32_t& value) {
    std::vector<int32_t> at;
    std::vector<TTableCell*> cells = SingleSpanCells(1, column, &at);
    int32_t percentRow = -1, percent = 100, pixelRow = -1, pixels = -1;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (cells[i]->GetPercentWidth() < percent) {
            percent = cells[i]->GetPercentWidth();
            percentRow = at[i];
        }
        if (cells[i]->GetPixelWidth() > pixels) {
            pixels = cells[i]->GetPixelWidth();
            pixelRow = at[i];
        }
    }
    int32_t kind;
    if (percentRow >= 0) {
        kind = kPercentHolder, row = percentRow, value = percent;
    } else if (pixelRow >= 0) {
        // max guards against the -1 that pixels starts with.
        kind = kPixelHolder, row = pixelRow, value = std::max(0, pixels);
    } else {
        kind = kNoHolder, row = -1, value = 0;
    }
    ClearOtherWidths(1, column, row);
    return kind;
}

// Rows have no percent holder; the row's tallest pixel height holds it, and every other cell's
// height is cleared.
int32_t TTable::GetRowHeightHolder(int32_t rowIndex, int32_t& column, int32_t& value) {
    std::vector<int32_t> at;
    std::vector<TTableCell*> cells = SingleSpanCells(0, rowIndex, &at);
    int32_t pixelColumn = -1, pixels = -1;
    for (size_t i = 0; i < cells.size(); ++i)
        if (cells[i]->GetPixelHeight() > pixels) {
            pixels = cells[i]->GetPixelHeight();
            pixelColumn = at[i];
        }
    column = pixelColumn;
    value = std::max(0, pixels);
    ClearOtherWidths(0, rowIndex, column);
    return pixelColumn >= 0 ? kPixelHolder : kNoHolder;
}

// The index is clamped to the last column or row. Returns the position of the smallest percent
// below 100 if there is one, otherwise that of the largest positive pixel size, otherwise -1.
// Unlike the holder lookups, this clears nothing.
int32_t TTable::FindSizeCells(int inColumn, int32_t index, int32_t& pixels, int32_t& percent) {
    index = std::min(index, (inColumn ? fColumns : fRows) - 1);
    std::vector<int32_t> at;
    std::vector<TTableCell*> cells = SingleSpanCells(inColumn, index, &at);
    int32_t percentAt = -1, pixelAt = -1, smallest = 100;
    pixels = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
        int32_t p = inColumn ? cells[i]->GetPercentWidth() : cells[i]->GetPercentHeight();
        int32_t x = inColumn ? cells[i]->GetPixelWidth() : cells[i]->GetPixelHeight();
        if (p < smallest) {
            smallest = p;
            percentAt = at[i];
        }
        if (x > pixels) {
            pixels = x;
            pixelAt = at[i];
        }
    }
    percent = percentAt >= 0 ? smallest : 0;
    return percentAt >= 0 ? percentAt : pixelAt;
}

// Gives the first single-span cell an explicit size taken from the current layout and returns its
// position, or 0 when there is no such cell. A row gets its present pixel height.
int32_t TTable::FixSizeCell(int inColumn, int32_t index, int32_t& pixels, int32_t& percent) {
    std::vector<int32_t> at;
    std::vector<TTableCell*> cells = SingleSpanCells(inColumn, index, &at);
    if (cells.empty())
        return 0;
    TTableCell* cell = cells.front();
    if (!inColumn) {
        cell->SetSizeValue(kCellHeight, GetRowHeight(index), 0);
        cell->SetSizeIsPercent(kCellHeight, 0);
        pixels = GetRowHeight(index);
        percent = 0;
        return at.front();
    }
    TPoint available;
    GetAvailableSize(available);
    int32_t old = GetColumnWidth(index);
    // A column gets its share of the available width as a percent. The layout is then redone up to
    // 11 times, scaling the percent by old/now until the width is within 2 pixels. For example,
    // 100 of 400 gives 25; if the layout then yields 125, the percent becomes 20.
    int32_t p = available.x > 0 ? old * 100 / available.x : 0;
    SetWidth(cell, std::max(1, p), 1);
    for (int i = 0; i < kLargestCorrections; ++i) {
        ComputeColumnWidths(available);
        int32_t now = GetColumnWidth(index);
        if (std::abs(now - old) <= 2 || now == 0)
            break;
        p = std::max(1, p * old / now);
        SetWidth(cell, p, 1);
    }
    pixels = 0;
    percent = p;
    return at.front();
}

// Uses the same correction loop toward a given width and returns the pixels still missing. It
// stops early when integer rounding leaves the percent unchanged. For example, width 100, wanted
// 150 and 20% give 30%.
int32_t TTable::MatchColumnPercent(TTableCell* cell, int32_t column, int32_t percent, int32_t wanted) {
    TPoint available;
    GetAvailableSize(available);
    for (int i = 0; i < kLargestCorrections; ++i) {
        int32_t width = GetColumnWidth(column);
        if (std::abs(width - wanted) <= 2 || width == 0)
            break;
        int32_t next = wanted * percent / width;
        if (next == percent)
            break;
        percent = next;
        SetWidth(cell, percent, 1);
        ComputeColumnWidths(available);
    }
    return wanted - GetColumnWidth(column);
}

void TTable::FreezeColumnWidths(int32_t available) {
    // content is the grid width less both borders and the spacing around every column.
    int32_t content = fGridRect.GetWidth() - 2 * fBorder - (fColumns + 1) * fCellSpacing;
    int32_t free = 100;
    for (int32_t c = 0; c < fColumns; ++c) {
        int32_t w = GetColumnWidth(c);
        int32_t row = 0, value = 0;
        int32_t kind = GetColumnWidthHolder(c, row, value);
        int32_t share = 0;
        if (kind == kPixelHolder) {
            // Each column takes a share of the percent still free in proportion to its width over
            // the content still left, so rounding does not build up. The last percent column takes
            // all of what is left, and pixel columns also use up their share.
            share = content ? ScaleRounded(w, free, content) : 0;
            for (TTableCell* cell : SingleSpanCells(1, c))
                SetWidth(cell, w, 0);
        } else if (kind == kPercentHolder) {
            share = c == fColumns - 1 ? free : content ? ScaleRounded(w, free, content) : 0;
            for (TTableCell* cell : SingleSpanCells(1, c))
                SetWidth(cell, std::max(1, share), 1);
        }
        free -= share;
        content -= w;
    }
    // A pixel-width table takes the current grid width. A percent table gets the grid width as a
    // percent of available, capped at 100, and is left unchanged when available is 0.
    if (!fWidthIsPercent)
        fWidth = fGridRect.GetWidth();
    else if (available != 0)
        fWidth = fGridRect.GetWidth() >= available ? 100 : ScaleRounded(fGridRect.GetWidth(), 100, available);
}

void TTable::FreezeRowHeights() {
    for (int32_t r = 0; r < fRows; ++r) {
        int32_t column = 0, value = 0;
        if (GetRowHeightHolder(r, column, value) == kPixelHolder)
            for (TTableCell* cell : SingleSpanCells(0, r)) {
                cell->SetSizeValue(kCellHeight, GetRowHeight(r), 0);
                cell->SetSizeIsPercent(kCellHeight, 0);
            }
    }
    // After each row's pixel-holding cells take the current row height, the table height becomes
    // the grid height in pixels.
    fHeight = fGridRect.GetHeight();
    fHeightIsPercent = 0;
}

void TTable::ResizeRow(int32_t rowBelow, int32_t delta) {
    // rowBelow is the row under the dragged divider, so the row resized is the one above it.
    int32_t r = rowBelow - 1;
    if (r < 0 || r >= fRows)
        return;
    int32_t pixels = 0, percent = 0;
    if (FindSizeCells(0, r, pixels, percent) < 0)
        FixSizeCell(0, r, pixels, percent);
    // Every row's current height, plus delta for the resized row, is written into all its
    // single-span cells, so the other rows keep their place once the layout is redone.
    for (int32_t row = 0; row < fRows; ++row) {
        int32_t height = GetRowHeight(row) + (row == r ? delta : 0);
        for (TTableCell* cell : SingleSpanCells(0, row)) {
            cell->SetSizeValue(kCellHeight, std::max(1, height), 0);
            cell->SetSizeIsPercent(kCellHeight, 0);
        }
    }
    fHeight = std::max(1, fHeight + delta);
    UpdateSize();
}

void TTable::MoveColumnDivider(int32_t f, int32_t delta) {
    // The divider lies between columns g and f; a positive delta widens g and narrows f. delta is
    // clamped so that neither column falls below its minimum, and f's limit is checked first.
    int32_t g = f - 1;
    if (g < 0 || f >= fColumns)
        return;
    int32_t gPixels = 0, gPercent = 0, fPixels = 0, fPercent = 0;
    int32_t gAt = FindSizeCells(1, g, gPixels, gPercent);
    ClearOtherWidths(1, g, gAt);
    int32_t fAt = FindSizeCells(1, f, fPixels, fPercent);
    ClearOtherWidths(1, f, fAt);
    if (gAt < 0)
        gAt = FixSizeCell(1, g, gPixels, gPercent);
    if (fAt < 0)
        fAt = FixSizeCell(1, f, fPixels, fPercent);
    int32_t gWidth = std::max(1, GetColumnWidth(g)), fWidth = std::max(1, GetColumnWidth(f));
    if (fWidth - delta < GetColumnMinimum(f))
        delta = fWidth - GetColumnMinimum(f);
    else if (gWidth + delta < GetColumnMinimum(g))
        delta = GetColumnMinimum(g) - gWidth;
    int32_t gValue = gPercent ? gPercent : gPixels, fValue = fPercent ? fPercent : fPixels;
    // Each side's value is scaled by the ratio of its new width to its old one. For example, g at
    // 100px with value 100, f at 200px with value 200, and delta 20 give 120 and 180.
    int32_t newG = (gWidth + delta) * gValue / gWidth, newF = (fWidth - delta) * fValue / fWidth;
    // When both sides use the same unit, one change is applied to both so their sum stays fixed.
    // For example, 20% at 100px and 30% at 200px with delta 20 give 24 and 27; dg = 4, df = 3, so
    // g becomes 23 and the sum stays 50.
    bool sameUnit = (gPercent && fPercent) || (!gPercent && !fPercent && gPixels && fPixels);
    if (sameUnit) {
        int32_t dg = newG - gValue, df = fValue - newF;
        if ((0 <= dg && dg < df) || (df < dg && dg < 0))
            newF = fValue - dg;
        else
            newG = gValue + df;
    }
    if (gAt >= 0 && fAt >= 0) {
        for (TTableCell* cell : SingleSpanCells(1, g))
            SetWidth(cell, std::max(1, newG), gPercent != 0);
        for (TTableCell* cell : SingleSpanCells(1, f))
            SetWidth(cell, std::max(1, newF), fPercent != 0);
    }
    UpdateSize();
}

// Each top-row cell of the inserted grid gets abs(height) pixels and the width of the matching
// column here. Inserted columns past this table's column count keep their own width.
void TTable::CopyColumnSizes(TTable* inserted, int32_t height) {
    for (int32_t c = 0; c < inserted->fColumns; ++c) {
        TTableCell* cell = inserted->GetCell(0, c);
        if (!cell)
            continue;
        cell->SetSizeValue(kCellHeight, std::abs(height), 0);
        cell->SetSizeIsPercent(kCellHeight, 0);
        int32_t pixels = 0, percent = 0;
        if (c < fColumns && FindSizeCells(1, c, pixels, percent) >= 0)
            SetWidth(cell, percent ? percent : pixels, percent != 0);
    }
}

// Inserted row i is paired with row rowBase - count + i; for example, 2 rows with rowBase 5 pair
// with rows 3 and 4. The size found for each row, and whether it is a percent, is copied into the
// matching inserted cells' heights.
void TTable::CopyRowSizes(TTable* inserted, int32_t rowBase) {
    for (int32_t i = 0; i < inserted->fRows; ++i) {
        int32_t row = rowBase - inserted->fRows + i;
        int32_t pixels = 0, percent = 0;
        if (row < 0 || row >= fRows || FindSizeCells(0, row, pixels, percent) < 0)
            continue;
        for (int32_t c = 0; c < inserted->fColumns; ++c)
            if (TTableCell* cell = inserted->GetCell(i, c)) {
                cell->SetSizeValue(kCellHeight, percent ? percent : pixels, 0);
                cell->SetSizeIsPercent(kCellHeight, percent != 0);
            }
    }
}

void TTable::SplitColumnSize(TTable* inserted, int32_t column, int32_t delta) {
    column = std::min(column, fColumns - 1);
    int32_t pixels = 0, percent = 0;
    int32_t at = FindSizeCells(1, column, pixels, percent);
    if (at < 0)
        return;
    ClearOtherWidths(1, column, at);
    int32_t width = std::max(1, GetColumnWidth(column));
    // The old column keeps its width less abs(delta), but never less than its minimum; the
    // inserted column gets the rest. With pixels, the new column also gains one spacing. For
    // example, 200px at 200 wide with delta 80 gives 120 and 82 at spacing 2, and 40% gives 24 and
    // 16.
    int32_t kept = std::max(width - std::abs(delta), GetColumnMinimum(column));
    int32_t oldValue, newValue;
    if (percent) {
        oldValue = kept * percent / width;
        newValue = percent - oldValue;
    } else {
        oldValue = kept * pixels / width;
        newValue = pixels + fCellSpacing - oldValue;
    }
    for (TTableCell* cell : SingleSpanCells(1, column))
        SetWidth(cell, std::max(1, oldValue), percent != 0);
    // The inserted cells in column 0 take the new width and the height of the matching row here,
    // if that row has a size cell.
    for (int32_t r = 0; r < inserted->fRows; ++r)
        if (TTableCell* cell = inserted->GetCell(r, 0)) {
            SetWidth(cell, std::max(1, newValue), percent != 0);
            int32_t hp = 0, hq = 0;
            if (r < fRows && FindSizeCells(0, r, hp, hq) >= 0) {
                cell->SetSizeValue(kCellHeight, hq ? hq : hp, 0);
                cell->SetSizeIsPercent(kCellHeight, hq != 0);
            }
        }
}

// Inserted column i is paired with column columnAfter - count + i. That column's value is halved
// and it keeps the larger half: 101 becomes 51 here and 50 for the inserted cells.
void TTable::HalveColumnSizes(TTable* inserted, int32_t columnAfter) {
    for (int32_t i = 0; i < inserted->fColumns; ++i) {
        int32_t column = columnAfter - inserted->fColumns + i;
        int32_t pixels = 0, percent = 0;
        if (column < 0 || column >= fColumns || FindSizeCells(1, column, pixels, percent) < 0)
            continue;
        int32_t value = percent ? percent : pixels;
        int32_t larger = std::max(1, value - value / 2), smaller = std::max(1, value / 2);
        for (TTableCell* cell : SingleSpanCells(1, column))
            SetWidth(cell, larger, percent != 0);
        for (int32_t r = 0; r < inserted->fRows; ++r)
            if (TTableCell* cell = inserted->GetCell(r, i))
                SetWidth(cell, smaller, percent != 0);
    }
}
