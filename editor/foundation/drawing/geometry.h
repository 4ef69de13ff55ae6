#pragma once
// Plain value types for positions and extents. Coordinates are whole pixels of the port or
// element that uses them; y grows downwards. No virtual operations: copied by value.

#include <cstdint>

class TPoint {
public:
    TPoint() {}  // left unset on purpose: callers that need zero use kZero
    TPoint(int32_t inX, int32_t inY) : x(inX), y(inY) {}

    void Set(int32_t inX, int32_t inY) { x = inX; y = inY; }
    TPoint operator-() const { return TPoint(-x, -y); }
    bool operator==(const TPoint& other) const { return x == other.x && y == other.y; }
    bool operator!=(const TPoint& other) const { return !(*this == other); }

    static const TPoint kZero;

    int32_t x;
    int32_t y;
};

inline TPoint operator-(const TPoint& a, const TPoint& b) { return TPoint(a.x - b.x, a.y - b.y); }

// right and bottom are exclusive; nothing keeps a rectangle normalised, and an inverted one is
// simply empty.
class TRect {
public:
    TRect() {}
    TRect(int32_t inLeft, int32_t inTop, int32_t inRight, int32_t inBottom)
        : left(inLeft), top(inTop), right(inRight), bottom(inBottom) {}
    TRect(const TPoint& topLeft, const TPoint& bottomRight)
        : left(topLeft.x), top(topLeft.y), right(bottomRight.x), bottom(bottomRight.y) {}

    bool IsEmpty() const { return !(left < right && top < bottom); }
    int32_t GetWidth() const { return right - left; }
    int32_t GetHeight() const { return bottom - top; }

    void MakeEmpty() { left = top = right = bottom = 0; }
    void SetBottomRight(const TPoint& point) { right = point.x; bottom = point.y; }
    void SetSize(const TPoint& size) { right = left + size.x; bottom = top + size.y; }
    TPoint GetCenter() const { return TPoint((left + right) / 2, (top + bottom) / 2); }
    void CenterAt(const TPoint& point) { Offset(point - GetCenter()); }
    void Offset(const TPoint& delta);
    void Inset(const TPoint& delta);
    void UnionPoint(const TPoint& point);
    void Union(const TRect& other);
    void Intersect(const TRect& other);
    bool Intersects(const TRect& other) const;
    void PinPoint(TPoint& point) const;
    void MapPoint(TPoint& point, const TRect& toRect) const;
    void Normalize();

    bool operator==(const TRect& other) const {
        return left == other.left && top == other.top && right == other.right &&
               bottom == other.bottom;
    }
    bool operator!=(const TRect& other) const { return !(*this == other); }

    static const TRect kEmpty;
    static const TRect kMax;  // the unbounded rectangle; its low edges are -2147483647

    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// The vertical extent of one laid-out text line.
class TLineHeight {
public:
    TLineHeight() : ascent(0), height(0) {}
    TLineHeight(int32_t inAscent, int32_t inHeight) : ascent(inAscent), height(inHeight) {}

    // Grows the line to hold a run of another ascent and height: the larger ascent plus the
    // larger descent.
    void Union(int32_t otherAscent, int32_t otherHeight);

    int32_t ascent;
    int32_t height;
};

// A zoom ratio; in every value the program makes, x and y are equal. The steps run from 1/8
// through 1/1 to 8/1, doubling or halving.
class TZoomScale {
public:
    TZoomScale() : numerator(1, 1), denominator(1, 1) {}
    TZoomScale(const TPoint& inNumerator, const TPoint& inDenominator)
        : numerator(inNumerator), denominator(inDenominator) {}

    TPoint GetNumerator() const { return numerator; }
    TPoint GetDenominator() const { return denominator; }
    bool CanZoomIn() const { return *this != kMax; }
    bool CanZoomOut() const { return *this != kMin; }
    int ZoomIn();
    int ZoomOut();
    int32_t GetPercent() const { return numerator.x * 100 / denominator.x; }

    bool operator==(const TZoomScale& other) const {
        return numerator == other.numerator && denominator == other.denominator;
    }
    bool operator!=(const TZoomScale& other) const { return !(*this == other); }

    static const TZoomScale kMin;
    static const TZoomScale kOne;
    static const TZoomScale kMax;

    TPoint numerator;
    TPoint denominator;
};
