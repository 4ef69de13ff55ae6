#pragma once
// TTable: what the element model asks of a table element, which the tables subsystem builds: its
// grid's size and the cell covering each grid position.

#include <cstdint>

#include "editor/model/elements/html_element.h"

class TTable : public THTMLElement {
public:
    // The cell covering the position (a spanning cell stands at several), null where none does.
    virtual THTMLElement* GetCell(int32_t row, int32_t column) = 0;
    virtual int32_t GetRowCount() = 0;
    virtual int32_t GetColumnCount() = 0;
};
