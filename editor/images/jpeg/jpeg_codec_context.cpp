/*
 * Holds the codec's error reporting, zeroed allocation and the single buffer block behind each
 * context. Any failure goes through JpegReportError, which formats a message from the table below,
 * passes it to the user's report procedure and then throws, so callers never see a failed return.
 * JpegAllocateBuffers places the derived tables, the row buffer and each component's buffers in
 * one allocation and records it in `buffers`. JpegReleaseBuffers frees that block and clears every
 * pointer into it, and ReleaseJpegContext also frees the caption and the context itself.
 */
#include "editor/images/jpeg/jpeg_codec_context.h"

#include <stdio.h>
#include <stdlib.h>

#include "editor/foundation/objects/thrown_codes.h"
#include "editor/images/jpeg/jpeg_coefficient_store.h"

const char* const kJpegMessages[kJpegMessageCount] = {
    "Cannot allocate %ld bytes",
    "Unusable value 0x%X in AC HuffTable",
    "Unusable value 0x%X in DC HuffTable",
    "Caption > 32767-byte limit",
    "Invalid sampling",
    "Sum(HSamples * VSamples) > 10 limit",
    "Unusable ColorTransform=%ld",
    "Over-committed Huffman specification",
    "HuffTable exceeds %ld entry limit",
    "Missing EOB Huffcode in scan %ld 8x8 block %ld",
    "Invalid JPEG RST%X marker in scan %ld block %ld",
    "Invalid JPEG marker 0x%2X in scan %ld 8x8 block %ld",
    "Huffcode too big in scan %ld 8x8 block %ld",
    "Source error or end in scan %ld 8x8 block %ld",
    "Missing marker before scan %ld 8x8 block %ld",
    "Precision > 8 bits/color disallowed",
    "Image width is 0",
    "Image height is 0",
    "Number of colors is not [1..4]",
    "QuantTable precision is not 8 bits",
    "QuantTable number is not [0..3]",
    "Quantizer is 0",
    "Input did not begin with a JPEG SOI marker",
    "Invalid JPEG APPE marker",
    "JPEG APPE marker scan directory length > 32",
    "Invalid table number in JPEG DHT marker",
    "Invalid number of colors in JPEG SOS marker",
    "JPEG SOS marker component ID matches no frame ID",
    "Invalid QuantTable number in JPEG SOF marker",
    "More than 1 AC scan color is invalid",
    "Invalid Ss Se Ah or Al field in JPEG SOS marker",
    "Progressive JPEG disallowed",
    "JPEG DQT marker is invalid after first scan",
    "JPEG SOFn DQT or DHT marker missing before SOS marker",
    "Spatial/lossless JPEG disallowed",
    "Arithmetic-coded JPEG disallowed",
    "Differential JPEG disallowed",
    "JPEG extension marker 0x%X disallowed",
    "Unknown or invalid JPEG marker = 0x%X",
    "JPEG 0x%X marker too short",
    "JPEG 0x%X marker too long",
    "Second SOI or SOFn JPEG marker is disallowed",
    "Source is not Progressive or Sequential JPEG",
    "Needed code is not in HuffTable",
    "Image too big for optimized JPEG",
    "Error or end-of-file prevented writing output",
    "Reposition of compressed output stream failed",
    "Optimized parameter conflicts with Baseline JPEG",
    "Part of image raster was not coded",
    "Required dictionary is omitted",
    "More than 2 unique Huffman tables exceeds JPEG Baseline limit",
    "Bad JFIF Units specification",
    "JPEG Comment > 65533 bytes",
    "Caption is illegal without Quorvel APPE marker",
    "QFactor < 0.0",
    "Invalid JPEG encoding method",
};

