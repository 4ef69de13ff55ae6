#pragma once
// What the page reader asks of the image subsystem's client-side maps: a map made from MAP's
// attributes and filled with its areas and kept items, copied for each image that uses it, and
// written back. The image subsystem installs the maker; without one, MAP is kept as written.

#include <cstdint>
#include <vector>

class TAttribute;
class TAttributeBundle;
class TContext;
class TGraphicElement;
class THTMLWriter;
class TURLHandle;

// Area shapes, as the SHAPE keywords code them.
enum : int32_t { kRectangleArea = 14, kCircleArea = 15, kPolygonArea = 16 };

class TPageImageMap {
public:
    virtual ~TPageImageMap() = default;
    // The NAME, as 16-bit text.
    virtual const unsigned short* GetName() const = 0;
    // numbers: left, top, right, bottom of a rectangle; x, y, r of a circle; the points of a
    // polygon. Takes target and attributes (either may be null).
    virtual void AddArea(int32_t shape, const std::vector<int32_t>& numbers, const TURLHandle& link,
                         TAttribute* target, TAttributeBundle* attributes) = 0;
    // A comment, a NOEDIT block or kept markup, written with the map in its place; taken.
    virtual void AddContent(TContext* item) = 0;
    // rename 0 keeps the name, 1 gives a new unique one.
    virtual TPageImageMap* Copy(int rename) const = 0;
    // MAP, its attributes, areas and items, and its end tag.
    virtual void Write(THTMLWriter& writer) = 0;
};

class TImageMapMaker {
public:
    virtual ~TImageMapMaker() = default;
    // Takes the bundle; null when no map can be made.
    virtual TPageImageMap* MakeMap(TAttributeBundle* bundle) = 0;
    // The image takes the map.
    virtual void GiveMap(TGraphicElement* image, TPageImageMap* map) = 0;

    static TImageMapMaker* Get() { return Slot(); }
    static void Install(TImageMapMaker* maker) { Slot() = maker; }

private:
    static TImageMapMaker*& Slot() {
        static TImageMapMaker* installed = nullptr;
        return installed;
    }
};
