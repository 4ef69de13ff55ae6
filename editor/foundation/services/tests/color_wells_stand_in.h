#pragma once
// The custom colour wells the foundation's tests run with, in place of the inspector's colour
// panel: sixteen colours kept as they are given. One instance installs itself for the whole
// test program.

#include <algorithm>

#include "editor/foundation/services/custom_color_wells.h"

class TColorWellsStandIn final : public TCustomColorWells {
public:
    TColorWellsStandIn() { Install(this); }
    ~TColorWellsStandIn() override { Install(nullptr); }

    void GetCustomColors(COLORREF colors[kCustomColorCount]) override {
        std::copy(fWells, fWells + kCustomColorCount, colors);
    }
    void SetCustomColors(const COLORREF colors[kCustomColorCount]) override {
        std::copy(colors, colors + kCustomColorCount, fWells);
    }

private:
    COLORREF fWells[kCustomColorCount] = {};
};
