#pragma once
// The values of the insert-table dialog and the size popup, kept apart from their windows: the
// run's default descriptor, the checks the dialog's edits make, the grid the popup sizes by the
// pointer, and the Insert Table command that turns either into a table, refusing with an alert
// one that cannot be made.

#include <cstdint>
#include <string>

#include "editor/structures/tables/table_descriptor.h"

class TCommandAction;
class THTMLElement;
class TTableElement;

// The descriptor the dialog opens with; its accepted values are kept for the rest of the run.
TTableDescriptor& DefaultTableDescriptor();

// The width unit's choices in the dialog's first combo box, in their positions.
enum : int32_t { kPercentChoice = 0, kPixelsChoice = 1, kNoneChoice = 2 };

class TTableDialogValues {
public:
    explicit TTableDialogValues(const TTableDescriptor& from);

    // Whether OK may be pressed.
    bool RowsAndColumnsValid() const;
    bool CanAccept() const;
    // The width unit changed: the width text and the cell-width choices follow.
    void WidthUnitChanged(int32_t choice);
    // The width edit changed: a percentage is at most 100 and a width below 2000.
    void WidthChanged();
    // The values within the ranges the dialog enforces, into the descriptor; false when one is
    // out of range (the dialog stays open).
    bool Store(TTableDescriptor& into) const;

    std::string rows, columns, border, spacing, padding, width;
    int32_t widthChoice;
    // Whether the cell width choices hold pixels (second item).
    bool cellPixelsOffered = true;
    int32_t cellWidthChoice = 0;
    bool widthEnabled = true;
};

class TTablePopupGrid {
public:
    // The popup's cell size from the dialog font's text height.
    explicit TTablePopupGrid(int32_t textHeight);
    // The pointer at x, y from the grid's top-left: rows and columns, each at most 10; answers
    // whether they changed.
    bool Track(int32_t x, int32_t y);
    // Released inside the grid with a choice.
    bool Chosen(bool inside) const { return inside && rows > 0 && columns > 0; }

    int32_t rows = 1;
    int32_t columns = 1;
    int32_t cellWidth;
    int32_t cellHeight;
};

// The Insert Table command over the descriptor: the table element to insert, or null after an
// alert (kept in alertShown) when the table is too large to make.
TTableElement* MakeInsertedTable(const TTableDescriptor& descriptor);
