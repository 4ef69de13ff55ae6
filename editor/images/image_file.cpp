/*
 * Picks an image reader by the stream's signature and runs it, and connects the URLs' image
 * reading to that dispatch. ReadImageFile tries the GIF, BMP and JPEG signatures in turn, each
 * check putting the stream back, and hands the stream to the first reader that accepts it.
 * GetImageHandleForURL prefers the URL's cached handle and otherwise opens the file and reads it
 * through ReadImageFile.
 */
#include "editor/images/image_file.h"

#include <memory>

#include "editor/foundation/text/stream.h"
#include "editor/foundation/urls/image_reading.h"
#include "editor/foundation/urls/url.h"
#include "editor/foundation/urls/url_handle.h"
#include "editor/images/dib_reader.h"
#include "editor/images/gif_reader.h"
#include "editor/images/image_storage.h"
#include "editor/images/jpeg_reader.h"

namespace {

template <typename Reader>
TImageHandle* ReadWith(Reader& reader, TInputStream* stream) {
    // The handle is owned here until ReadImage returns, so a decode that throws deletes it before
    // the exception reaches ReadImageFile.
    std::unique_ptr<TImageHandle> handle(reader.ReadHeader(stream));
    if (handle)
        reader.ReadImage();
    return handle.release();
}

TAbstractImageHandle* ReadAnyImage(TInputStream* stream, int mapToPalette) {
    int type = 0;
    // The type found is dropped; the URLs' reader returns only the handle.
    return ReadImageFile(stream, mapToPalette, &type);
}

}  // namespace

TImageHandle* ReadImageFile(TInputStream* stream, int mapToPalette, int* type) {
    if (stream == nullptr)
        return nullptr;
    // Any exception from a reader ends the read with null.
    try {
        if (TGifReader::IsGIF(stream, 1)) {
            *type = 'igif';
            TGifReader reader;
            return ReadWith(reader, stream);
        }
        if (TDIBReader::IsDIB(stream, 1)) {
            *type = 'ibmp';
            TDIBReader reader(1, mapToPalette);
            return ReadWith(reader, stream);
        }
        if (TJpegReader::IsJPEG(stream, 1)) {
            *type = 'ijpg';
            TJpegReader reader;
            return ReadWith(reader, stream);
        }
    } catch (...) {
        // A file the reader cannot decode is no image.
    }
    return nullptr;
}

void InstallImageFileReader() {
    for (int format : {'igif', 'ibmp', 'ijpg'})
        SetImageReader(format, ReadAnyImage);
}

TAbstractImageHandle* GetImageHandleForURL(const TURLHandle& handle, int webReady) {
    TURL* url = handle.GetURL();
    if (url == nullptr || !url->IsFile(1))
        return nullptr;
    url->SetTypeFromFile(1);
    const int type = url->GetMediaFormat();
    const bool exists = url->IsStatusOK(1);
    // With webReady, only GIF and JPEG images come from the cache; a BMP is read again so that it
    // is mapped to the program palette.
    if (exists && (!webReady || type == 'igif' || type == 'ijpg')) {
        if (TAbstractImageHandle* cached = url->GetImageHandle())
            return cached;
    }
    if (!exists)
        return nullptr;
    // Stamped as read, so that the cache of this picture counts as current.
    url->UpdateModDate();
    std::unique_ptr<TInputStream> stream(url->CreateInputStream());
    if (stream->GetOpenError() != 0)
        return nullptr;
    int readType = 0;
    // webReady also serves as mapToPalette. The URL's format is set only when a reader succeeded.
    TImageHandle* image = ReadImageFile(stream.get(), webReady, &readType);
    if (image)
        url->SetMediaFormat(readType);
    return image;
}
