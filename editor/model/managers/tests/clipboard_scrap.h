#pragma once
// A clipboard scrap for the tests that holds one element, installed while it lives.

#include <memory>

#include "editor/model/elements/html_element.h"
#include "editor/model/managers/drag_support.h"

class TOneScrap : public TScrap {
public:
    TOneScrap() { TScrap::Install(this); }
    ~TOneScrap() override { TScrap::Install(nullptr); }
    THTMLElement* PeekScrapElement(TDragFormat format) override {
        return format == TDragFormat::kLocalHTML ? element.get() : nullptr;
    }
    std::unique_ptr<THTMLElement> element;
};