void JpegReportError(JpegCodecContext* context, int32_t errorClass, int32_t message, long first, long second,
                     long third) {
    // The table's %X conversions take the arguments as longs too.
    char format[96];
    // An index outside the table formats as an empty message instead of reading past it.
    const char* from = message >= 0 && message < kJpegMessageCount ? kJpegMessages[message] : "";
    size_t n = 0;
    // Each 'X' gets an 'l' put before it, so "0x%2X" becomes "0x%2lX" and matches the long
    // arguments. The bound n + 2 leaves room for those two characters and the terminator.
    for (; *from && n + 2 < sizeof format; from++) {
        if (*from == 'X')
            format[n++] = 'l';
        format[n++] = *from;
    }
    format[n] = 0;
    char text[96];
    snprintf(text, sizeof text, format, first, second, third);
    const char* prefix = "JPEG failed because ";
    if (context) {
        // The prefix is chosen by messageMode. Any mode outside 0..2 gets an empty prefix, and a
        // null context keeps the generic one.
        static const char* const kPrefixes[] = {"JPEG write failed because ", "JPEG open failed because ",
                                                "JPEG convert failed because "};
        prefix = context->messageMode >= 0 && context->messageMode < 3 ? kPrefixes[context->messageMode] : "";
    }
    // Without a report procedure the message is dropped, but the throw still ends the operation.
    if (context && context->report)
        context->report(errorClass, context->userData, prefix, text);
    // A procedure that returns must not let the codec go on.
    throw kThrownFailure;
}

void* JpegAllocate(JpegCodecContext* context, int64_t size) {
    // A size of zero or less, or one beyond size_t, counts as a failure just like calloc returning
    // null. Because the report never returns, callers always receive a zeroed, non-null block.
    void* block = size > 0 && uint64_t(size) <= SIZE_MAX ? calloc(1, size_t(size)) : nullptr;
    if (block == nullptr)
        JpegReportError(context, 0, kJpegNoMemory, long(size));
    return block;
}

namespace {

// A part's size within the buffer block, so that every part starts aligned.
int64_t Aligned(int64_t size) { return (size + 15) & ~int64_t(15); }

}  // namespace

void* JpegAllocateBuffers(JpegCodecContext* context, size_t tablesSize, int64_t rowBytes, int64_t extraBytes,
                          uint8_t** extra) {
    // The first pass only sums the sizes. It must add the same parts in the same order and with
    // the same alignment as the second pass, which hands out the pointers.
    int64_t total = Aligned(int64_t(tablesSize)) + Aligned(rowBytes);
    for (int i = 0; i < context->componentCount; i++) {
        JpegComponent& component = context->components[i];
        // One MCU row of samples is rowLength × 8 × v bytes, so rowLength 640 with v 2 gives 10240
        // bytes.
        total += Aligned(int64_t(component.rowLength) * 8 * component.v) + Aligned(extraBytes);
        if (context->progressive) {
            // coefficientBytes must be set before JpegStoreSize, because the store's size scales
            // with it (1 or 2 bytes per entry).
            component.coefficientBytes = JpegCoefficientBytes(context->quant[component.quantTable]);
            total += Aligned(JpegStoreSize(component));
        }
    }
    uint8_t* block = static_cast<uint8_t*>(JpegAllocate(context, total));
    // The whole block is recorded here so that a single free in JpegReleaseBuffers releases every
    // part.
    context->buffers = block;
    void* tables = block;
    block += Aligned(int64_t(tablesSize));
    context->rowBuffer = block;
    block += Aligned(rowBytes);
    for (int i = 0; i < context->componentCount; i++) {
        JpegComponent& component = context->components[i];
        component.samples = block;
        block += Aligned(int64_t(component.rowLength) * 8 * component.v);
        if (extra)
            extra[i] = block;
        block += Aligned(extraBytes);
        if (context->progressive) {
            component.coefficients = block;
            block += Aligned(JpegStoreSize(component));
        }
    }
    // The tables part sits at offset 0 of the block.
    return tables;
}

JpegCodecContext* JpegNewContext() {
    return static_cast<JpegCodecContext*>(calloc(1, sizeof(JpegCodecContext)));
}

void JpegReleaseBuffers(JpegCodecContext* context) {
    free(context->buffers);
    context->buffers = nullptr;
    // decode and encode point into the freed block, so they are cleared along with the other
    // pointers. Since free(nullptr) does nothing, a second call is harmless.
    context->decode = nullptr;
    context->encode = nullptr;
    context->rowBuffer = nullptr;
    for (JpegComponent& component : context->components) {
        component.samples = nullptr;
        component.coefficients = nullptr;
    }
}

void ReleaseJpegContext(JpegCodecContext** context) {
    // A context that is already released or was never made is ignored.
    if (*context == nullptr)
        return;
    JpegReleaseBuffers(*context);
    free((*context)->caption);
    free(*context);
    *context = nullptr;
}
