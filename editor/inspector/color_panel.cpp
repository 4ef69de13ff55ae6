#include "editor/inspector/color_panel.h"

COLORREF CColorPanel::sCustomWells[kCustomColorCount] = {
    0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
    0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
};

void CColorPanel::GetCustomColors(COLORREF colors[kCustomColorCount])
{
    for (int i = 0; i < kCustomColorCount; ++i)
        colors[i] = sCustomWells[WellOfEntry(i)];
}

void CColorPanel::SetCustomColors(const COLORREF colors[kCustomColorCount])
{
    for (int i = 0; i < kCustomColorCount; ++i)
        sCustomWells[WellOfEntry(i)] = colors[i];
}
