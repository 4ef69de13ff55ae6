// Decoding large JPEGs whole, on both sides: the reader from the file's bytes in memory to a
// committed 32-bit image (with its vector code, and with the scalar code alone), beside
// libjpeg-turbo (with its SIMD code, as the system's library is built) decoding the same bytes
// into fresh memory of 32-bit pixels. The peer runs with the arithmetic the reader's tests
// compare with (the accurate integer transform, replicated upsampling) and, for scale, with its
// default smooth upsampling. Ratios: JpegReader over JpegLibjpegTurbo of the same layout.

#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>

#include <map>
#include <string>

#include "editor/images/jpeg/jpeg_vector.h"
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

void Read(benchmark::State& state, bool vectorCode) {
    const std::string& jpeg = Jpeg(int(state.range(0)));
    JpegSetVectorCode(vectorCode);
    for (auto _ : state) {
        std::unique_ptr<TImageHandle> handle = ReadJpeg(jpeg);
        if (!handle || !handle->GetPixmap()) {
            state.SkipWithError("the reader could not read the sample");
            break;
        }
        benchmark::DoNotOptimize(handle->GetPixmap()->GetBitmap());
    }
    JpegSetVectorCode(true);
    state.SetLabel(kLayoutNames[state.range(0)]);
    state.SetBytesProcessed(int64_t(state.iterations() * jpeg.size()));
}

void JpegReader(benchmark::State& state) { Read(state, true); }
void JpegReaderScalar(benchmark::State& state) { Read(state, false); }

void Peer(benchmark::State& state, bool fancyUpsampling) {
    const std::string& jpeg = Jpeg(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(LibjpegTurboDecodeImage(jpeg, JDCT_ISLOW, fancyUpsampling));
    state.SetLabel(kLayoutNames[state.range(0)]);
    state.SetBytesProcessed(int64_t(state.iterations() * jpeg.size()));
}

void JpegLibjpegTurbo(benchmark::State& state) { Peer(state, false); }
void JpegLibjpegTurboSmooth(benchmark::State& state) { Peer(state, true); }

BENCHMARK(JpegReader)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(JpegReaderScalar)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(JpegLibjpegTurbo)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(JpegLibjpegTurboSmooth)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
