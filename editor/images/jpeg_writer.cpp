/*
 * Encodes an image handle's back pixmap as a JPEG through a codec context. Write makes sure the
 * pixmap has a bitmap and turns bottom-up rows top-down, then creates the context and points it at
 * the output stream. It also installs a report callback that throws. Encode sets the fixed quality
 * parameters, converts each pixel to RGB in the context's row buffer and writes one row at a time.
 * The context is released whether encoding succeeds or throws, and the handle is committed only
 * after the stream flushes cleanly.
 */
#include "editor/images/jpeg_writer.h"

#include "editor/foundation/drawing/dib.h"
#include "editor/foundation/drawing/pixel_iterator.h"
#include "editor/foundation/objects/thrown_codes.h"
#include "editor/foundation/text/stream.h"
#include "editor/images/image_storage.h"
#include "editor/images/jpeg/jpeg_codec_context.h"

namespace {

// The codec's report callback; its throw unwinds through Encode to Write's catch, which releases
// the context before rethrowing.
[[noreturn]] void ThrowWriteFailed(int32_t, intptr_t, const char*, const char*) {
    throw kThrownJpegWriteFailed;
}

void Encode(JpegCodecContext* context, TPixmap* pixmap, int progressive) {
    context->width = pixmap->GetWidth();
    context->height = pixmap->GetHeight();
    context->componentCount = 3;
    // Every component samples at 1x1, so no channel is subsampled.
    for (int c = 0; c < 3; c++)
        context->components[c].h = context->components[c].v = 1;
    context->colorTransform = kJpegAutomaticTransform;
    context->qFactor = 0.3f;
    context->largestQuantizer = 85;
    context->tableStretch = 1.0f;
    context->app14Version = 100;
    if (progressive) {
        context->process = 2;
        context->script = 3;
        // Optimisation is asked for before JpegStartEncoding, the only place it is set.
        JpegSetOptimisation(context);
    }
    JpegStartEncoding(context);
    // A 32-bit pixel holds the colour itself, red in bits 16–23; 0x00FF8000 gives 255, 128, 0.
    // Other depths hold a palette index that GetColor resolves.
    const bool direct = pixmap->GetDepth() == 32;
    TPixelIterator pixels(pixmap);
    for (int32_t y = 0; y < context->height; y++) {
        uint8_t* rgb = context->rowBuffer;
        for (int32_t x = 0; x < context->width; x++, rgb += 3) {
            unsigned value = 0;
            pixels.GetNextPixel(value);
            if (direct) {
                rgb[0] = uint8_t(value >> 16);
                rgb[1] = uint8_t(value >> 8);
                rgb[2] = uint8_t(value);
                continue;
            }
            TRGBColor color;
            pixmap->GetColor(int(value), color);
            rgb[0] = uint8_t(color.red);
            rgb[1] = uint8_t(color.green);
            rgb[2] = uint8_t(color.blue);
        }
        JpegWriteRow(context);
    }
    // Pixels left over mean the iterator and the stated size disagreed.
    if (!pixels.IsDone())
        throw kThrownJpegWriteFailed;
}

}  // namespace

void TJpegWriter::Write(TImageHandle* handle, TOutputStream* out, int progressive) {
    TPixmap* pixmap = handle->GetBackPixmap();
    if (pixmap == nullptr || !pixmap->EnsureBitmap())
        throw kThrownJpegWriteFailed;
    CDIB* dib = pixmap->GetBitmap();
    // Rows are handed to the encoder first row first, so bottom-up storage is turned before
    // encoding.
    if (dib && !dib->IsTopDown())
        dib->FlipRows();
    JpegCodecContext* context = JpegNewContext();
    if (context == nullptr)
        throw kThrownJpegWriteFailed;
    context->stream = out;
    context->messageMode = kJpegWriting;
    context->report = ThrowWriteFailed;
    try {
        Encode(context, pixmap, progressive);
    } catch (long) {
        ReleaseJpegContext(&context);
        // The context is freed before the thrown code goes on to the caller.
        throw;
    }
    ReleaseJpegContext(&context);
    // A flush that fails leaves the file short.
    if (out->Flush() < 0 || out->state != kStreamGood)
        throw kThrownJpegWriteFailed;
    // Committed only once the stream has taken every byte.
    handle->Commit(1);
}
