// A full GIF decode by the reader, from the file's bytes in memory to the committed image
// storage, beside giflib's DGifSlurp on the same bytes.

#include <benchmark/benchmark.h>

#include <string>

#include "editor/foundation/drawing/bench/gif_samples.h"
#include "editor/images/tests/image_bytes.h"

namespace {

// Both benchmarks index this table by their argument, so the DenseRange(0, 3) below must match its
// four entries; GifSampleBytes turns each entry into the GIF's bytes.
constexpr TGifSample kSamples[] = {
    {"photo_4000_256", "-size 4000x4000 -seed 1 plasma:fractal -colors 256"},
    {"photo_4000_16", "-size 4000x4000 -seed 2 plasma:fractal -colors 16"},
    {"photo_2000_256_interlaced", "-size 2000x2000 -seed 3 plasma:fractal -colors 256 -interlace GIF"},
    {"animation_300_12_frames", "-size 300x300 -seed 4 plasma:fractal -colors 64 -duplicate 11 -distort SRT '%[fx:t*30]' +map"},
};

// Times the reader from in-memory bytes to a committed handle; a missing handle or pixmap ends the
// run with an error instead of timing a failure.
void Reader(benchmark::State& state)
{
    const std::string& bytes = GifSampleBytes(kSamples[state.range(0)]);
    state.SetLabel(kSamples[state.range(0)].name);
    for (auto _ : state) {
        std::unique_ptr<TImageHandle> handle = ReadGif(bytes);
        if (!handle || !handle->GetPixmap()) {
            state.SkipWithError("the reader could not read the sample");
            break;
        }
        // Using the bitmap keeps the whole decode from being dropped as unused work.
        benchmark::DoNotOptimize(handle->GetPixmap()->GetBitmap());
    }
    // Throughput counts the file's bytes once per iteration: 10 iterations over a 1 MB sample
    // report 10 MB.
    state.SetBytesProcessed(int64_t(state.iterations() * bytes.size()));
}

void Giflib(benchmark::State& state)
{
    const std::string& bytes = GifSampleBytes(kSamples[state.range(0)]);
    state.SetLabel(kSamples[state.range(0)].name);
    for (auto _ : state) {
        TGifMemoryReader reader{&bytes, 0};
        int error = 0;
        GifFileType* gif = DGifOpen(&reader, ReadGifFromMemory, &error);
        // DGifSlurp decodes every frame's raster, as the reader does.
        if (gif == nullptr || DGifSlurp(gif) != GIF_OK) {
            state.SkipWithError("giflib could not read the sample");
            break;
        }
        benchmark::DoNotOptimize(gif->SavedImages[0].RasterBits);
        // Closing inside the loop frees each decode's memory, so both sides pay for releasing
        // their result.
        DGifCloseFile(gif, &error);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * bytes.size()));
}

BENCHMARK(Reader)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(Giflib)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
