#pragma once
// Image elements made from files and URLs, and an element's image saved as a file of its own.

#include "editor/foundation/urls/url_handle.h"

class TAbstractImageHandle;
class TFileSpec;
class THTMLElement;
class TURL;

// What these need of the image element; the image element installs them at start-up.
// Without them no element is made and no image is found.
struct TImageElementServices {
    // A new image element shown from the URL, taking over the image handle.
    THTMLElement* (*NewImageElement)(TAbstractImageHandle* image, const TURLHandle& url) = nullptr;
    // The element factory of page sources: the file of the source text (relative to base when
    // given) at the size asked, -1 for the natural width or height; null when none is made.
    THTMLElement* (*CreateImageElement)(const char* source, TURL* base, int width, int height,
                                        int flag) = nullptr;
    // The element's image handle, and the URL handle it is shown from.
    TAbstractImageHandle* (*GetImageHandle)(THTMLElement* image) = nullptr;
    TURLHandle* (*GetImageURL)(THTMLElement* image) = nullptr;
};
void SetImageElementServices(const TImageElementServices& services);

// The image element of a dropped or placed file, at its natural size.
THTMLElement* MakeImageElementFromFile(const TFileSpec& file);
// The image element of an image URL, sized; null when the URL is no image. An image that
// cannot be read is shown as a placeholder.
THTMLElement* MakeImageElement(TURL* url);

enum { kImageSaved = 0, kNoImageToSave = 1, kImageNotWritten = 2 };
// Writes the element's image as a GIF file, or a JPEG file for 'ijpg', and shows the element from
// that file. kNoImageToSave writes nothing; kImageNotWritten leaves the file as it was and the
// element shown from its old file.
int SaveImageAs(const TFileSpec& file, THTMLElement* element, int type);
