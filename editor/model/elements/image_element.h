#pragma once
// TImageElement: what the page model asks of the picture element of IMG and of a NOEDIT block
// that shows a picture. The image subsystem derives the real element from it.

#include "editor/model/elements/graphic_element.h"

class TURLHandle;

class TImageElement : public TGraphicElement {
public:
    using TGraphicElement::TGraphicElement;

    // The URL of the picture's file.
    virtual const TURLHandle* GetImageURL() const = 0;
    // A form's image input (INPUT TYPE=image).
    virtual int IsInputImage() const { return 0; }
};
