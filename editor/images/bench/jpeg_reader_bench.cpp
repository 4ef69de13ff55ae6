// Decoding large JPEGs whole, on both sides: the reader from the file's bytes in memory to a
// committed 32-bit image (with its vector code, and with the scalar code alone), beside
// libjpeg-turbo (with its SIMD code, as the system's library is built) decoding the same bytes
// into fresh memory of 32-bit pixels. The peer runs with the arithmetic the reader's tests
// compare with (the accurate integer transform, replicated upsampling) and, for scale, with its
// default smooth upsampling, and with its fast transform. Ratios: JpegReader over
// JpegLibjpegTurbo of the same layout. Layout 4 is the progressive file of the most scans the
// reader takes.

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
const char* const kLayoutNames[] = {"420_q85", "444_q90", "grey_q85", "422_q75_restarts", "grey_704_scans"};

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

// A grey progressive file of 704 scans, each bringing one bit of one coefficient position to
// every block of a flat 4000 x 3000 picture: the most scans the reader takes of a file that size.
// jpegtran makes it in parts of at most 100 scans; the first part's DC scans and every part's AC
// scans, each with the Huffman tables before it, make the file.
std::string ManyScans() {
    static ScratchFolder folder;
    const std::string pgm = folder.Path("flat.pgm");
    std::string flat = "P5\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n255\n";
    flat.append(size_t(kWidth) * size_t(kHeight), char(128));
    ScratchFolder::Put(pgm, flat);
    const std::string sequential = folder.Path("flat.jpg");
    ScratchFolder::Put(sequential, Cjpeg(pgm, "-grayscale -quality 90"));
    // Each coefficient position from bit 10 down, a scan a bit.
    auto bits = [](int32_t first) {
        std::string scans = "0: " + std::to_string(first) + "-" + std::to_string(first) + ", 0, 10;";
        for (int al = 9; al >= 0; al--)
            scans += "0: " + std::to_string(first) + "-" + std::to_string(first) + ", " + std::to_string(al + 1) +
                     ", " + std::to_string(al) + ";";
        return scans;
    };
    constexpr int kDcScans = 11;
    std::string head;
    std::string body;
    const std::string script = folder.Path("scans.txt");
    for (int32_t part = 0; part * 8 + 1 < 64; part++) {
        std::string scans = bits(0);
        for (int32_t k = part * 8 + 1; k <= std::min(part * 8 + 8, 63); k++)
            scans += bits(k);
        ScratchFolder::Put(script, scans);
        int status = 0;
        const std::string jpeg = Capture("jpegtran -scans " + Quote(script) + " " + Quote(sequential), &status);
        if (status != 0 || jpeg.empty()) {
            fprintf(stderr, "jpegtran failed\n");
            abort();
        }
        int scan = 0;
        std::string tables;
        for (const TJpegSegment& segment : JpegSegments(jpeg)) {
            const std::string bytes = jpeg.substr(segment.begin, segment.end - segment.begin);
            if (segment.marker == 0xDA) {
                if (part == 0 || ++scan > kDcScans)
                    body += tables + bytes;
                scan += part == 0;
                tables.clear();
            } else if (segment.marker == 0xC4) {
                tables += bytes;
            } else if (part == 0 && scan == 0 && segment.marker != 0xD9) {
                head += bytes;
            }
        }
    }
    return "\xFF\xD8" + head + body + "\xFF\xD9";
}

// The sample of a layout, or (layout 4) the file of many scans.
const std::string& Sample(int layout) {
    static const std::string manyScans = ManyScans();
    return layout == 4 ? manyScans : Jpeg(layout);
}

void Read(benchmark::State& state, bool vectorCode) {
    const std::string& jpeg = Sample(int(state.range(0)));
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

void Peer(benchmark::State& state, J_DCT_METHOD method, bool fancyUpsampling) {
    const std::string& jpeg = Sample(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(LibjpegTurboDecodeImage(jpeg, method, fancyUpsampling));
    state.SetLabel(kLayoutNames[state.range(0)]);
    state.SetBytesProcessed(int64_t(state.iterations() * jpeg.size()));
}

void JpegLibjpegTurbo(benchmark::State& state) { Peer(state, JDCT_ISLOW, false); }
void JpegLibjpegTurboSmooth(benchmark::State& state) { Peer(state, JDCT_ISLOW, true); }
// Its fast transform, the factorisation the reader's is, at 8 fraction bits.
void JpegLibjpegTurboFast(benchmark::State& state) { Peer(state, JDCT_IFAST, false); }

BENCHMARK(JpegReader)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(JpegReaderScalar)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(JpegLibjpegTurbo)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(JpegLibjpegTurboSmooth)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(JpegLibjpegTurboFast)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
