#include "editor/images/jpeg_reader.h"

#include <memory>

#include "editor/foundation/drawing/pixel_iterator.h"
#include "editor/foundation/objects/thrown_codes.h"
#include "editor/foundation/text/stream.h"
#include "editor/images/image_storage.h"
#include "editor/images/jpeg/jpeg_codec_context.h"

namespace {

[[noreturn]] void ThrowReadFailed(int32_t, intptr_t, const char*, const char*) {
    throw kThrownJpegReadFailed;
}

// A decoding context on the stream, as the reader sets it up.
JpegCodecContext* NewDecodingContext(TInputStream* stream) {
    JpegCodecContext* context = JpegNewContext();
    if (context == nullptr)
        throw kThrownJpegReadFailed;
    context->stream = stream;
    context->messageMode = kJpegOpening;
    context->colorTransform = kJpegAutomaticTransform;
    context->report = ThrowReadFailed;
    return context;
}

// The pixel of one delivered sample group: three components are red, green and blue, four the
// inks of an inverted CMYK image, and otherwise the first is grey.
inline uint32_t PixelOf(const uint8_t* samples, int32_t components) {
    if (components == 3)
        return uint32_t(samples[0]) << 16 | uint32_t(samples[1]) << 8 | samples[2];
    if (components == 4) {
        const uint32_t k = samples[3];
        return (samples[0] * k / 255) << 16 | (samples[1] * k / 255) << 8 | samples[2] * k / 255;
    }
    return samples[0] * 0x010101u;
}

}  // namespace

TJpegReader::~TJpegReader() { ReleaseJpegContext(&context); }

int TJpegReader::IsJPEG(TInputStream* stream, int restore) {
    JpegCodecContext* context = nullptr;
    int answer = 0;
    try {
        context = NewDecodingContext(stream);
        answer = JpegReadRow(context) == 0;
    } catch (long) {}
    ReleaseJpegContext(&context);
    if (restore)
        stream->Seek(0, 0);
    return answer;
}

TImageHandle* TJpegReader::ReadHeader(TInputStream* stream) {
    ReleaseJpegContext(&context);
    handle = nullptr;
    try {
        context = NewDecodingContext(stream);
        if (JpegReadRow(context) != 0) {
            ReleaseJpegContext(&context);
            return nullptr;
        }
    } catch (long) {
        ReleaseJpegContext(&context);
        throw;
    }
    progressive = context->progressive;
    handle = new TImageHandle(context->width, context->height, 32);
    return handle;
}

void TJpegReader::ReadImage() {
    if (handle == nullptr)
        return;
    try {
        TPixmap* pixmap = handle->GetBackPixmap();
        if (pixmap == nullptr)
            throw kThrownJpegReadFailed;
        auto pixels = std::make_unique<TPixelIterator>(pixmap);
        const int32_t width = context->width;
        const int32_t height = context->height;
        int64_t rows = 0;
        // The first row is the one ReadHeader decoded.
        do {
            const int32_t components = context->outputComponents;
            const uint8_t* samples = context->rowBuffer;
            for (int32_t x = 0; x < width; x++, samples += components)
                pixels->PutNextPixel(PixelOf(samples, components));
            if (++rows % height == 0 && progressive)
                pixels = std::make_unique<TPixelIterator>(pixmap);
        } while (JpegReadRow(context) == 0);
        if (progressive ? rows % height != 0 : !pixels->IsDone())
            throw kThrownJpegReadFailed;
    } catch (long) {
        ReleaseJpegContext(&context);
        throw;
    }
    handle->Commit(0);
    handle->SetInterlaced(progressive);
    ReleaseJpegContext(&context);
}
