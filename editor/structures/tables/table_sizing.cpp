// Column widths, row heights and the placement of the cells and the caption: a column pass that
// balances the cells' narrowest and widest widths, their pixel and percent widths and the table
// WIDTH; a row pass for heights and baselines; a walk over the grid that places each cell.

#include <algorithm>

#include "editor/structures/tables/table.h"
#include "editor/structures/tables/table_cell.h"

namespace {

constexpr int32_t kUnlimitedHeight = 0x3FFFFFFF;

// Spreads the shortfall over the entries in proportion to their weights (evenly, rounded, when
// the weights sum to 0); each entry keeps the largest share it was ever given.
void SpreadShortfall(const std::vector<int32_t>& weights, int32_t first, int32_t count, int32_t shortfall,
                     std::vector<int32_t>& extra, bool roundEven) {
    // The weights are summed over the range first; the loop then hands out shares from what is
    // left of both totals.
    int32_t sum = 0;
    for (int32_t i = first; i < first + count; ++i)
        sum += weights[size_t(i)];
    // left counts the entries still to be served, so with zero weights the last entry gets all
    // that remains. Example for a shortfall of 10 over three zero-weight entries: rounded, the
    // shares are 3, 4, 3; truncated, they are 3, 3, 4.
    for (int32_t i = first, left = count; i < first + count; ++i, --left) {
        int32_t share;
        if (sum > 0)
            share = ScaleRounded(weights[size_t(i)], shortfall, sum);
        else
            share = roundEven ? (shortfall + left / 2) / left : shortfall / left;
        // Taking the entry's weight and share off the running totals carries the rounding of
        // earlier shares into the later ones.
        sum -= weights[size_t(i)];
        shortfall -= share;
        // Keeping the maximum rather than adding means that several spanning cells over the same
        // entries raise them to the largest single demand, not to the sum of all demands.
        extra[size_t(i)] = std::max(extra[size_t(i)], share);
    }
}

}  // namespace

// Width of a cell spanning span columns from column: their widths plus the spacing between them
// (not outside them), cut off at the last column. Example: widths 50 and 60 with spacing 2 give
// 112.
int32_t TTable::SpanWidth(int32_t column, int32_t span) const {
    int32_t width = 0;
    for (int32_t i = column; i < column + span && i < fColumns; ++i)
        width += fColumnWidths[size_t(i)] + (i > column ? fCellSpacing : 0);
    return width;
}

// The same sum for rows: their heights plus the spacing between them, cut off at the last row.
int32_t TTable::SpanHeight(int32_t row, int32_t span) const {
    int32_t height = 0;
    for (int32_t i = row; i < row + span && i < fRows; ++i)
        height += fRowHeights[size_t(i)] + (i > row ? fCellSpacing : 0);
    return height;
}

// Lays the table out for the available size passed in size and replaces it with the table's outer
// size. While fUpdating is set, the current bounds size is returned and nothing is recomputed.
void TTable::CalcSize(TPoint& size) {
    if (fUpdating) {
        GetBoundsSize(size);
        return;
    }
    GetBounds(fGridRect);
    // Columns come first because each cell's content height depends on its width; every origin
    // cell is given its spanned width before the rows are measured.
    ComputeColumnWidths(size);
    for (int32_t r = 0; r < fRows; ++r)
        for (int32_t c = 0; c < fColumns; ++c)
            if (TTableCell* cell = GetCell(r, c); cell && IsCellOrigin(r, c))
                cell->SetLayoutWidth(SpanWidth(c, cell->GetColumnSpan()));
    // Rows are measured with the same available size that was passed in, because
    // ComputeColumnWidths takes size as const and has not changed it.
    ComputeRowHeights(size);
    TPoint cells;
    THTMLContainerElement::CalcSize(cells);
    if (GetChildCount() == 0)
        PlaceCells();
    // The frame is the border and spacing on both sides plus one pixel; the caption can widen the
    // table and adds its height, which is zero without a caption.
    int32_t frame = 2 * (fCellSpacing + fBorder) + 1;
    size.x = std::max(cells.x + frame, fCaptionSize.x);
    size.y = cells.y + frame + fCaptionSize.y;
}

