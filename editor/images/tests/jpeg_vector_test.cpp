// The decoder's vector code against its scalar code: the inverse transform of any block, the
// pixel rows of any samples, and whole files of every sampling read to the same pixels.

#include <gtest/gtest.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

#include "editor/images/jpeg/jpeg_decoder.h"
#include "editor/images/jpeg/jpeg_idct.h"
#include "editor/images/jpeg/jpeg_pixel_rows.h"
#include "editor/images/jpeg/jpeg_vector.h"
#include "editor/images/tests/jpeg_samples.h"
#include "testing/corpus.h"

namespace {

// Turns the vector code off for the scope.
class TScalarCode {
public:
    // Each instance turns the vector code off while it lives. The destructor asks for it back on
    // rather than restoring the earlier setting, so nesting two instances would turn it on too
    // early.
    TScalarCode() { JpegSetVectorCode(false); }
    ~TScalarCode() { JpegSetVectorCode(true); }
};

// Asking for the vector code gets it only where the processor runs it: on x86-64 that takes AVX2,
// and on other targets it is always on. A scope of TScalarCode turns it off and, once the scope
// ends, the earlier answer returns.
TEST(JpegVectorCode, RunsWhereTheProcessorHasIt) {
    // The benchmarks' ratios are of the vector code; on x86-64 it needs AVX2.
#if defined(__x86_64__)
    const bool on = __builtin_cpu_supports("avx2");
#else
    const bool on = true;
#endif
    JpegSetVectorCode(true);
    EXPECT_EQ(JpegVectorCodeOn(), on);
    {
        TScalarCode scalar;
        EXPECT_FALSE(JpegVectorCodeOn());
    }
    EXPECT_EQ(JpegVectorCodeOn(), on);
}

TEST(JpegVectorCode, TransformsEveryBlockAsTheScalarCode) {
    std::mt19937 random(31);
    // The decoder holds its inputs within 2^23 either way.
    constexpr int32_t kLimit = 1 << 23;
    const int32_t kMagnitudes[] = {1 << 9, 1 << 14, 1 << 18, kLimit};
    // In 20000 trials, only the top-left rows x columns corner of each block (1 to 8 each) holds
    // coefficients. Their bound cycles through the four magnitudes with trial % 4. Every fifth
    // trial sets each of them to +2^23 or -2^23. Other trials give two of three coefficients a
    // random value in [-magnitude, magnitude] and leave the rest 0.
    for (int trial = 0; trial < 20000; trial++) {
        const int rows = 1 + int(random() % 8);
        const int columns = 1 + int(random() % 8);
        const int32_t magnitude = kMagnitudes[trial % 4];
        int32_t block[64] = {};
        for (int r = 0; r < rows; r++) {
            for (int c = 0; c < columns; c++) {
                if (trial % 5 == 0)
                    block[8 * r + c] = random() % 2 ? kLimit : -kLimit;
                else if (random() % 3)
                    block[8 * r + c] = int32_t(random() % uint32_t(2 * magnitude + 1)) - magnitude;
            }
        }
        // Each call gets its own copy of the block, so whatever one call leaves in it can't reach
        // the other.
        int32_t scalarBlock[64];
        int32_t vectorBlock[64];
        memcpy(scalarBlock, block, sizeof block);
        memcpy(vectorBlock, block, sizeof block);
        // The 8 output rows are 11 bytes apart, and all bytes start as 0xA5. Comparing the whole
        // buffer therefore also checks that both leave the 3 bytes after each row's 8 pixels
        // alike.
        uint8_t scalar[8 * 11];
        uint8_t vector[8 * 11];
        memset(scalar, 0xA5, sizeof scalar);
        memset(vector, 0xA5, sizeof vector);
        JpegInverseTransform(scalarBlock, rows, columns, scalar, 11, false);
        // Without the vector code both calls take the scalar path, and the comparison can't fail.
        JpegInverseTransform(vectorBlock, rows, columns, vector, 11, JpegVectorCodeOn());
        ASSERT_EQ(memcmp(scalar, vector, sizeof scalar), 0) << "trial " << trial;
    }
}

TEST(JpegVectorCode, MakesEveryPixelRowAsTheScalarCode) {
    std::mt19937 random(32);
    struct TLayout {
        int32_t components;
        bool ycc;
        int32_t shifts[3];
    };
    // Each layout gives a component count, whether the samples are YCbCr, and the per-component
    // shifts passed in from.shifts.
    const TLayout kLayouts[] = {
        {1, false, {0, 0, 0}}, {3, true, {0, 0, 0}},  {3, true, {0, 1, 1}},  {3, false, {0, 0, 0}},
        {3, false, {0, 1, 1}}, {3, true, {1, 0, 0}},  {3, true, {0, 2, 2}},  {3, true, {0, 1, 0}},
        {1, false, {1, 0, 0}},
    };
    for (const TLayout& layout : kLayouts) {
        // The widths fall below, at and just past multiples of 8, plus the odd 203.
        for (int32_t width : {1, 7, 8, 9, 16, 31, 64, 203}) {
            std::vector<uint8_t> samples[3];
            TJpegComponentRows from;
            for (int i = 0; i < 3; i++) {
                // Each row holds 16 samples beyond the width.
                samples[i].resize(size_t(width) + 16);
                for (uint8_t& sample : samples[i])
                    sample = uint8_t(random());
                // The extremes, where the conversion clamps.
                samples[i][0] = 0;
                samples[i][1] = 255;
                from.rows[i] = samples[i].data();
                from.shifts[i] = layout.shifts[i];
            }
            // The output takes 4 bytes per pixel.
            std::vector<uint8_t> scalar(size_t(width) * 4);
            std::vector<uint8_t> vector(size_t(width) * 4);
            JpegPixelRow(from, layout.components, layout.ycc, width, scalar.data(), false);
            JpegPixelRow(from, layout.components, layout.ycc, width, vector.data(), JpegVectorCodeOn());
            EXPECT_EQ(scalar, vector) << layout.components << " " << layout.ycc << " " << layout.shifts[1] << " "
                                      << width;
        }
    }
}

TEST(JpegVectorCode, FilesReadToThePixelsOfTheScalarCode) {
    SKIP_WITHOUT_CORPUS();
    ScratchFolder folder;
    const std::string ppm = MakePicture(folder, "-size 203x131 -seed 11 plasma:fractal", "picture");
    ASSERT_FALSE(ppm.empty());
    std::vector<std::pair<std::string, std::string>> files;
    // The files cover 4:2:0, 4:4:4, 4:2:2 both ways, 4:1:1, grey, RGB, progressive, restarts and a
    // mixed sampling. Two corpus baseline files join them.
    for (const char* options :
         {"-quality 85 -sample 2x2", "-quality 90 -sample 1x1", "-quality 85 -grayscale", "-quality 75 -sample 2x1",
          "-quality 75 -sample 1x2", "-quality 75 -sample 4x1", "-quality 100 -sample 2x2", "-quality 10",
          "-quality 90 -rgb", "-quality 85 -progressive", "-quality 85 -sample 2x2 -restart 1",
          "-quality 75 -sample 2x2,1x1,2x2"})
        files.emplace_back(options, Cjpeg(ppm, options));
    for (const char* name : {"testorig.jpg", "testimgint.jpg"})
        files.emplace_back(name, ScratchFolder::Contents(CorpusPath(std::string("jpeg-testimages/") + name)));
    for (const auto& [what, jpeg] : files) {
        ASSERT_FALSE(jpeg.empty()) << what;
        std::unique_ptr<TImageHandle> vector = ReadJpeg(jpeg);
        std::unique_ptr<TImageHandle> scalar;
        {
            // The scope ends before the comparison, so the vector code is back on when the next
            // file is read.
            TScalarCode off;
            scalar = ReadJpeg(jpeg);
        }
        ASSERT_TRUE(vector && scalar) << what;
        EXPECT_TRUE(VisibleRGBA(*vector) == VisibleRGBA(*scalar)) << what;
    }
}

}  // namespace
