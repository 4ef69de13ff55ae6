// Decoding large baseline JPEGs through the DCTDecode filter, beside libjpeg-turbo's
// jpeg_read_scanlines on the same bytes with the same arithmetic (the fast integer transform,
// no fancy upsampling). Run it once as it is and once with JSIMD_FORCENONE=1 in the
// environment: libjpeg-turbo reads that at start-up and then decodes without its SIMD code.
#include <benchmark/benchmark.h>
#include <stdio.h>

#include <map>
#include <string>
#include <vector>

#include "doclib/support/filters/dct_filter.h"
#include "doclib/support/io/stream.h"
#include "testing/command_output.h"
#include "testing/libjpeg_turbo_peer.h"
#include "testing/photo_picture.h"
#include "testing/scratch_folder.h"

namespace {

constexpr int32_t kWidth = 4000;
constexpr int32_t kHeight = 3000;

// The JPEG of each layout, made by cjpeg once per run.
const std::string& Jpeg(int layout) {
  static std::map<int, std::string> made;
  static const char* const kOptions[] = {"-quality 85 -sample 2x2", "-quality 90 -sample 1x1",
                                         "-quality 85 -grayscale", "-quality 75 -sample 2x1 -restart 1"};
  auto it = made.find(layout);
  if (it != made.end()) return it->second;
  static ScratchFolder folder;
  static const std::string picture = [] {
    std::string path = folder.Path("picture.ppm");
    ScratchFolder::Put(path, PhotoLikePpm(kWidth, kHeight));
    return path;
  }();
  int status = 0;
  std::string jpeg = Capture(std::string("cjpeg ") + kOptions[layout] + " " + Quote(picture), &status);
  if (status != 0 || jpeg.empty()) {
    fprintf(stderr, "cjpeg failed\n");
    abort();
  }
  return made[layout] = jpeg;
}

const char* const kLayoutNames[] = {"420_q85", "444_q90", "grey_q85", "422_q75_restarts"};

void BM_DorrickDCTDecode(benchmark::State& state) {
  const std::string& jpeg = Jpeg(static_cast<int>(state.range(0)));
  std::vector<uint8_t> row(kWidth * 3);
  for (auto _ : state) {
    QKStm* base = QKMemStmRdOpen(jpeg.data(), static_cast<int32_t>(jpeg.size()));
    QKStm* dct = QKDCTDecodeOpen(base, ObxObj{});
    int64_t total = 0;
    for (int32_t n; (n = QKStmRead(row.data(), 1, static_cast<int32_t>(row.size()), dct)) > 0;) total += n;
    QKStmClose(dct);
    benchmark::DoNotOptimize(total);
  }
  state.SetLabel(kLayoutNames[state.range(0)]);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(jpeg.size()));
}
BENCHMARK(BM_DorrickDCTDecode)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_LibjpegTurboReadScanlines(benchmark::State& state) {
  const std::string& jpeg = Jpeg(static_cast<int>(state.range(0)));
  std::vector<uint8_t> row(kWidth * 3);
  for (auto _ : state) benchmark::DoNotOptimize(LibjpegTurboDecode(jpeg, JDCT_IFAST, row));
  state.SetLabel(kLayoutNames[state.range(0)]);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(jpeg.size()));
}
BENCHMARK(BM_LibjpegTurboReadScanlines)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
