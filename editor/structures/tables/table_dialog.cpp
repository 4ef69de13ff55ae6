/*
 * Supports the insert-table dialog and the table popup grid. One default descriptor is shared by
 * all callers. TTableDialogValues holds the dialog fields as text and keeps the cell width choice
 * in line with whether pixels are offered. Store checks the fields and writes them to a
 * descriptor. The popup grid turns a pointer position into a count of rows and columns, up to 10
 * of each. MakeInsertedTable builds the element and reports a table that is too large.
 */
#include "editor/structures/tables/table_dialog.h"

#include <algorithm>
#include <cstdlib>

#include "editor/foundation/services/alert.h"
#include "editor/structures/tables/table_element.h"

namespace {

enum : unsigned { kTableTooLargeAlert = 685 };
constexpr int32_t kLargestDialogCount = 99;

// Text that is not a number reads as 0, so "abc" fails the non-zero checks.
int32_t DialogNumber(const std::string& text) { return int32_t(atoi(text.c_str())); }

bool InRange(const std::string& text, int32_t low, int32_t high) {
    if (text.empty())
        return false;
    int32_t n = DialogNumber(text);
    return n >= low && n <= high;
}

int32_t ChoiceOfUnit(int32_t unit) {
    return unit == kTablePercentWidth ? kPercentChoice : unit == kTablePixelWidth ? kPixelsChoice : kNoneChoice;
}

int32_t UnitOfChoice(int32_t choice) {
    return choice == kPercentChoice ? kTablePercentWidth : choice == kPixelsChoice ? kTablePixelWidth : kTableNoWidth;
}

}  // namespace

TTableDescriptor& DefaultTableDescriptor() {
    // One instance is created on the first call and shared after that, so a change made through
    // the reference is seen by every later caller.
    static TTableDescriptor descriptor;
    return descriptor;
}

TTableDialogValues::TTableDialogValues(const TTableDescriptor& from)
    : rows(std::to_string(from.rows)), columns(std::to_string(from.columns)), border(std::to_string(from.border)),
      spacing(std::to_string(from.cellSpacing)), padding(std::to_string(from.cellPadding)),
      width(std::to_string(from.width)), widthChoice(ChoiceOfUnit(from.widthUnit)) {
    // The cell width choices: percent, pixels (while the table has a pixel width), none.
    cellPixelsOffered = widthChoice == kPixelsChoice;
    int32_t cellChoice = ChoiceOfUnit(from.cellWidthUnit);
    cellWidthChoice = !cellPixelsOffered && cellChoice == kPixelsChoice ? kPercentChoice
                      : !cellPixelsOffered && cellChoice == kNoneChoice ? 1
                                                                       : cellChoice;
    WidthUnitChanged(widthChoice);
}

bool TTableDialogValues::RowsAndColumnsValid() const {
    return !rows.empty() && !columns.empty() && DialogNumber(rows) != 0 && DialogNumber(columns) != 0;
}

bool TTableDialogValues::CanAccept() const {
    return RowsAndColumnsValid() && !border.empty() && !spacing.empty() && !padding.empty();
}

void TTableDialogValues::WidthUnitChanged(int32_t choice) {
    widthChoice = choice;
    widthEnabled = choice != kNoneChoice;
    if (choice == kNoneChoice && width.empty())
        width = "0";
    if (choice == kPixelsChoice && !cellPixelsOffered) {
        cellPixelsOffered = true;
        // The cell width choices are indexed. Offering pixels inserts it at position 1, so an
        // index of 1 or more moves up by one to keep the same unit.
        if (cellWidthChoice >= 1)
            ++cellWidthChoice;
    } else if (choice != kPixelsChoice && cellPixelsOffered) {
        cellPixelsOffered = false;
        if (cellWidthChoice == 1)
            cellWidthChoice = 1;
        else if (cellWidthChoice > 1)
            --cellWidthChoice;
    }
    // A width above 100 is clamped to 100 when switching to percent; for example, 450 becomes
    // "100".
    if (choice == kPercentChoice && DialogNumber(width) > 100)
        width = "100";
}

void TTableDialogValues::WidthChanged() {
    if (widthChoice == kPercentChoice && DialogNumber(width) > 100)
        width = "100";
    else if (DialogNumber(width) >= 2000)
        width = "1999";
}

bool TTableDialogValues::Store(TTableDescriptor& into) const {
    // An empty width is checked and stored as 0.
    std::string widthText = width.empty() ? "0" : width;
    if (!InRange(rows, 1, kLargestDialogCount) || !InRange(columns, 1, kLargestDialogCount) ||
        !InRange(border, 0, 999) || !InRange(spacing, 0, 999) || !InRange(padding, 0, 999) ||
        !InRange(widthText, 0, 1999))
        return false;
    into.rows = DialogNumber(rows);
    into.columns = DialogNumber(columns);
    into.border = DialogNumber(border);
    into.cellSpacing = DialogNumber(spacing);
    into.cellPadding = DialogNumber(padding);
    into.width = DialogNumber(widthText);
    into.widthUnit = UnitOfChoice(widthChoice);
    // Without pixels in the list, index 0 means percent and any other index means none.
    int32_t cellChoice = cellPixelsOffered ? cellWidthChoice : cellWidthChoice == 0 ? kPercentChoice : kNoneChoice;
    into.cellWidthUnit = UnitOfChoice(cellChoice);
    return true;
}

TTablePopupGrid::TTablePopupGrid(int32_t textHeight)
    : cellWidth(2 * std::max(16, textHeight + 8)), cellHeight(std::max(16, textHeight + 8)) {}

bool TTablePopupGrid::Track(int32_t x, int32_t y) {
    // With textHeight 12 the cells are 40 by 20. x = 85 gives 85 / 40 + 1 = 3 columns, and y = -5
    // gives 0 rows. Both counts are capped at 10.
    int32_t newColumns = x < -1 ? 0 : std::min(10, x / cellWidth + 1);
    int32_t newRows = y < -1 ? 0 : std::min(10, y / cellHeight + 1);
    bool changed = newColumns != columns || newRows != rows;
    columns = newColumns;
    rows = newRows;
    return changed;
}

TTableElement* MakeInsertedTable(const TTableDescriptor& descriptor) {
    try {
        return new TTableElement(descriptor);
    } catch (long code) {
        // Only the too-large code is handled here; any other thrown code is rethrown.
        if (code != kThrownTableTooLarge)
            throw;
        // A table that cannot be made is said so, not passed over in silence.
        TAlert(kTableTooLargeAlert, 2, TAlert::kOKAlert, 0);
        return nullptr;
    }
}
