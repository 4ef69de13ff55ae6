#pragma once
// TGridList: a grid of cells laid row after row over a TList; cell (row, column) is element
// row * columns + column. Empty cells are NULL; the grid never owns its cells. A row or column
// outside the grid throws long 2.

#include "editor/foundation/objects/list.h"

class TGridList : public TList {
public:
    TGridList(int rows, int columns);
    TGridList(const TGridList& other) = default;
    ~TGridList() = default;

    TGridList& operator=(const TGridList& other);
    int operator==(const TGridList& other) const;
    int operator!=(const TGridList& other) const { return !(*this == other); }

    int GetRows() const { return fRows; }
    int GetColumns() const { return fColumns; }

    void InsertRow(int row);
    void InsertColumn(int column);
    void RemoveRow(int row);
    void RemoveColumn(int column);
    int FindCell(void* cell, int& row, int& column) const;

private:
    int fRows;
    int fColumns;
};
