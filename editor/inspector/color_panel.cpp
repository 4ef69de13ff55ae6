/*
 * Keeps the colour panel's 16 custom colours in one static array that is read and written in
 * entry-to-well order. A file-scope object installs itself as the TCustomColorWells when the
 * program starts and removes itself at exit, passing both calls on to CColorPanel.
 */
#include "editor/inspector/color_panel.h"

#include "editor/foundation/services/custom_color_wells.h"

COLORREF CColorPanel::sCustomWells[kCustomColorCount] = {
    0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
    0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
};

void CColorPanel::GetCustomColors(COLORREF colors[kCustomColorCount])
{
    // Entries 0 to 7 fill the odd wells 1 to 15 and entries 8 to 15 fill the even wells 0 to 14,
    // so each well is used exactly once. For example, entry 3 reads well 7 and entry 9 reads well
    // 2.
    for (int i = 0; i < kCustomColorCount; ++i)
        colors[i] = sCustomWells[WellOfEntry(i)];
}

void CColorPanel::SetCustomColors(const COLORREF colors[kCustomColorCount])
{
    for (int i = 0; i < kCustomColorCount; ++i)
        sCustomWells[WellOfEntry(i)] = colors[i];
}

namespace {

// The panel's wells as the preferences ask for them.
class TColorPanelWells final : public TCustomColorWells {
public:
    TColorPanelWells() { Install(this); }
    ~TColorPanelWells() override { Install(nullptr); }

    void GetCustomColors(COLORREF colors[kCustomColorCount]) override {
        CColorPanel::GetCustomColors(colors);
    }
    void SetCustomColors(const COLORREF colors[kCustomColorCount]) override {
        CColorPanel::SetCustomColors(colors);
    }
};

// The arrays passed through the shared interface are only interchangeable if both counts agree.
static_assert(int(CColorPanel::kCustomColorCount) == int(TCustomColorWells::kCustomColorCount));

TColorPanelWells gColorPanelWells;

}  // namespace
