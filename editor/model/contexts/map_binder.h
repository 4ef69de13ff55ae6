#pragma once
// TMapBinder: what the file context keeps of the image maps while a page is read: the maps read
// so far and the images waiting for a map of their USEMAP name. The map contexts fill it.

class TAttributeBundle;
class TGraphicElement;
class THTMLWriter;

class TMapBinder {
public:
    virtual ~TMapBinder() = default;
    // A new parse starts.
    virtual void Clear() = 0;
    // An image was made with its attributes (USEMAP among them).
    virtual void ImageMade(TGraphicElement* image, const TAttributeBundle* attributes) = 0;
    // The page is read: images take their maps.
    virtual void Finish() = 0;
    // Writes the maps that no image took.
    virtual void WriteUnusedMaps(THTMLWriter& writer) = 0;
};
