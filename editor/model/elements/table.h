#pragma once
// MTableGrid: what the element model asks of a table grid, which the tables subsystem builds: its
// size, the text of the cell covering each grid position and the caption's text.

#include <cstdint>

class THTMLElement;

class MTableGrid {
public:
    virtual ~MTableGrid() = default;
    // The text element of the cell covering the position (a spanning cell stands at several),
    // null where none does.
    virtual THTMLElement* GetCellText(int32_t row, int32_t column) = 0;
    virtual int32_t GetRowCount() = 0;
    virtual int32_t GetColumnCount() = 0;
    // The caption's text element, null without a caption.
    virtual THTMLElement* GetCaptionText() { return nullptr; }
};
