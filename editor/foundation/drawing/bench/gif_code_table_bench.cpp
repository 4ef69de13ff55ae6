// Decoding the LZW data of large GIFs with the code table, beside giflib's DGifSlurp on the
// same bytes: both start from the file in memory and end with every image's palette indices.

#include <benchmark/benchmark.h>

#include <string>

#include "editor/foundation/drawing/bench/gif_samples.h"
#include "editor/foundation/drawing/tests/gif_data.h"

namespace {

// Each sample has a name and the convert arguments that make it; both benchmarks pick one by their
// range argument, 0 to 2.
constexpr TGifSample kSamples[] = {
    {"photo_4000_256", "-size 4000x4000 -seed 1 plasma:fractal -colors 256"},
    {"photo_4000_16", "-size 4000x4000 -seed 2 plasma:fractal -colors 16"},
    {"photo_2000_256_interlaced", "-size 2000x2000 -seed 3 plasma:fractal -colors 256 -interlace GIF"},
};

// Times decoding with the code table alone. Each pass splits the file into its images, and each
// image gets a fresh table and an output buffer of width times height indices.
void CodeTable(benchmark::State& state)
{
    const std::string& bytes = GifSampleBytes(kSamples[state.range(0)]);
    state.SetLabel(kSamples[state.range(0)].name);
    size_t pixels = 0;
    for (auto _ : state) {
        // The count is reset on each pass, so it counts one decode of the file.
        pixels = 0;
        for (const TGifImageData& image : GifImages(bytes)) {
            TGifCodeTable table;
            TPixelBuffer out(size_t(image.width) * size_t(image.height));
            DecodeGifData(table, image.rootCodeSize, image.blocks, &out);
            pixels += out.Count();
            // DoNotOptimize keeps the decoded indices from being dropped as unused.
            benchmark::DoNotOptimize(out.Data());
        }
    }
    // Items are pixels and bytes are the file's size, both per iteration, so the two decoders'
    // rates can be compared directly.
    state.SetItemsProcessed(int64_t(state.iterations() * pixels));
    state.SetBytesProcessed(int64_t(state.iterations() * bytes.size()));
}

void Giflib(benchmark::State& state)
{
    const std::string& bytes = GifSampleBytes(kSamples[state.range(0)]);
    state.SetLabel(kSamples[state.range(0)].name);
    size_t pixels = 0;
    for (auto _ : state) {
        // Reading starts again at byte 0 on every pass.
        TGifMemoryReader reader{&bytes, 0};
        int error = 0;
        GifFileType* gif = DGifOpen(&reader, ReadGifFromMemory, &error);
        // A failed open or slurp ends the benchmark with an error instead of timing nothing.
        if (gif == nullptr || DGifSlurp(gif) != GIF_OK) {
            state.SkipWithError("giflib could not read the sample");
            break;
        }
        pixels = 0;
        for (int i = 0; i < gif->ImageCount; i++) {
            pixels += size_t(gif->SavedImages[i].ImageDesc.Width) * gif->SavedImages[i].ImageDesc.Height;
            benchmark::DoNotOptimize(gif->SavedImages[i].RasterBits);
        }
        DGifCloseFile(gif, &error);
    }
    state.SetItemsProcessed(int64_t(state.iterations() * pixels));
    state.SetBytesProcessed(int64_t(state.iterations() * bytes.size()));
}

BENCHMARK(CodeTable)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(Giflib)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
