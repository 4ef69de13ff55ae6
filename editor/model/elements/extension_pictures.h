#pragma once
// The pictures of the loaded extensions, which a NOEDIT block may show in place of its icon;
// the extension host installs the source. Without one, no extension is known.

#include <cstdint>

class TTransparentBitmap;

class TExtensionPictures {
public:
    virtual ~TExtensionPictures() = default;
    // The index of the extension whose braced class identifier equals the text ignoring case;
    // -1 when none.
    virtual int32_t GetExtensionIndex(const char* classID) = 0;
    // A new bitmap the caller deletes, or null.
    virtual TTransparentBitmap* GetExtensionBitmap(int32_t index) = 0;

    static TExtensionPictures* Get() { return Slot(); }
    static void Install(TExtensionPictures* source) { Slot() = source; }

private:
    static TExtensionPictures*& Slot() {
        static TExtensionPictures* installed = nullptr;
        return installed;
    }
};
