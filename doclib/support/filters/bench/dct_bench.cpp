// Decoding large baseline JPEGs through the DCTDecode filter, beside libjpeg-turbo's
// jpeg_read_scanlines on the same bytes with the same arithmetic (the fast integer transform,
// no fancy upsampling). Run it once as it is and once with JSIMD_FORCENONE=1 in the
// environment: libjpeg-turbo reads that at start-up and then decodes without its SIMD code.
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <stdio.h>

#include <map>
#include <string>
#include <vector>

#include "doclib/support/filters/dct_filter.h"
#include "doclib/support/io/stream.h"
#include "testing/command_output.h"
#include "testing/scratch_folder.h"

namespace {

constexpr int32_t kWidth = 4000;
constexpr int32_t kHeight = 3000;

// A photo-like picture: smooth shading, edges and fine texture, so that every coefficient
// band and every code length turns up.
std::string Picture() {
  std::string ppm = "P6\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n255\n";
  size_t head = ppm.size();
  ppm.resize(head + static_cast<size_t>(kWidth) * kHeight * 3);
  uint32_t noise = 1;
  for (int32_t y = 0; y < kHeight; y++) {
    for (int32_t x = 0; x < kWidth; x++) {
      noise = noise * 1664525 + 1013904223;
      int32_t grain = static_cast<int32_t>(noise >> 27) - 16;
      int32_t tile = ((x / 97 + y / 61) & 1) ? 40 : 0;
      size_t at = head + (static_cast<size_t>(y) * kWidth + x) * 3;
      ppm[at] = static_cast<char>(std::clamp(x * 200 / kWidth + tile + grain, 0, 255));
      ppm[at + 1] = static_cast<char>(std::clamp(y * 220 / kHeight + grain / 2, 0, 255));
      ppm[at + 2] = static_cast<char>(std::clamp(128 + ((x * x + y * 3) >> 9 & 63) - tile + grain, 0, 255));
    }
  }
  return ppm;
}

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
    ScratchFolder::Put(path, Picture());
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
  for (auto _ : state) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size());
    jpeg_read_header(&cinfo, TRUE);
    cinfo.dct_method = JDCT_IFAST;
    cinfo.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&cinfo);
    JSAMPROW rows[1] = {row.data()};
    int64_t total = 0;
    while (cinfo.output_scanline < cinfo.output_height) total += jpeg_read_scanlines(&cinfo, rows, 1);
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    benchmark::DoNotOptimize(total);
  }
  state.SetLabel(kLayoutNames[state.range(0)]);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(jpeg.size()));
}
BENCHMARK(BM_LibjpegTurboReadScanlines)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
