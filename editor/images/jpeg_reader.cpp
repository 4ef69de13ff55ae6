#include "editor/images/jpeg_reader.h"

#include <string.h>

#include <algorithm>
#include <memory>

#include "editor/foundation/drawing/dib.h"
#include "editor/foundation/objects/thrown_codes.h"
#include "editor/foundation/text/stream.h"
#include "editor/images/image_storage.h"
#include "editor/images/jpeg/jpeg_codec_context.h"
#include "editor/images/jpeg/jpeg_color.h"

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

inline void PutPixel(uint8_t* at, uint32_t pixel) { memcpy(at, &pixel, 4); }

// The pixels of a delivered row.
void PutRow(uint8_t* row, const uint8_t* samples, int32_t components, int32_t width) {
    if (components == 3) {
        for (int32_t x = 0; x < width; x++, samples += 3)
            PutPixel(row + 4 * x, uint32_t(samples[0]) << 16 | uint32_t(samples[1]) << 8 | samples[2]);
        return;
    }
    for (int32_t x = 0; x < width; x++, samples += components)
        PutPixel(row + 4 * x, PixelOf(samples, components));
}

// A sequential file whose components come in scans of their own is assembled in the pixels:
// each frame component's samples go to a byte of its own until the image ends.
constexpr int kLaneShift[4] = {16, 8, 0, 24};

int FrameIndexOf(const JpegCodecContext* context, int scanIndex) {
    return int(context->scan[scanIndex].component - context->components);
}

// Puts the current scan's samples of the row into their components' bytes; the first picture
// clears the others.
void PutLanes(uint8_t* row, const JpegCodecContext* context, bool first) {
    const int32_t n = context->outputComponents;
    int shifts[4];
    uint32_t kept = first ? 0 : ~0u;
    for (int i = 0; i < n; i++) {
        shifts[i] = kLaneShift[FrameIndexOf(context, i)];
        kept &= ~(0xFFu << shifts[i]);
    }
    const uint8_t* samples = context->rowBuffer;
    for (int32_t x = 0; x < context->width; x++, samples += n) {
        uint32_t pixel = 0;
        if (kept)
            memcpy(&pixel, row + 4 * x, 4);
        pixel &= kept;
        for (int i = 0; i < n; i++)
            pixel |= uint32_t(samples[i]) << shifts[i];
        PutPixel(row + 4 * x, pixel);
    }
}

// Turns the assembled samples into pixels as the codec converts an interleaved frame; a
// component no scan delivered stands at 128, the level of a block without coefficients.
void ConvertLanes(uint8_t* bits, int32_t rowBytes, const JpegCodecContext* context, unsigned delivered) {
    const int32_t n = context->componentCount;
    const bool ycc = (n == 3 && context->colorTransform == 1) || (n == 4 && context->colorTransform == 2);
    const JpegColorTables& tables = JpegYccTables();
    for (int32_t y = 0; y < context->height; y++) {
        uint8_t* row = bits + int64_t(y) * rowBytes;
        for (int32_t x = 0; x < context->width; x++) {
            uint32_t pixel;
            memcpy(&pixel, row + 4 * x, 4);
            uint8_t samples[4] = {};
            for (int c = 0; c < n; c++)
                samples[c] = delivered & (1u << c) ? uint8_t(pixel >> kLaneShift[c]) : 128;
            if (ycc)
                JpegYccToRgb(tables, samples[0], samples[1], samples[2], n == 4 ? 255 : 0, samples);
            PutPixel(row + 4 * x, PixelOf(samples, n));
        }
    }
}

// The back pixmap's pixels, locked while the reader writes them; a new bitmap is made
// uncleared, as the decoding writes every pixel.
class TLockedPixels {
public:
    TLockedPixels(TPixmap* inPixmap, int32_t width, int32_t height) : pixmap(inPixmap) {
        if (pixmap == nullptr)
            return;
        if (pixmap->GetBitmap() == nullptr) {
            auto dib = std::make_unique<CDIB>();
            if (dib->Create(width, -height, 32, false))
                pixmap->SetBitmap(dib.release());
        }
        if (pixmap->GetWidth() == width && pixmap->GetHeight() == height && pixmap->GetDepth() == 32)
            bits = pixmap->LockBits();
        if (bits == nullptr)
            return;
        rowBytes = pixmap->GetRowBytes();
    }
    ~TLockedPixels() {
        if (bits)
            pixmap->UnlockBits();
    }
    TLockedPixels(const TLockedPixels&) = delete;
    TLockedPixels& operator=(const TLockedPixels&) = delete;

    uint8_t* Row(int32_t y) const { return bits + int64_t(y) * rowBytes; }

    TPixmap* pixmap;
    uint8_t* bits = nullptr;
    int32_t rowBytes = 0;
};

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
        // Nothing shows the pictures before a progressive file's last.
        context->lastPictureOnly = 1;
        context->deliverPixels = 1;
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
    const int32_t width = context->width;
    const int32_t height = context->height;
    {
        TLockedPixels pixels(handle->GetBackPixmap(), width, height);
        int32_t writtenRows = 0;  // rows that hold pixels, from the top
        try {
            if (pixels.bits == nullptr)
                throw kThrownJpegReadFailed;
            const bool lanes = !progressive && context->outputComponents < context->componentCount;
            unsigned delivered = 0;
            int64_t rows = 0;
            // The first row is the one ReadHeader decoded.
            do {
                const int32_t y = int32_t(rows % height);
                if (lanes) {
                    if (y == 0) {
                        for (int i = 0; i < context->outputComponents; i++)
                            delivered |= 1u << FrameIndexOf(context, i);
                    }
                    PutLanes(pixels.Row(y), context, rows < height);
                } else if (progressive || rows < height) {
                    // Pixel rows after the first come straight into their place.
                    if (!context->pixelRows)
                        PutRow(pixels.Row(y), context->rowBuffer, context->outputComponents, width);
                    else if (context->rowTarget == nullptr)
                        memcpy(pixels.Row(y), context->rowBuffer, size_t(width) * 4);
                    writtenRows = std::max(writtenRows, y + 1);
                }
                rows++;
                context->rowTarget = context->pixelRows && (progressive || rows < height)
                                         ? pixels.Row(int32_t(rows % height))
                                         : nullptr;
            } while (JpegReadRow(context) == 0);
            if (progressive || lanes ? rows % height != 0 : rows < height)
                throw kThrownJpegReadFailed;
            if (lanes)
                ConvertLanes(pixels.bits, pixels.rowBytes, context, delivered);
        } catch (long) {
            if (pixels.bits)
                memset(pixels.Row(writtenRows), 0, size_t(height - writtenRows) * size_t(pixels.rowBytes));
            ReleaseJpegContext(&context);
            throw;
        }
    }
    handle->Commit(0);
    handle->SetInterlaced(progressive);
    ReleaseJpegContext(&context);
}
