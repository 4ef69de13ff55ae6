#pragma once
// TAppearanceBundle, the look of one page: its five colours, its background image and the base
// font size of its text. The body keeps it in step with the BODY attributes; listeners hear 11030
// whenever it changes, also when its background image changes under it.

#include <cstdint>

#include "editor/foundation/drawing/rgb_color.h"
#include "editor/foundation/objects/broadcaster.h"
#include "editor/foundation/urls/url_handle.h"

class TAbstractImageHandle;

enum : long { kAppearanceChanged = 11030, kImageChanged = 11010 };

class TAppearanceBundle : public MBroadcaster, public MListener {
public:
    // The page colours of the user's preferences and the background image they name, if any.
    TAppearanceBundle();
    // The image is a new handle on the source's image.
    TAppearanceBundle(const TAppearanceBundle& source);
    TAppearanceBundle& operator=(const TAppearanceBundle&) = delete;
    ~TAppearanceBundle() override;

    // The built-in page colours (not the user's) and no background; sends nothing.
    virtual void ResetToDefaults();
    void ListenToMessage(long message, void* param) override;

    // Takes the image (null for none); sends 11030.
    void SetBackground(const TURLHandle& url, TAbstractImageHandle* image);

    TRGBColor fTextColor;
    TRGBColor fBackgroundColor;
    TRGBColor fLinkColor;
    TRGBColor fActiveLinkColor;
    TRGBColor fVisitedLinkColor;
    TAbstractImageHandle* GetBackgroundImage() const { return fBackgroundImage; }
    const TURLHandle& GetBackgroundURL() const { return fBackgroundURL; }
    int32_t fBaseFontIndex = 3;

private:
    void TakeImage(TAbstractImageHandle* image);
    void DropImage();

    TAbstractImageHandle* fBackgroundImage = nullptr;
    TURLHandle fBackgroundURL;
};
