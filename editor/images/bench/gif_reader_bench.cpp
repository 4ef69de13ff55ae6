// A full GIF decode by the reader, from the file's bytes in memory to the committed image
// storage, beside giflib's DGifSlurp on the same bytes.

#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <string.h>

#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>

#include "editor/images/tests/image_bytes.h"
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
    {"animation_300_12_frames", "-size 300x300 -seed 4 plasma:fractal -colors 64 -duplicate 11 -distort SRT '%[fx:t*30]' +map"},
};

// The bytes of each sample, made once per run.
const std::string& SampleBytes(int i)
{
    static ScratchFolder folder;
    static std::map<int, std::string> made;
    auto found = made.find(i);
    if (found != made.end())
        return found->second;
    const std::string path = folder.Path(std::string(kSamples[i].name) + ".gif");
    int status = 0;
    Capture(std::string("convert ") + kSamples[i].make + " " + Quote(path), &status);
    std::ifstream in(path, std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    if (status != 0 || bytes.empty())
        throw std::runtime_error("convert could not make " + path);
    return made[i] = std::move(bytes);
}

void Reader(benchmark::State& state)
{
    const std::string& bytes = SampleBytes(int(state.range(0)));
    state.SetLabel(kSamples[state.range(0)].name);
    for (auto _ : state) {
        std::unique_ptr<TImageHandle> handle = ReadGif(bytes);
        if (!handle || !handle->GetPixmap()) {
            state.SkipWithError("the reader could not read the sample");
            break;
        }
        benchmark::DoNotOptimize(handle->GetPixmap()->GetBitmap());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * bytes.size()));
}

struct MemoryReader {
    const std::string* bytes;
    size_t at;
};

int ReadFromMemory(GifFileType* gif, GifByteType* to, int size)
{
    MemoryReader* reader = static_cast<MemoryReader*>(gif->UserData);
    const size_t n = std::min(size_t(size), reader->bytes->size() - reader->at);
    memcpy(to, reader->bytes->data() + reader->at, n);
    reader->at += n;
    return int(n);
}

void Giflib(benchmark::State& state)
{
    const std::string& bytes = SampleBytes(int(state.range(0)));
    state.SetLabel(kSamples[state.range(0)].name);
    for (auto _ : state) {
        MemoryReader reader{&bytes, 0};
        int error = 0;
        GifFileType* gif = DGifOpen(&reader, ReadFromMemory, &error);
        if (gif == nullptr || DGifSlurp(gif) != GIF_OK) {
            state.SkipWithError("giflib could not read the sample");
            break;
        }
        benchmark::DoNotOptimize(gif->SavedImages[0].RasterBits);
        DGifCloseFile(gif, &error);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * bytes.size()));
}

BENCHMARK(Reader)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(Giflib)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