// Turns the cells' narrowest and widest widths, their pixel and percent widths and the table's own
// width into fColumnWidths, fColumnMinimums and fMinimumWidth, then measures the caption at the
// resulting width.
void TTable::ComputeColumnWidths(const TPoint& available) {
    const int32_t columns = fColumns;
    // Overhead is everything that is not column content: spacing before, between and after the
    // columns, both borders and one pixel. Example: 4 columns, spacing 2 and border 1 give 5*2 + 2
    // + 1 = 13.
    const int32_t overhead = (columns + 1) * fCellSpacing + 2 * fBorder + 1;
    // A percent WIDTH is taken of the available width; otherwise fWidth is used as pixels. wanted
    // and room are what is left for the columns, and wanted is negative when fWidth is 0.
    int32_t requested = fWidthIsPercent && fWidth > 0 ? ScaleRounded(available.x, fWidth, 100) : fWidth;
    int32_t wanted = requested - overhead;
    int32_t room = available.x - overhead;
    // percent starts at 100 so that the min below picks the smallest percent any single-column
    // cell of the column asks for.
    std::vector<int32_t> minimum(size_t(columns), 0), maximum(size_t(columns), 0), pixels(size_t(columns), 0),
        percent(size_t(columns), 100);
    struct TSpanning {
        TTableCell* cell;
        int32_t column;
    };
    std::vector<TSpanning> spanning;
    std::vector<const TTableCell*> seen;
    for (int32_t c = 0; c < columns; ++c)
        for (int32_t r = 0; r < fRows; ++r) {
            TTableCell* cell = GetCell(r, c);
            if (!cell)
                continue;
            // Cells spanning two or more columns are left out of the per-column measures and kept,
            // once, at their origin, for the pass below.
            if (cell->GetColumnSpan() >= 2) {
                if (IsCellOrigin(r, c))
                    spanning.push_back({cell, c});
                continue;
            }
            minimum[size_t(c)] = std::max(minimum[size_t(c)], cell->GetMinWidth());
            maximum[size_t(c)] = std::max(maximum[size_t(c)], cell->GetMaxWidth());
            pixels[size_t(c)] = std::max(pixels[size_t(c)], cell->GetPixelWidth());
            percent[size_t(c)] = std::min(percent[size_t(c)], cell->GetPercentWidth());
        }
    // A column still at 100 is treated as having no percent width, which 0 stands for from here
    // on.
    for (int32_t& p : percent)
        if (p == 100)
            p = 0;
    std::vector<int32_t> extraMin(size_t(columns), 0), extraMax(size_t(columns), 0);
    for (const TSpanning& s : spanning) {
        // The span is cut at the last column. Example: with span 2 and spacing 2, spacing becomes
        // 3. A cell minimum of 100 then needs 98 from columns whose minimums are 40 and 30, so the
        // shortfall of 28 is spread 40:30 over them.
        int32_t span = std::min(s.cell->GetColumnSpan(), columns - s.column);
        int32_t spacing = (span - 1) * fCellSpacing + 1;
        int32_t sumMin = 0, sumMax = 0;
        for (int32_t i = s.column; i < s.column + span; ++i) {
            sumMin += minimum[size_t(i)];
            sumMax += maximum[size_t(i)];
        }
        if (sumMin < s.cell->GetMinWidth() + 1 - spacing)
            SpreadShortfall(minimum, s.column, span, s.cell->GetMinWidth() + 1 - spacing - sumMin, extraMin, false);
        if (sumMax < s.cell->GetMaxWidth() + 1 - spacing)
            SpreadShortfall(maximum, s.column, span, s.cell->GetMaxWidth() + 1 - spacing - sumMax, extraMax, false);
    }
    // needMin and needMax are the smallest table widths at which every column gets its minimum or
    // maximum; free is the percent left unclaimed by percent columns; lMin and lMax sum the
    // columns without a percent, and tMin and tMax sum all columns.
    int32_t needMin = -1, needMax = -1, free = 100, lMin = 0, lMax = 0, tMin = 0, tMax = 0;
    std::vector<int32_t> m(size_t(columns), 0), x(size_t(columns), 0);
    fColumnMinimums.assign(size_t(columns), 0);
    for (int32_t i = 0; i < columns; ++i) {
        minimum[size_t(i)] += extraMin[size_t(i)];
        maximum[size_t(i)] += extraMax[size_t(i)];
        // Every column gets one pixel more than its measured minimum and maximum.
        m[size_t(i)] = minimum[size_t(i)] + 1;
        x[size_t(i)] = maximum[size_t(i)] + 1;
        fColumnMinimums[size_t(i)] = m[size_t(i)];
        if (percent[size_t(i)]) {
            // A column with p percent needs a table width of m*100/p to get its minimum, and the
            // largest such width over the percent columns satisfies them all.
            needMin = std::max(needMin, ScaleRounded(m[size_t(i)], 100, percent[size_t(i)]));
            needMax = std::max(needMax, ScaleRounded(x[size_t(i)], 100, percent[size_t(i)]));
            free -= percent[size_t(i)];
        } else {
            // A pixel width replaces the column's maximum but never goes below its minimum.
            if (pixels[size_t(i)])
                x[size_t(i)] = std::max(m[size_t(i)], pixels[size_t(i)]);
            lMin += m[size_t(i)];
            lMax += x[size_t(i)];
        }
        tMin += m[size_t(i)];
        tMax += x[size_t(i)];
    }
    fMinimumWidth = tMin + overhead;
    bool skipOthers = false;
    // When the percents claim 100 or more, or no column is left without one, the percents are
    // rescaled. take is the excess over 100, plus, when other columns exist, their part of the
    // total minimum. Example: percents 60 and 60 with lMin 40 of tMin 200 give free 20 and take
    // 40, so each percent is cut by 20 to 40. With no other columns and percents of 30 and 20,
    // take is -50 and they grow to 60 and 40.
    if (free <= 0 || lMin == 0) {
        int32_t assigned = 100 - free;
        int32_t take = free != 0 ? -free : 0;
        free = 0;
        if (lMin > 0) {
            free = ScaleRounded(lMin, 100, tMin);
            take += free;
        }
        if (take != 0) {
            needMin = needMax = -1;
            for (int32_t i = 0; i < columns; ++i) {
                if (!percent[size_t(i)])
                    continue;
                // Running totals of assigned and take make the cuts add up to take.
                int32_t cut = assigned ? ScaleRounded(percent[size_t(i)], take, assigned) : 0;
                assigned -= percent[size_t(i)];
                take -= cut;
                percent[size_t(i)] -= cut;
                if (percent[size_t(i)] > 0) {
                    needMin = std::max(needMin, ScaleRounded(minimum[size_t(i)] + 1, 100, percent[size_t(i)]));
                    needMax = std::max(needMax, ScaleRounded(maximum[size_t(i)] + 1, 100, percent[size_t(i)]));
                }
            }
        }
        // With no other columns, there is nothing to reserve the free percent for.
        skipOthers = lMin == 0;
    }
    // The other columns must fit in the free percent: lMin*100/free is the table width that gives
    // them their minimums.
    if (!skipOthers && free > 0) {
        needMin = std::max(needMin, ScaleRounded(lMin, 100, free));
        needMax = std::max(needMax, ScaleRounded(lMax, 100, free));
    }
    int32_t used;
    // The content width used is chosen in three cases. It is the total minimum when neither the
    // asked width nor the available width exceeds it. It is the natural width, capped by room,
    // when no width was asked for. Otherwise it is the asked width, but never less than the total
    // minimum.
    if (tMin >= std::max(wanted, room))
        used = tMin;
    else if (wanted <= 0)
        used = std::min(needMax, room);
    else
        used = std::max(wanted, tMin);
    // base is the width the percents are taken of: the width giving every column its maximum if
    // that fits in used, else the width giving minimums, never below used. What base has above
    // used is excess, taken back below from the columns in proportion to their room above their
    // minimums.
    int32_t base = needMax <= used ? needMax : needMin;
    base = std::max(base, used);
    int32_t excess = base - used, slack = base - tMin;
    // forOthers is the pixel share of base left to columns without a percent. If it exceeds their
    // total maximum, each gets its maximum plus a part of the surplus in proportion to that
    // maximum. Otherwise each gets its minimum plus a part in proportion to its range between
    // minimum and maximum.
    int32_t forOthers = ScaleRounded(base, free, 100);
    bool allMaxima = lMax < forOthers;
    int32_t extra = allMaxima ? forOthers - lMax : forOthers - lMin;
    int32_t remainingMax = lMax, remainingRange = lMax - lMin;
    int32_t remainingPercent = 100, remainingBase = base, given = 0;
    fColumnWidths.assign(size_t(columns), 0);
    for (int32_t i = 0; i < columns; ++i) {
        int32_t d;
        if (percent[size_t(i)]) {
            // Dividing by the percent and base still left, rather than by 100 and the whole base,
            // carries the rounding of earlier columns into later ones.
            d = remainingPercent ? percent[size_t(i)] * remainingBase / remainingPercent : 0;
            remainingPercent -= percent[size_t(i)];
        } else {
            int32_t xi = pixels[size_t(i)] ? std::max(m[size_t(i)], pixels[size_t(i)]) : x[size_t(i)];
            int32_t share;
            if (allMaxima) {
                share = remainingMax ? ScaleRounded(extra, xi, remainingMax) : 0;
                remainingMax -= xi;
                d = xi + share;
            } else {
                share = remainingRange ? ScaleRounded(extra, xi - m[size_t(i)], remainingRange) : 0;
                remainingRange -= xi - m[size_t(i)];
                d = m[size_t(i)] + share;
            }
            extra -= share;
            // The width given to a column without a percent is converted back into a percent of
            // the remaining base, so later percent columns divide only what is still unclaimed.
            int32_t equivalent = remainingBase ? ScaleRounded(d, remainingPercent, remainingBase) : 0;
            remainingPercent -= equivalent;
        }
        remainingBase -= d;
        // The last column takes whatever is left of used, so the widths add up to used exactly.
        if (i == columns - 1) {
            fColumnWidths[size_t(i)] = used - given;
        } else {
            if (excess > 0) {
                // Example: with excess 30 and slack 100, a column 20 above its minimum is narrowed
                // by 6.
                int32_t reduction = slack ? ScaleRounded(excess, d - m[size_t(i)], slack) : 0;
                slack -= d - m[size_t(i)];
                excess -= reduction;
                d -= reduction;
            }
            fColumnWidths[size_t(i)] = d;
        }
        given += fColumnWidths[size_t(i)];
    }
    if (!fCaption) {
        fCaptionSize = TPoint(0, 0);
        return;
    }
    // The caption is laid out at the table's full width, widened to its widest line if that is
    // wider, and measured again for its height at the final width.
    int32_t width = overhead;
    for (int32_t w : fColumnWidths)
        width += w;
    TPoint size(width, kUnlimitedHeight);
    fCaption->CalcSize(size);
    width = std::max(width, fCaption->GetWidestLine());
    size = TPoint(width, kUnlimitedHeight);
    fCaption->CalcSize(size);
    fCaptionSize = TPoint(width, size.y + 3);
}

