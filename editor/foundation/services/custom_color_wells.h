#pragma once
// What the preferences ask of the colour panel that shows the custom colours. The inspector's
// colour panel implements it and installs itself; with none installed the preferences keep the
// custom colours alone.

#include "platform/win32/types.h"

class TCustomColorWells {
public:
    enum { kCustomColorCount = 16 };

    virtual ~TCustomColorWells() = default;
    virtual void GetCustomColors(COLORREF colors[kCustomColorCount]) = 0;
    virtual void SetCustomColors(const COLORREF colors[kCustomColorCount]) = 0;

    // The installed wells; null when there is no colour panel. The installer keeps ownership.
    static TCustomColorWells* Installed() { return Slot(); }
    static void Install(TCustomColorWells* wells) { Slot() = wells; }

private:
    static TCustomColorWells*& Slot() {
        static TCustomColorWells* installed = nullptr;
        return installed;
    }
};
