// Decoding large baseline JPEGs: the reader from the file's bytes in memory to the committed
// image storage, the codec alone delivering its rows, and beside them libjpeg-turbo's
// jpeg_read_scanlines on the same bytes with the arithmetic the reader's tests compare with
// (the accurate integer transform, no fancy upsampling). Run it once as it is and once with
// JSIMD_FORCENONE=1 in the environment: libjpeg-turbo reads that at start-up and then decodes
// without its SIMD code.

#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>

#include <map>
#include <string>
#include <vector>

#include "editor/images/jpeg/jpeg_codec_context.h"
#include "editor/images/tests/jpeg_samples.h"
#include "testing/libjpeg_turbo_peer.h"
#include "testing/photo_picture.h"

namespace {

constexpr int32_t kWidth = 4000;
constexpr int32_t kHeight = 3000;

const char* const kLayoutOptions[] = {"-quality 85 -sample 2x2", "-quality 90 -sample 1x1",
                                      "-quality 85 -grayscale", "-quality 75 -sample 2x1 -restart 1"};
const char* const kLayoutNames[] = {"420_q85", "444_q90", "grey_q85", "422_q75_restarts"};

// The JPEG of each layout, made by cjpeg once per run.
const std::string& Jpeg(int layout) {
    static std::map<int, std::string> made;
    auto found = made.find(layout);
    if (found != made.end())
        return found->second;
    static ScratchFolder folder;
    static const std::string picture = [] {
        const std::string path = folder.Path("picture.ppm");
        ScratchFolder::Put(path, PhotoLikePpm(kWidth, kHeight));
        return path;
    }();
    const std::string jpeg = Cjpeg(picture, kLayoutOptions[layout]);
    if (jpeg.empty()) {
        fprintf(stderr, "cjpeg failed\n");
        abort();
    }
    return made[layout] = jpeg;
}

[[noreturn]] void Fail(int32_t, intptr_t, const char*, const char*) { throw kThrownJpegReadFailed; }

void JpegReader(benchmark::State& state) {
    const std::string& jpeg = Jpeg(int(state.range(0)));
    for (auto _ : state) {
        std::unique_ptr<TImageHandle> handle = ReadJpeg(jpeg);
        if (!handle || !handle->GetPixmap()) {
            state.SkipWithError("the reader could not read the sample");
            break;
        }
        benchmark::DoNotOptimize(handle->GetPixmap()->GetBitmap());
    }
    state.SetLabel(kLayoutNames[state.range(0)]);
    state.SetBytesProcessed(int64_t(state.iterations() * jpeg.size()));
}

void JpegCodec(benchmark::State& state) {
    const std::string& jpeg = Jpeg(int(state.range(0)));
    for (auto _ : state) {
        std::unique_ptr<TInputStream> stream = StreamOver(jpeg);
        JpegCodecContext* context = JpegNewContext();
        context->stream = stream.get();
        context->colorTransform = kJpegAutomaticTransform;
        context->report = Fail;
        int64_t rows = 0;
        while (JpegReadRow(context) == 0)
            rows++;
        ReleaseJpegContext(&context);
        benchmark::DoNotOptimize(rows);
    }
    state.SetLabel(kLayoutNames[state.range(0)]);
    state.SetBytesProcessed(int64_t(state.iterations() * jpeg.size()));
}

void JpegLibjpegTurbo(benchmark::State& state) {
    const std::string& jpeg = Jpeg(int(state.range(0)));
    std::vector<uint8_t> row;
    for (auto _ : state)
        benchmark::DoNotOptimize(LibjpegTurboDecode(jpeg, JDCT_ISLOW, row));
    state.SetLabel(kLayoutNames[state.range(0)]);
    state.SetBytesProcessed(int64_t(state.iterations() * jpeg.size()));
}

BENCHMARK(JpegReader)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(JpegCodec)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(JpegLibjpegTurbo)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
