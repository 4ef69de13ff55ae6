#pragma once
// For the layout and editing tests: real paragraphs laid into a styled text in the base font of
// the script, and an owner that records what a view invalidates.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/editing/layout/edit_text_view.h"
#include "editor/foundation/text/script_services.h"
#include "editor/model/fonts/font_manager.h"
#include "editor/model/fonts/script_system.h"
#include "editor/model/text/char_style.h"
#include "editor/model/text/styled_text.h"
#include "platform/mfc/window.h"
#include "editor/editing/layout/tests/reference_paragraphs.h"

// A styled text of the bytes in the current script's base font.
inline TStyledText* BaseFontText(const std::string& bytes) {
    EnsureGuiApplication();
    int16_t family = 0;
    TFont* font = GetBaseFont(&family);
    TCharStyle* style = TCharStyle::Find(family, font, nullptr);
    return new TStyledText(bytes.data(), long(bytes.size()), style);
}

// Remembers every rectangle a view invalidates.
class TInvalidationLog : public MTextViewOwner {
public:
    void InvalidateTextRect(const TRect& rect) override { rects.push_back(rect); }
    // Whether any recorded rectangle meets the band top .. bottom.
    bool Touches(int32_t top, int32_t bottom) const {
        for (const TRect& r : rects)
            if (r.top < bottom && top < r.bottom)
                return true;
        return false;
    }
    std::vector<TRect> rects;
};
