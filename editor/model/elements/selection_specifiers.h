#pragma once
// Insertion points, ranges and selections of the element tree. Offsets count an element's
// selectable units; a table selection keeps a cell position (row << 16 | column) in each offset.

#include <cstdint>

class TInsertionSpecifier {
public:
    TInsertionSpecifier(int32_t inOffset = 0, int32_t inLean = 0) : offset(inOffset), lean(inLean) {}
    bool operator==(const TInsertionSpecifier& other) const {
        return offset == other.offset && lean == other.lean;
    }
    bool operator!=(const TInsertionSpecifier& other) const { return !(*this == other); }
    TInsertionSpecifier& operator+=(int32_t delta) {
        offset += delta;
        return *this;
    }

    int32_t offset;
    int32_t lean;
};

// start equal to end is a caret; lean belongs to the start.
class TRangeSpecifier {
public:
    TRangeSpecifier(int32_t inStart = 0, int32_t inEnd = 0, int32_t inLean = 0)
        : start(inStart), lean(inLean), end(inEnd) {}
    virtual ~TRangeSpecifier() = default;
    TRangeSpecifier(const TRangeSpecifier&) = default;
    TRangeSpecifier& operator=(const TRangeSpecifier&) = default;

    bool operator!=(const TRangeSpecifier& other) const { return start != other.start || end != other.end; }
    // The leans are not compared.
    bool operator==(const TRangeSpecifier& other) const { return !(*this != other); }
    bool IsCaret() const { return start == end; }
    // Moves both ends; the lean stays.
    TRangeSpecifier& operator+=(int32_t delta) {
        start += delta;
        end += delta;
        return *this;
    }
    // An empty range contains nothing; a caret is contained only strictly inside.
    bool Contains(const TRangeSpecifier& other) const {
        if (start == end)
            return false;
        if (other.start == other.end)
            return start < other.start && other.end < end;
        return other.start >= start && other.end <= end;
    }
    // The smaller start and the larger end; the lean stays.
    void Extend(const TRangeSpecifier& other) {
        if (other.start < start)
            start = other.start;
        if (other.end > end)
            end = other.end;
    }
    // The range from the anchor to the point, as shift-extension makes it.
    void SetSpan(const TRangeSpecifier& anchor, const TInsertionSpecifier& point) {
        if (&anchor == this)
            return;
        if (anchor.start < point.offset) {
            start = anchor.start;
            end = point.offset;
            lean = anchor.lean;
        } else {
            start = point.offset;
            end = anchor.end;
            lean = point.lean;
        }
    }

    int32_t start;
    int32_t lean;
    int32_t end;
};

// Drawing modes: the selection shown in full, in its inactive form, or not at all.
enum : int32_t { kSelectionShown = 0, kSelectionInactive = 1, kSelectionHidden = 2 };

class TSelectionSpecifier : public TRangeSpecifier {
public:
    TSelectionSpecifier(int32_t inStart = 0, int32_t inEnd = 0, int32_t inMode = kSelectionShown)
        : TRangeSpecifier(inStart, inEnd), drawingMode(inMode) {}
    TSelectionSpecifier(const TRangeSpecifier& range, int32_t inMode)
        : TRangeSpecifier(range), drawingMode(inMode) {}

    // Start, end and mode; the lean is not compared.
    bool operator==(const TSelectionSpecifier& other) const {
        return start == other.start && end == other.end && drawingMode == other.drawingMode;
    }
    bool operator!=(const TSelectionSpecifier& other) const { return !(*this == other); }

    // What managers draw when nothing is selected: (0, 0) not drawn.
    static const TSelectionSpecifier kNoSelection;

    int32_t drawingMode;
};
