#pragma once
// TTable: what the element model asks of a table element, which the tables subsystem builds: its
// grid's size, the cell covering each grid position and the caption.

#include <cstdint>

#include "editor/model/elements/html_element.h"

class TTable : public THTMLElement {
public:
    // The cell covering the position (a spanning cell stands at several), null where none does.
    virtual THTMLElement* GetCell(int32_t row, int32_t column) = 0;
    virtual int32_t GetRowCount() = 0;
    virtual int32_t GetColumnCount() = 0;
    // The caption's text element, null without a caption.
    virtual THTMLElement* GetCaption() { return nullptr; }
};
