#pragma once
// TFontContext: the text inside FONT, BIG and SMALL. It keeps the style from before the tag and
// brings it back at the end; a FONT met while it is current adds its change to it.

#include <cstdint>

#include "editor/model/contexts/sub_context.h"

class TAttribute;
class TColorEntry;

// Kinds of a font change, added together.
enum : int32_t { kFontSizeChange = 1, kFontColorChange = 2, kFontFaceChange = 4 };

struct TFontChange {
    int32_t kind = 0;
    int32_t step = 0;
    TColorEntry* colour = nullptr;
    // The FACE attribute (not owned).
    const TAttribute* face = nullptr;
};

class TFontContext : public TSubContext {
public:
    TFontContext(TBodyContext* body, const TFontChange& change);

    void Begin() override;
    TObject* Flush() override;
    // Applies the change to the characters that follow.
    void Apply(const TFontChange& change);

private:
    TFontChange fChange;
};
