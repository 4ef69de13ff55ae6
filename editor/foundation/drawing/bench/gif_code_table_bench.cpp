// Decoding the LZW data of large GIFs with the code table, beside giflib's DGifSlurp on the
// same bytes: both start from the file in memory and end with every image's palette indices.

#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <string.h>

#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>

#include "editor/foundation/drawing/tests/gif_data.h"
#include "testing/command_output.h"
#include "testing/scratch_folder.h"

namespace {

struct Sample {
    const char* name;
    const char* make;  // convert arguments before the output file
};

constexpr Sample kSamples[] = {
    {"photo_4000_256", "-size 4000x4000 -seed 1 plasma:fractal -colors 256"},
    {"photo_4000_16", "-size 4000x4000 -seed 2 plasma:fractal -colors 16"},
    {"photo_2000_256_interlaced", "-size 2000x2000 -seed 3 plasma:fractal -colors 256 -interlace GIF"},
};

// The bytes of each sample, made once per run.
const std::string& SampleBytes(int i)
{
    static ScratchFolder folder;
    static std::map<int, std::string> made;
    auto found = made.find(i);
    if (found != made.end())
        return found->second;
    const std::string path = folder.Path() + "/" + kSamples[i].name + ".gif";
    int status = 0;
    Capture(std::string("convert ") + kSamples[i].make + " " + Quote(path), &status);
    std::ifstream in(path, std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    if (status != 0 || bytes.empty())
        throw std::runtime_error("convert could not make " + path);
    return made[i] = std::move(bytes);
}

void CodeTable(benchmark::State& state)
{
    const std::string& bytes = SampleBytes(int(state.range(0)));
    state.SetLabel(kSamples[state.range(0)].name);
    size_t pixels = 0;
    for (auto _ : state) {
        pixels = 0;
        for (const TGifImageData& image : GifImages(bytes)) {
            const std::vector<uint8_t> indices = DecodeGifImage(image);
            pixels += indices.size();
            benchmark::DoNotOptimize(indices.data());
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations() * pixels));
    state.SetBytesProcessed(int64_t(state.iterations() * bytes.size()));
}

struct Reader {
    const std::string* bytes;
    size_t at;
};

int ReadFromMemory(GifFileType* gif, GifByteType* to, int size)
{
    Reader* reader = static_cast<Reader*>(gif->UserData);
    const size_t n = std::min(size_t(size), reader->bytes->size() - reader->at);
    memcpy(to, reader->bytes->data() + reader->at, n);
    reader->at += n;
    return int(n);
}

void Giflib(benchmark::State& state)
{
    const std::string& bytes = SampleBytes(int(state.range(0)));
    state.SetLabel(kSamples[state.range(0)].name);
    size_t pixels = 0;
    for (auto _ : state) {
        Reader reader{&bytes, 0};
        int error = 0;
        GifFileType* gif = DGifOpen(&reader, ReadFromMemory, &error);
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
