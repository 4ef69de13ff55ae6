#pragma once
// TTableDescriptor: the eight values a new table is made from (rows, columns, border, spacing,
// padding, the width and its unit, and how new cells share it); ScaleRounded, the one scaling
// every table size computation uses.

#include <cstdint>

#include "editor/foundation/objects/collectible.h"

// Width units of a descriptor.
enum : int32_t { kTableNoWidth = 1, kTablePixelWidth = 2, kTablePercentWidth = 3 };

class TTableDescriptor : public TCollectible {
public:
    TTableDescriptor() = default;
    TTableDescriptor(int32_t inRows, int32_t inColumns) : rows(inRows), columns(inColumns) {}
    TTableDescriptor(const TTableDescriptor&) = default;
    TTableDescriptor& operator=(const TTableDescriptor&) = default;
    ~TTableDescriptor() override = default;

    int32_t rows = 3;
    int32_t columns = 3;
    int32_t border = 1;
    int32_t cellSpacing = 2;
    int32_t cellPadding = 0;
    int32_t widthUnit = kTablePixelWidth;
    // kTablePixelWidth: an equal share of the pixel width; kTablePercentWidth: of 100 percent;
    // any other value: no WIDTH.
    int32_t cellWidthUnit = kTablePercentWidth;
    int32_t width = 450;
};

// x * y / z in 32-bit integers: rounded half up while both factors are small, else the large
// factor divided first so that nothing overflows. z must not be 0.
int32_t ScaleRounded(int32_t x, int32_t y, int32_t z);