// Fills fRowBaselines, fRowMinimums and fRowHeights and sets fMinimumHeight, working as the column
// pass does but with row spans in place of column spans.
void TTable::ComputeRowHeights(const TPoint& available) {
    fRowBaselines.assign(size_t(fRows), 0);
    fRowMinimums.assign(size_t(fRows), 0);
    fRowHeights.assign(size_t(fRows), 0);
    struct TSpanning {
        TTableCell* cell;
        int32_t row;
    };
    std::vector<TSpanning> spanning;
    for (int32_t r = 0; r < fRows; ++r) {
        // The row's baseline is the largest baseline among the cells that start in it, spanning
        // cells included.
        int32_t baseline = 0;
        for (int32_t c = 0; c < fColumns; ++c)
            if (TTableCell* cell = GetCell(r, c); cell && IsCellOrigin(r, c))
                baseline = std::max(baseline, cell->GetBaseline(1));
        fRowBaselines[size_t(r)] = baseline;
        int32_t low = 0, high = 0;
        // The walk steps over each cell's column span, so a wide cell is measured once per row.
        for (int32_t c = 0; c < fColumns;) {
            TTableCell* cell = GetCell(r, c);
            if (!cell) {
                ++c;
                continue;
            }
            int32_t span = std::max(1, cell->GetColumnSpan());
            if (cell->GetRowSpan() >= 2) {
                if (IsCellOrigin(r, c))
                    spanning.push_back({cell, r});
            } else {
                int32_t h = cell->GetContentHeight();
                int32_t own = cell->GetBaseline(1);
                // A cell whose baseline is above the row's is pushed down to align and needs that
                // much more height. Example: a row baseline of 14, a cell baseline of 10 and
                // content of 20 give 24.
                if (baseline && own > 0)
                    h += baseline - own;
                low = std::max(low, h);
                // The height honours the cell's pixel height; the minimum does not.
                high = std::max({high, h, cell->GetPixelHeight()});
            }
            c += span;
        }
        // Neither value goes below kSmallestCellSize, even for a row with no cells.
        fRowMinimums[size_t(r)] = std::max(low, kSmallestCellSize);
        fRowHeights[size_t(r)] = std::max(high, kSmallestCellSize);
    }
    std::vector<int32_t> extraMin(size_t(fRows), 0), extraHeight(size_t(fRows), 0);
    for (const TSpanning& s : spanning) {
        int32_t span = std::min(s.cell->GetRowSpan(), fRows - s.row);
        // A spanning cell's content must fit in its rows plus the spacing between them. Any
        // shortfall is spread over the rows by their current sizes, rounded evenly when those
        // sizes are all zero.
        int32_t sumMin = (span - 1) * fCellSpacing, sumHeight = (span - 1) * fCellSpacing;
        for (int32_t i = s.row; i < s.row + span; ++i) {
            sumMin += fRowMinimums[size_t(i)];
            sumHeight += fRowHeights[size_t(i)];
        }
        int32_t v = s.cell->GetContentHeight();
        if (sumMin < v)
            SpreadShortfall(fRowMinimums, s.row, span, v - sumMin, extraMin, true);
        // For the height, the cell's pixel height counts as well.
        int32_t a = std::max(s.cell->GetPixelHeight(), v);
        if (sumHeight < a)
            SpreadShortfall(fRowHeights, s.row, span, a - sumHeight, extraHeight, true);
    }
    int32_t sumMinimums = 0, sumHeights = 0;
    for (int32_t r = 0; r < fRows; ++r) {
        fRowMinimums[size_t(r)] += extraMin[size_t(r)];
        fRowHeights[size_t(r)] += extraHeight[size_t(r)];
        sumMinimums += fRowMinimums[size_t(r)];
        sumHeights += fRowHeights[size_t(r)];
    }
    // fMinimumHeight adds the same frame and spacing terms as the column overhead.
    fMinimumHeight = (fRows + 1) * fCellSpacing + 2 * fBorder + 1 + sumMinimums;
    int32_t wanted = fHeightIsPercent && fHeight > 0 ? ScaleRounded(available.y, fHeight, 100) : fHeight;
    // extra is what the wanted height leaves after borders, spacing and rows; when it is zero or
    // less, the measured heights stand.
    int32_t extra = wanted - 2 * fBorder - (fRows + 1) * fCellSpacing - sumHeights - 1;
    if (extra > 0)
        for (int32_t r = 0; r < fRows; ++r) {
            int32_t h = fRowHeights[size_t(r)];
            // Each row gets a part in proportion to its height, computed in 64 bits so that extra
            // times h cannot overflow, and the last row takes the rest. Example: extra 30 over
            // heights 20 and 40 gives 10 and 20.
            int32_t share = sumHeights ? int32_t(int64_t(extra) * h / sumHeights) : 0;
            if (r == fRows - 1)
                share = extra;
            fRowHeights[size_t(r)] += share;
            extra -= share;
            sumHeights -= h;
        }
}

