#pragma once
// TIconElement, a graphic element shown as a fixed bitmap: the mark of comments, unknown
// tags, hidden fields, anchors and the like, which have no rendering of their own. Never
// resizable.

#include "editor/model/elements/graphic_element.h"

class TIconElement : public TGraphicElement {
public:
    // Sizes itself from the bitmap of the id, which the installed icon source makes; throws
    // kThrownUnsupportedOrOutOfRange when it cannot.
    explicit TIconElement(int32_t iconId);
    TIconElement(const TIconElement&) = default;

    virtual int32_t GetIconId() const { return fIconId; }

    void Draw(TDrawingPort* port, const TRegion& clip, const TSelectionSpecifier& selection) override;
    void GetMinimumSize(TPoint& size) override { size = TPoint(fWidth, fHeight); }
    void CalcSize(TPoint& size) override { size = TPoint(fWidth, fHeight); }
    int Matches(THTMLElement* other, int32_t options) override;

private:
    int32_t fIconId;
};
