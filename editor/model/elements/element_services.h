#pragma once
// Records of the find, spelling and status machinery that the element base passes through
// without reading, and the command status it fills. Text editing and the view define them.

#include <cstdint>

class TMatch;
class TSpellMatch;
class TSearchPattern;
class TSearchOptions;
class TSearchPosition;
class TSearchState;

// A new status is (-1, 0): no mark, not enabled. The view checks a command whose mark is 18.
struct TCommandStatus {
    int32_t mark = -1;
    int32_t enabled = 0;
};

// Makes the bitmaps of icon elements from their resource ids; the shell installs it.
class TTransparentBitmap;
class TIconBitmapSource {
public:
    virtual ~TIconBitmapSource() = default;
    // A new bitmap the caller deletes; throws kThrownUnsupportedOrOutOfRange when it cannot
    // be made.
    virtual TTransparentBitmap* MakeIconBitmap(int32_t iconId) = 0;

    static TIconBitmapSource* Get() { return Slot(); }
    static void Install(TIconBitmapSource* source) {
        Slot() = source;
        ++Generation();
    }
    // Counts the installations, so that bitmaps kept from an earlier source are not shown.
    static unsigned& Generation() {
        static unsigned generation = 0;
        return generation;
    }

private:
    static TIconBitmapSource*& Slot() {
        static TIconBitmapSource* installed = nullptr;
        return installed;
    }
};
