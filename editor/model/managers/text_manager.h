#pragma once
// TTextManager, the root of a tree whose managed element is a text: the I-beam in edit mode,
// and a selection that holds an element hidden by browse-mode layout shrinks to a caret.

#include "editor/model/managers/root_manager.h"

class TTextManager : public TRootManager {
public:
    explicit TTextManager(TDragViewPort* port) : TRootManager(port) {}
    TTextManager(const TTextManager&) = default;

    THTMLElement* Clone() const override { return new TTextManager(*this); }
    void Reformat(int showInvisible) override;
    void SetDefaultCursor() override;
};
