#pragma once
// The laid-out line: a line mark of the text (start and length) with the metrics the formatter
// measured for it, and the metrics record formatting fills chunk by chunk.

#include <cstdint>

#include "editor/model/text/mark.h"

// Ascent, height, x (left of the line within the view) and width of its text.
struct TLineMetrics {
    int32_t ascent = 0;
    int32_t height = 0;
    int32_t x = 0;
    int32_t width = 0;

    // Takes the larger ascent over the larger descent.
    void Merge(int32_t otherAscent, int32_t otherHeight) {
        const int32_t descent = height - ascent;
        const int32_t otherDescent = otherHeight - otherAscent;
        if (otherAscent > ascent)
            ascent = otherAscent;
        height = ascent + (otherDescent > descent ? otherDescent : descent);
    }
    bool operator==(const TLineMetrics&) const = default;
};

// Flags of a line laid out before the widest line was known.
enum : int32_t { kRealignRight = 0x80, kRealignCentre = 0x40 };

class TFormattedLine : public TLineMark {
public:
    TFormattedLine() = default;

    // Start, length and metrics equal.
    bool SameAs(const TFormattedLine& other) const {
        return fPosition == other.fPosition && fLength == other.fLength && fMetrics == other.fMetrics;
    }
    void SetFrom(const TFormattedLine& other) {
        fPosition = other.fPosition;
        fLength = other.fLength;
        fFlags = other.fFlags;
        fMetrics = other.fMetrics;
    }

    TLineMetrics fMetrics;
};
