// The JPEG encoder seen through the codec: the coded data of a flat block, and the refusals of
// parameters it does not take.

#include <gtest/gtest.h>

#include <string>

#include "editor/foundation/text/memory_buffer.h"
#include "editor/images/jpeg/jpeg_codec_context.h"
#include "editor/images/tests/jpeg_samples.h"

namespace {

[[noreturn]] void KeepMessage(int32_t, intptr_t userData, const char* prefix, const char* message) {
    *reinterpret_cast<std::string*>(userData) = std::string(prefix) + message;
    throw kThrownJpegWriteFailed;
}

struct TEncoded {
    std::string bytes;
    std::string message;
};

// A width x height image of one colour, sequential, with the writer's settings but for the
// ones given.
TEncoded Encode(int32_t width, int32_t height, const uint8_t rgb[3], int components = 3, int process = 0) {
    TEncoded encoded;
    TMemoryBuffer* buffer = new TMemoryBuffer(64);
    TOutputStream out(buffer);
    JpegCodecContext* context = JpegNewContext();
    context->stream = &out;
    context->report = KeepMessage;
    context->userData = reinterpret_cast<intptr_t>(&encoded.message);
    context->width = width;
    context->height = height;
    context->componentCount = components;
    for (JpegComponent& component : context->components)
        component.h = component.v = 1;
    context->colorTransform = kJpegAutomaticTransform;
    context->qFactor = 0.3f;
    context->largestQuantizer = 85;
    context->tableStretch = 1.0f;
    context->app14Version = 100;
    context->process = process;
    try {
        JpegStartEncoding(context);
        for (int32_t y = 0; y < height; y++) {
            for (int32_t x = 0; x < width; x++)
                memcpy(context->rowBuffer + x * 3, rgb, 3);
            EXPECT_EQ(JpegWriteRow(context), y + 1 < height ? 0 : -1);
        }
        EXPECT_EQ(JpegWriteRow(context), -1);
    } catch (long code) {
        EXPECT_EQ(code, kThrownJpegWriteFailed);
    }
    ReleaseJpegContext(&context);
    encoded.bytes.assign(buffer->GetData(), size_t(out.GetPosition()));
    return encoded;
}

TEST(JpegEncoder, AFlatGreyBlockCodesAsADcDifferenceAndEobOnly) {
    const uint8_t grey[3] = {128, 128, 128};
    const TEncoded encoded = Encode(8, 8, grey);
    ASSERT_EQ(encoded.message, "");
    ASSERT_GT(encoded.bytes.size(), 4u);
    // Y: DC category 0 (110), EOB (1100); Cb and Cr: DC category 0 (01), EOB (01); the last
    // byte filled with 1 bits.
    EXPECT_EQ(encoded.bytes.substr(encoded.bytes.size() - 4), std::string("\xD8\xAB\xFF\xD9", 4));
}

TEST(JpegEncoder, RefusesParametersItDoesNotTake) {
    const uint8_t red[3] = {255, 0, 0};
    EXPECT_EQ(Encode(8, 8, red, 1).message, "JPEG write failed because Number of colors is not [1..4]");
    EXPECT_EQ(Encode(0, 8, red).message, "JPEG write failed because Image width is 0");
    // Progressive without its script and optimised tables.
    EXPECT_EQ(Encode(8, 8, red, 3, 2).message, "JPEG write failed because Invalid JPEG encoding method");
}

}  // namespace