// Sets the bounds of the caption and of every origin cell from the column widths and row heights,
// and rebuilds fGridRect around them. A caption alignment of 0 puts the caption above the grid;
// any other value puts it below.
void TTable::PlaceCells() {
    TRect bounds;
    GetBounds(bounds);
    int32_t left = bounds.left, top = bounds.top;
    if (fCaption && fCaption->GetAlignment() == 0) {
        fCaption->SetBounds(TRect(left, top, left + fCaptionSize.x, top + fCaptionSize.y));
        top += fCaptionSize.y;
    }
    // fGridRect starts as the frame alone and grows by one row or column, plus spacing, at a time.
    fGridRect = TRect(left, top, left, top + fCellSpacing + 2 * fBorder + 1);
    fGridRect.right = left + fCellSpacing + 2 * fBorder + 1;
    int32_t x = left + fBorder + fCellSpacing;
    for (int32_t i = 0; i < fColumns; ++i) {
        int32_t y = top + fBorder + fCellSpacing;
        for (int32_t j = 0; j < fRows; ++j) {
            if (TTableCell* cell = GetCell(j, i); cell && IsCellOrigin(j, i)) {
                int32_t w = SpanWidth(i, cell->GetColumnSpan()), h = SpanHeight(j, cell->GetRowSpan());
                cell->SetBounds(TRect(x, y, x + w, y + h));
            }
            y += fRowHeights[size_t(j)] + fCellSpacing;
            // Rows are added to the grid's height only on the first column's pass, so each is
            // counted once.
            if (i == 0)
                fGridRect.bottom += fRowHeights[size_t(j)] + fCellSpacing;
        }
        x += fColumnWidths[size_t(i)] + fCellSpacing;
        fGridRect.right += fColumnWidths[size_t(i)] + fCellSpacing;
    }
    // With no columns, that pass never runs, so the rows are counted here.
    if (fColumns == 0)
        for (int32_t j = 0; j < fRows; ++j)
            fGridRect.bottom += fRowHeights[size_t(j)] + fCellSpacing;
    if (fCaption && fCaption->GetAlignment() != 0)
        fCaption->SetBounds(TRect(left, fGridRect.bottom, left + fCaptionSize.x, fGridRect.bottom + fCaptionSize.y));
}

