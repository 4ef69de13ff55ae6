// A full BMP read by the bitmap reader, from the file's bytes in memory to the committed image
// storage, beside a copy of the same bytes into fresh memory (malloc and memcpy), the least any
// read of them costs, and beside the copy alone into memory already in use.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>

#include "editor/foundation/drawing/dib.h"
#include "editor/foundation/text/stream.h"
#include "editor/images/dib_reader.h"
#include "editor/images/image_storage.h"

namespace {

struct TBmpSample {
    const char* name;
    int32_t width;
    int32_t height;  // negative: rows stored top-down
    int bits;
};

constexpr TBmpSample kSamples[] = {
    {"photo_4000x3000_24", 4000, 3000, 24},
    {"photo_4000x3000_32", 4000, 3000, 32},
    {"palette_4000x3000_8", 4000, 3000, 8},
    {"top_down_4000x3000_24", 4000, -3000, 24},
    {"palette_4000x3000_4", 4000, 3000, 4},
};

void Put(std::string& s, size_t at, uint32_t value, int count)
{
    for (int i = 0; i < count; i++)
        s[at + size_t(i)] = char(value >> (8 * i));
}

// An uncompressed BMP of the sample's form, its pixels a noisy gradient.
const std::string& SampleBytes(int index)
{
    static std::string made[std::size(kSamples)];
    std::string& bytes = made[index];
    if (!bytes.empty())
        return bytes;
    const TBmpSample& s = kSamples[index];
    const uint32_t colours = s.bits <= 8 ? 1u << s.bits : 0;
    const size_t line = (size_t(s.width) * size_t(s.bits) + 31) / 32 * 4;
    const size_t rows = size_t(s.height < 0 ? -s.height : s.height);
    const size_t offset = 54 + 4 * size_t(colours);
    bytes.assign(offset + line * rows, '\0');
    bytes[0] = 'B', bytes[1] = 'M';
    Put(bytes, 2, uint32_t(bytes.size()), 4);
    Put(bytes, 10, uint32_t(offset), 4);
    Put(bytes, 14, 40, 4);
    Put(bytes, 18, uint32_t(s.width), 4);
    Put(bytes, 22, uint32_t(s.height), 4);
    Put(bytes, 26, 1, 2);
    Put(bytes, 28, uint32_t(s.bits), 2);
    Put(bytes, 34, uint32_t(line * rows), 4);
    Put(bytes, 46, colours, 4);
    for (uint32_t i = 0; i < colours; i++)
        Put(bytes, 54 + 4 * i, i * 0x010101u * (256 / colours) ^ i << 16, 4);
    uint32_t noise = 12345;
    for (size_t y = 0; y < rows; y++) {
        for (size_t x = 0; x < line; x++) {
            noise = noise * 1103515245u + 12345u;
            bytes[offset + y * line + x] = char((x + y) / 32 + (noise >> 28));
        }
    }
    return bytes;
}

void BmpReader(benchmark::State& state)
{
    const std::string& bytes = SampleBytes(int(state.range(0)));
    state.SetLabel(kSamples[state.range(0)].name);
    for (auto _ : state) {
        // A stream over the bytes where they lie, as a read from memory has them.
        TInputStream in(new TStreamBuffer(int(bytes.size()), const_cast<char*>(bytes.data()), int(bytes.size()), 1));
        TDIBReader reader(1, 0);
        std::unique_ptr<TImageHandle> handle(reader.ReadHeader(&in));
        if (!handle) {
            state.SkipWithError("the reader refused the sample");
            break;
        }
        reader.ReadImage();
        benchmark::DoNotOptimize(handle->GetPixmap()->GetBitmap()->GetBits());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * bytes.size()));
}

void BmpCopyIntoFreshMemory(benchmark::State& state)
{
    const std::string& bytes = SampleBytes(int(state.range(0)));
    state.SetLabel(kSamples[state.range(0)].name);
    for (auto _ : state) {
        void* copy = malloc(bytes.size());
        memcpy(copy, bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy);
        benchmark::ClobberMemory();
        free(copy);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * bytes.size()));
}

// The same copy into memory that an earlier copy already brought in: the copy alone, without
// the page faults of fresh memory, which on some machines cost more than the copy.
void BmpCopyIntoWarmMemory(benchmark::State& state)
{
    const std::string& bytes = SampleBytes(int(state.range(0)));
    state.SetLabel(kSamples[state.range(0)].name);
    std::unique_ptr<char[]> copy(new char[bytes.size()]);
    memset(copy.get(), 0, bytes.size());
    for (auto _ : state) {
        memcpy(copy.get(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations() * bytes.size()));
}

// Making the bitmap the reader fills, alone: the floor of a read into fresh image storage.
void BmpPixelsMade(benchmark::State& state)
{
    const TBmpSample& sample = kSamples[state.range(0)];
    state.SetLabel(sample.name);
    for (auto _ : state) {
        CDIB dib;
        if (!dib.Create(sample.width, -std::abs(sample.height), sample.bits, false)) {
            state.SkipWithError("the bitmap could not be made");
            break;
        }
        // One byte a page, as a read's first writing touches each page.
        for (size_t at = 0; at < dib.GetImageSize(); at += 4096)
            dib.GetBits()[at] = 1;
        benchmark::DoNotOptimize(dib.GetBits());
    }
}

// Each sample's read and copy run one after the other, so that their ratio is of one moment.
void Pairs(benchmark::internal::Benchmark* b)
{
    b->DenseRange(0, int(std::size(kSamples)) - 1)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BmpReader)->Apply(Pairs);
BENCHMARK(BmpCopyIntoFreshMemory)->Apply(Pairs);
BENCHMARK(BmpCopyIntoWarmMemory)->Apply(Pairs);
BENCHMARK(BmpPixelsMade)->Apply(Pairs);

}  // namespace
