#pragma once
// The colour panel of the inspector: its 16 custom colour wells, shared with the colour dialogs.
// Linked in, it installs its wells as the ones the preferences keep in step.

#include "platform/win32/types.h"


class CColorPanel {
public:
    enum { kCustomColorCount = 16 };

    // Entry i is well 2i + 1 below 8 and well 2i - 16 from 8 on: the panel shows its custom
    // colours in two rows.
    static void GetCustomColors(COLORREF colors[kCustomColorCount]);
    static void SetCustomColors(const COLORREF colors[kCustomColorCount]);

private:
    static int WellOfEntry(int entry) { return entry < 8 ? 2 * entry + 1 : 2 * entry - 16; }

    static COLORREF sCustomWells[kCustomColorCount];
};
