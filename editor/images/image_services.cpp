/*
 * Keeps the image element's hooks in gServices and uses them to make image elements from files and
 * URLs and to save an element's image as a file. SetImageElementServices must come first: until
 * then every hook is null, so no element is made and no image is found to save. MakeImageElement
 * reads through the URL's cached handle or its stream, and falls back to a 200 x 75 placeholder.
 * SaveImageAs writes through a temporary file, then caches the pixels on the saved file's URL and
 * shows the element from it.
 */
#include "editor/images/image_services.h"

#include <memory>

#include "editor/foundation/platform_services/std_filename.h"
#include "editor/foundation/text/stream.h"
#include "editor/foundation/urls/file_spec.h"
#include "editor/foundation/urls/safe_save.h"
#include "editor/images/empty_image_handle.h"
#include "editor/images/gif_writer.h"
#include "editor/images/image_file.h"
#include "editor/images/image_storage.h"
#include "editor/images/jpeg_writer.h"
#include "editor/model/elements/html_element.h"

namespace {

// Held by value: each call reads the hooks as last copied in.
TImageElementServices gServices;

// The size that stands for an image that cannot be read.
constexpr int kPlaceholderWidth = 200, kPlaceholderHeight = 75;

// Returns the handle cached on the URL before opening it; a stream that cannot be made or is not
// good gives null. The file type ReadImageFile reports is discarded.
TAbstractImageHandle* ReadURLImage(TURL* url) {
    if (TAbstractImageHandle* cached = url->GetImageHandle())
        return cached;
    std::unique_ptr<TInputStream> stream(url->CreateInputStream());
    if (!stream || stream->state != kStreamGood)
        return nullptr;
    int type;
    return ReadImageFile(stream.get(), 1, &type);
}

}  // namespace

void SetImageElementServices(const TImageElementServices& services) { gServices = services; }

THTMLElement* MakeImageElementFromFile(const TFileSpec& file) {
    // The name comes back as a new[] array, so each path frees it with delete[].
    char* text = CreateStdFilename(file, 0);
    if (!text || !gServices.CreateImageElement) {
        delete[] text;
        return nullptr;
    }
    THTMLElement* element = gServices.CreateImageElement(text, nullptr, -1, -1, 1);
    delete[] text;
    return element;
}

THTMLElement* MakeImageElement(TURL* url) {
    if (!url || url->GetType() != 'img ' || !gServices.NewImageElement)
        return nullptr;
    TAbstractImageHandle* image;
    // Only long exceptions are caught; a failed read shows the placeholder.
    try {
        image = ReadURLImage(url);
    } catch (long) {
        image = nullptr;
    }
    // The cache handle makes the next ReadURLImage of this URL return these pixels without reading
    // again.
    if (image)
        url->SetImageHandle(image->NewCacheHandle());
    else
        image = new TEmptyImageHandle(kPlaceholderWidth, kPlaceholderHeight);
    THTMLElement* element = gServices.NewImageElement(image, TURLHandle(url));
    if (element)
        element->UpdateSize();
    return element;
}

int SaveImageAs(const TFileSpec& file, THTMLElement* element, int type) {
    TAbstractImageHandle* image = gServices.GetImageHandle ? gServices.GetImageHandle(element) : nullptr;
    // Only a TImageHandle has pixels the writers take; a placeholder or other handle saves
    // nothing.
    TImageHandle* pixels = dynamic_cast<TImageHandle*>(image);
    if (!image || image->IsEmpty() || !pixels)
        return kNoImageToSave;
    int failed;
    try {
        failed = SaveThroughTempFile(file.FullPath(), [&](TOutputStream& out) {
            // Only 'ijpg' gives JPEG; every other type, unknown ones included, gives GIF.
            if (type == 'ijpg')
                TJpegWriter::Write(pixels, &out, 0);
            else
                TGifWriter::Write(pixels, &out, 0);
            // A writer that found nothing to write leaves the stream empty: no image file.
            if (out.state == kStreamGood && out.GetPosition() == 0)
                out.SetState(kStreamError);
        });
    } catch (long) {
        failed = 1;
    }
    if (failed)
        return kImageNotWritten;
    char* text = CreateStdFilename(file, 1);
    // Without a name or the hook the file stays written but the element keeps its old URL.
    if (text && gServices.GetImageURL) {
        TURLHandle saved(text, nullptr);
        if (TURL* url = saved.GetURL())
            url->SetImageHandle(pixels->NewCacheHandle());
        if (TURLHandle* shown = gServices.GetImageURL(element))
            *shown = saved;
    }
    delete[] text;
    return kImageSaved;
}
