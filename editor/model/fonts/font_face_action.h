#pragma once
// TFontFaceAction: the undoable change of the font face of a range: FACE merged into the runs'
// bundles, and the family of its first name where the text can show it.

#include "editor/model/elements/style_action.h"

class TFontFaceAction : public TStyleAction {
public:
    // name: a zero-terminated 16-bit face name, copied.
    TFontFaceAction(THTMLElement* target, const unsigned short* name, const TRangeSpecifier& range);
    void Commit(int) override {}
};
