#pragma once
// TSimpleElement, an element without children: one selectable unit with a preferred width
// and height, and TEditableElement, the base of the elements whose content is edited as text.

#include "editor/model/elements/html_element.h"

class TSimpleElement : public THTMLElement {
public:
    TSimpleElement() = default;
    TSimpleElement(const TSimpleElement&) = default;

    virtual void GetSize(TPoint& size) { GetBoundsSize(size); }

    // Throw kThrownUnsupportedOrOutOfRange: a simple element is copied whole or not at all.
    THTMLElement* CopyRange(const TRangeSpecifier& range) override;
    int32_t DeleteRange(TRangeSpecifier& range) override;
    void PointToRange(const TPoint& point, TRangeSpecifier& range) override;
    void RangeToRect(const TRangeSpecifier& range, TRect& rect) override;
    TRegion* RangeToRegion(const TRangeSpecifier& range) override;
    void GetMaxSize(TPoint& size) override;
    int32_t GetLength() const override { return 1; }
    void CalcSize(TPoint& size) override;

    int32_t GetPreferredWidth() const { return fWidth; }
    int32_t GetPreferredHeight() const { return fHeight; }

protected:
    int32_t fWidth = 100;
    int32_t fHeight = 100;
};

class TEditableElement : public THTMLElement {
public:
    int CanAccept(TElementKind kind) override { return kind == GetKind(); }
};