// When the given height is under fHeight, takes the difference out of the rows in proportion to
// each row's room above its minimum. The reduced height is written into the cell named by
// GetRowHeightHolder when that returns 1 with a column of 0 or more; fRowHeights itself is not
// changed.
void TTable::DistributeHeight(const TPoint& size) {
    if (size.y >= fHeight || fRowHeights.empty())
        return;
    // slack is the total room above the minimum height; running totals of reduce and slack carry
    // the rounding into later rows.
    int32_t reduce = fHeight - size.y, slack = fHeight - fMinimumHeight;
    for (int32_t r = 0; r < fRows; ++r) {
        int32_t room = fRowHeights[size_t(r)] - fRowMinimums[size_t(r)];
        int32_t share = slack ? ScaleRounded(reduce, room, slack) : 0;
        int32_t column = 0, value = 0;
        if (GetRowHeightHolder(r, column, value) == 1 && column >= 0)
            if (TTableCell* cell = GetCell(r, column))
                cell->SetSizeValue(kCellHeight, fRowHeights[size_t(r)] - share, 0);
        reduce -= share;
        slack -= room;
    }
}

// Finds the row under the middle of the cell's bounds by adding row heights, without spacing, from
// the grid's top. It returns the baseline of the row before that one (row 0 for the first row), or
// of the last row when the middle lies below them all. The cell's own baseline is the floor.
int32_t TTable::GetRowBaselineFor(TTableCell* cell) {
    TRect b;
    cell->GetBounds(b);
    int32_t middle = (b.top + b.bottom) / 2;
    int32_t running = fGridRect.top;
    int32_t chosen = fRows ? GetRowBaseline(fRows - 1) : 0;
    for (int32_t r = 0; r < fRows; ++r) {
        running += GetRowHeight(r);
        if (running > middle) {
            chosen = GetRowBaseline(r > 0 ? r - 1 : 0);
            break;
        }
    }
    return std::max(chosen, cell->GetBaseline(0));
}
