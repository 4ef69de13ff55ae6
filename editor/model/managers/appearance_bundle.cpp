/*
 * Keeps one page's colours, background image and base font index, and passes on changes to its
 * listeners. The bundle owns its background image handle. TakeImage stores a handle and subscribes
 * to it. DropImage unsubscribes from the handle, deletes it and nulls the pointer, so each
 * replacement has to drop the old handle before taking the new one. When the image reports
 * kImageChanged, ListenToMessage sends it on as kAppearanceChanged with the bundle as parameter.
 */
#include "editor/model/managers/appearance_bundle.h"

#include "editor/foundation/services/preferences.h"
#include "editor/foundation/urls/file_kind.h"
#include "editor/foundation/urls/url.h"
#include "editor/images/image_handle.h"

namespace {

// Page colour indices of the preferences record.
enum { kTextColor = 0, kLinkColor = 1, kActiveLinkColor = 2, kVisitedLinkColor = 3, kBackgroundColor = 7 };

// An image the preference names that cannot be read leaves the page without one.
TAbstractImageHandle* LoadPreferredImage(TURL* url) {
    if (!url)
        return nullptr;
    try {
        // A long thrown while loading is caught here, so a broken preference only leaves the page
        // without a background.
        return url->LoadImage(kUnknownKind);
    } catch (long) {
        return nullptr;
    }
}

}  // namespace

TAppearanceBundle::TAppearanceBundle() {
    TPreferences::GetColor(fTextColor, kTextColor);
    TPreferences::GetColor(fBackgroundColor, kBackgroundColor);
    TPreferences::GetColor(fLinkColor, kLinkColor);
    TPreferences::GetColor(fActiveLinkColor, kActiveLinkColor);
    TPreferences::GetColor(fVisitedLinkColor, kVisitedLinkColor);
    TURL* url = TPreferences::GetBackgroundImage();
    // The URL is kept even when no image could be loaded from it, so it is still written back.
    TakeImage(LoadPreferredImage(url));
    fBackgroundURL.SetURL(url);
}

TAppearanceBundle::TAppearanceBundle(const TAppearanceBundle& source)
    : MBroadcaster(source), MListener(source), fTextColor(source.fTextColor),
      fBackgroundColor(source.fBackgroundColor), fLinkColor(source.fLinkColor),
      fActiveLinkColor(source.fActiveLinkColor), fVisitedLinkColor(source.fVisitedLinkColor),
      fBaseFontIndex(source.fBaseFontIndex), fBackgroundURL(source.fBackgroundURL) {
    // Each bundle gets its own clone, so each destructor deletes only its own handle, and the copy
    // listens to the clone rather than the source's image.
    TakeImage(source.fBackgroundImage ? source.fBackgroundImage->Clone() : nullptr);
}

TAppearanceBundle::~TAppearanceBundle() { DropImage(); }

void TAppearanceBundle::ResetToDefaults() {
    // A default-constructed preferences record supplies the built-in colours. The base font index
    // is left as it is.
    const TPreferences defaults;
    fTextColor = defaults.pageColors[kTextColor];
    fBackgroundColor = defaults.pageColors[kBackgroundColor];
    fLinkColor = defaults.pageColors[kLinkColor];
    fActiveLinkColor = defaults.pageColors[kActiveLinkColor];
    fVisitedLinkColor = defaults.pageColors[kVisitedLinkColor];
    DropImage();
    fBackgroundURL = TURLHandle::kEmpty;
}

void TAppearanceBundle::ListenToMessage(long message, void*) {
    if (message == kImageChanged)
        BroadcastMessage(kAppearanceChanged, this);
}

void TAppearanceBundle::SetBackground(const TURLHandle& url, TAbstractImageHandle* image) {
    fBackgroundURL = url;
    // Dropping first unsubscribes and deletes the old handle before the pointer is overwritten;
    // otherwise the old handle would be lost while still calling back into this bundle.
    DropImage();
    TakeImage(image);
    BroadcastMessage(kAppearanceChanged, this);
}

void TAppearanceBundle::TakeImage(TAbstractImageHandle* image) {
    fBackgroundImage = image;
    if (image)
        image->AddListener(this);
}

void TAppearanceBundle::DropImage() {
    if (fBackgroundImage) {
        fBackgroundImage->RemoveListener(this);
        delete fBackgroundImage;
        fBackgroundImage = nullptr;
    }
}
