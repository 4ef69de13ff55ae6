// The JPEG reader against libjpeg-turbo's djpeg: baseline and progressive files made by cjpeg
// and those of the corpus decode to djpeg's accurate integer decoding with replicated
// upsampling; files of processes the codec does not take are refused.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "editor/images/tests/jpeg_samples.h"
#include "testing/corpus.h"

namespace {

// The decoder's transform is the scaled factorisation of Arai, Agui and Nakajima with 2^-12
// pixel precision, djpeg's the accurate integer one of Loeffler, Ligtenberg and Moschytz: the
// two round apart where the exact value lies near a half, so a decoded sample differs by at
// most 1. That holds for grey files and for RGB files (cjpeg -rgb, whose APP14 transform 0
// leaves the samples unconverted).
constexpr int kLargestSampleDifference = 1;
// YCbCr files: the conversion to RGB adds the luma difference to 1.402 times the Cr difference
// (red), 1.772 times the Cb one (blue) or 0.344 and 0.714 times both (green), so samples 1 apart
// become colours up to 3 apart.
constexpr int kLargestConvertedDifference = 3;

struct TMade {
    const char* picture;
    const char* options;
};

void ExpectReadAsDjpeg(const ScratchFolder& folder, const std::string& jpeg, const std::string& what,
                       int progressive, int bound) {
    ASSERT_FALSE(jpeg.empty()) << what;
    const TPnm want = Djpeg(folder, jpeg);
    ASSERT_GT(want.width, 0) << what;
    std::unique_ptr<TImageHandle> handle = ReadJpeg(jpeg);
    ASSERT_TRUE(handle) << what;
    EXPECT_EQ(handle->GetDepth(), 32) << what;
    EXPECT_EQ(handle->IsInterlaced(), progressive) << what;
    const int difference = LargestDifference(*handle, want);
    EXPECT_GE(difference, 0) << what << ": size " << handle->GetWidth() << "x" << handle->GetHeight();
    EXPECT_LE(difference, bound) << what;
}

TEST(JpegReader, FilesMadeByCjpegDecodeAsDjpegDecodesThem) {
    ScratchFolder folder;
    const TMade kMade[] = {
        {"-size 227x149 -seed 1 plasma:fractal", "-quality 10"},
        {"-size 227x149 -seed 1 plasma:fractal", "-quality 50 -sample 2x2"},
        {"-size 227x149 -seed 1 plasma:fractal", "-quality 75 -sample 2x1"},
        {"-size 227x149 -seed 1 plasma:fractal", "-quality 90 -sample 1x1"},
        {"-size 227x149 -seed 1 plasma:fractal", "-quality 100 -sample 1x1"},
        {"-size 227x149 -seed 1 plasma:fractal", "-quality 100 -sample 2x2"},
        {"-size 227x149 -seed 2 plasma:fractal", "-quality 30 -grayscale"},
        {"-size 227x149 -seed 2 plasma:fractal", "-quality 100 -grayscale"},
        {"-size 17x9 -seed 3 plasma:fractal", "-quality 80 -sample 2x2"},
        {"-size 1x1 xc:orange", "-quality 80"},
        {"-size 64x64 xc:gray50", "-quality 80"},
        {"-size 301x77 -seed 4 plasma:fractal", "-quality 85 -restart 4B"},
        {"-size 301x77 -seed 4 plasma:fractal", "-quality 85 -sample 2x2 -restart 1"},
        {"-size 301x77 -seed 4 plasma:fractal", "-quality 60 -grayscale -restart 3B"},
        {"-size 150x100 -seed 5 plasma:fractal", "-quality 75 -sample 1x2"},
        {"-size 150x100 -seed 5 plasma:fractal", "-quality 75 -sample 4x1"},
        {"-size 150x100 -seed 5 plasma:fractal", "-quality 75 -sample 2x2,1x1,2x2 -restart 2B"},
        {"-size 227x149 -seed 6 plasma:fractal", "-quality 10 -rgb"},
        {"-size 227x149 -seed 6 plasma:fractal", "-quality 90 -rgb"},
        {"-size 227x149 -seed 6 plasma:fractal", "-quality 100 -rgb -sample 2x2,1x1,1x1"},
    };
    for (const TMade& made : kMade) {
        const std::string ppm = MakePicture(folder, made.picture, "picture");
        ASSERT_FALSE(ppm.empty()) << made.picture;
        for (int progressive = 0; progressive < 2; progressive++) {
            const std::string options = std::string(made.options) + (progressive ? " -progressive" : "");
            const bool converted =
                options.find("-grayscale") == std::string::npos && options.find("-rgb") == std::string::npos;
            ExpectReadAsDjpeg(folder, Cjpeg(ppm, options), std::string(made.picture) + " " + options,
                              progressive,
                              converted ? kLargestConvertedDifference : kLargestSampleDifference);
        }
    }
}

TEST(JpegReader, SequentialFilesWithComponentsInSeparateScansDecodeAsDjpegDecodesThem) {
    // cjpeg's scan scripts of full-band scans make sequential frames that are not interleaved.
    ScratchFolder folder;
    const std::string ppm = MakePicture(folder, "-size 203x131 -seed 7 plasma:fractal", "picture");
    ASSERT_FALSE(ppm.empty());
    struct TScans {
        const char* script;
        const char* options;
        int bound;
    };
    const TScans kScans[] = {
        {"0;1;2;", "-quality 75 -sample 2x2", kLargestConvertedDifference},
        {"0;1;2;", "-quality 90 -sample 1x1 -restart 2B", kLargestConvertedDifference},
        {"0;1 2;", "-quality 80 -sample 2x1", kLargestConvertedDifference},
        {"2;0;1;", "-quality 85 -sample 1x2", kLargestConvertedDifference},
        {"0 1;2;", "-quality 60 -sample 2x2,1x1,2x2", kLargestConvertedDifference},
        {"0;1;2;", "-quality 90 -rgb", kLargestSampleDifference},
    };
    const std::string script = folder.Path("scans.txt");
    for (const TScans& scans : kScans) {
        ScratchFolder::Put(script, scans.script);
        const std::string options = std::string(scans.options) + " -scans " + Quote(script);
        ExpectReadAsDjpeg(folder, Cjpeg(ppm, options), std::string(scans.script) + " " + scans.options, 0,
                          scans.bound);
    }
    // Ended after its luma scan, a file reads as djpeg reads it: grey, the chroma at its middle.
    ScratchFolder::Put(script, "0;1;2;");
    std::string jpeg = Cjpeg(ppm, "-quality 75 -scans " + Quote(script));
    const size_t second = jpeg.find("\xFF\xDA", jpeg.find("\xFF\xDA") + 2);
    ASSERT_NE(second, std::string::npos);
    jpeg = jpeg.substr(0, second) + "\xFF\xD9";
    ExpectReadAsDjpeg(folder, jpeg, "luma scan only", 0, kLargestSampleDifference);
}

TEST(JpegReader, FourComponentFilesReadAsTheirInksOnWhite) {
    // ImageMagick writes CMYK as YCCK with inverted inks (APP14 transform 2) and renders it
    // with the inks multiplied out, as the reader does.
    ScratchFolder folder;
    const std::string cmyk = folder.Path("cmyk.jpg");
    const std::string rgb = folder.Path("rgb.ppm");
    int status = 0;
    Capture("convert -size 40x30 -seed 3 plasma:fractal -colorspace CMYK -quality 95 " + Quote(cmyk) +
                " && convert " + Quote(cmyk) + " -colorspace sRGB -depth 8 ppm:" + Quote(rgb),
            &status);
    ASSERT_EQ(status, 0);
    // jpegtran puts the same coefficients into a scan per component.
    const std::string script = folder.Path("scans.txt");
    ScratchFolder::Put(script, "0;1;2;3;");
    const std::string separate = Capture("jpegtran -scans " + Quote(script) + " " + Quote(cmyk), &status);
    ASSERT_EQ(status, 0);
    for (const std::string& jpeg : {ScratchFolder::Contents(cmyk), separate}) {
        std::unique_ptr<TImageHandle> handle = ReadJpeg(jpeg);
        ASSERT_TRUE(handle);
        EXPECT_LE(LargestDifference(*handle, ParsePnm(ScratchFolder::Contents(rgb))), 4);
    }
}

TEST(JpegReader, CorpusFilesDecodeAsDjpegDecodesThem) {
    SKIP_WITHOUT_CORPUS();
    ScratchFolder folder;
    // Both are baseline YCbCr files.
    for (const char* name : {"testorig.jpg", "testimgint.jpg"}) {
        const std::string jpeg = ScratchFolder::Contents(CorpusPath(std::string("jpeg-testimages/") + name));
        ExpectReadAsDjpeg(folder, jpeg, name, 0, kLargestConvertedDifference);
    }
}

// The file with scan `scan` repeated `times` more times after itself.
std::string WithScanRepeated(const std::string& jpeg, size_t scan, int times) {
    const std::pair<size_t, size_t> at = ScansOf(jpeg).at(scan);
    std::string repeated = jpeg.substr(0, at.second);
    for (int i = 0; i < times; i++)
        repeated += jpeg.substr(at.first, at.second - at.first);
    return repeated + jpeg.substr(at.second);
}

long ReadFailure(const std::string& jpeg) {
    try {
        ReadJpeg(jpeg);
    } catch (long thrown) {
        return thrown;
    }
    return 0;
}

TEST(JpegReader, FilesWithMoreScansThanTheirComponentsAndBandsCanUseAreRefused) {
    // Each repeated scan brings its coefficients bits they hold already: a small file of many
    // such scans would keep the reader walking the whole picture once per scan.
    ScratchFolder folder;
    const std::string ppm = MakePicture(folder, "-size 96x64 -seed 9 plasma:fractal", "picture");
    ASSERT_FALSE(ppm.empty());
    const std::string script = folder.Path("scans.txt");
    ScratchFolder::Put(script, "0;1;2;");
    const std::string progressive = Cjpeg(ppm, "-quality 80 -progressive");
    const std::string grey = Cjpeg(ppm, "-quality 80 -progressive -grayscale");
    const std::string separate = Cjpeg(ppm, "-quality 80 -scans " + Quote(script));
    ASSERT_FALSE(progressive.empty() || grey.empty() || separate.empty());
    // cjpeg's colour script: DC first, AC first bands of each component, then refinements.
    ASSERT_EQ(ScansOf(progressive).size(), 10u);
    ASSERT_EQ(ScansOf(separate).size(), 3u);
    struct TRepeat {
        const char* what;
        const std::string& jpeg;
        size_t scan;
        int times;
    };
    const TRepeat kRepeats[] = {
        {"DC first scan twice", progressive, 0, 1},
        {"AC first band of luma 2000 times", progressive, 1, 2000},
        {"AC first band of chroma twice", progressive, 2, 1},
        {"AC refinement twice", progressive, 8, 1},
        {"DC refinement twice", progressive, 6, 1},
        {"last grey scan 2000 times", grey, ScansOf(grey).size() - 1, 2000},
        {"sequential chroma scan twice", separate, 1, 1},
    };
    for (const TRepeat& repeat : kRepeats) {
        // The file as made reads.
        ASSERT_TRUE(ReadJpeg(repeat.jpeg)) << repeat.what;
        const std::string hostile = WithScanRepeated(repeat.jpeg, repeat.scan, repeat.times);
        EXPECT_EQ(ScansOf(hostile).size(), ScansOf(repeat.jpeg).size() + size_t(repeat.times)) << repeat.what;
        EXPECT_EQ(ReadFailure(hostile), kThrownJpegReadFailed) << repeat.what;
    }
}

// A progressive file holds the coefficients of its sequential transcoding: both read to the
// same pixels, and as djpeg reads them.
TEST(JpegReader, ProgressiveFilesReadAsTheirSequentialTranscodingsAndAsDjpeg) {
    SKIP_WITHOUT_CORPUS();
    ScratchFolder folder;
    const std::string ppm = MakePicture(folder, "-size 203x131 -seed 10 plasma:fractal", "picture");
    ASSERT_FALSE(ppm.empty());
    const std::string script = folder.Path("scans.txt");
    // Successive approximation on every band, down to single coefficients.
    ScratchFolder::Put(script,
                       "0,1,2: 0-0, 0, 2; 0: 1-1, 0, 3; 0: 2-5, 0, 2; 0: 6-63, 0, 1; 1: 1-63, 0, 1;"
                       "2: 1-63, 0, 1; 0,1,2: 0-0, 2, 1; 0,1,2: 0-0, 1, 0; 0: 1-1, 3, 2; 0: 1-1, 2, 1;"
                       "0: 1-1, 1, 0; 0: 2-5, 2, 1; 0: 2-5, 1, 0; 0: 6-63, 1, 0; 1: 1-63, 1, 0;"
                       "2: 1-63, 1, 0;");
    struct TFile {
        std::string what;
        std::string jpeg;
        int bound;  // of the colours against djpeg's; 1 for grey files, which take no script
    };
    std::vector<TFile> files;
    for (const char* name : {"testorig.jpg", "testimgint.jpg"})
        files.push_back({name, ScratchFolder::Contents(CorpusPath(std::string("jpeg-testimages/") + name)),
                         kLargestConvertedDifference});
    files.push_back({"plasma 4:2:0", Cjpeg(ppm, "-quality 85 -sample 2x2 -optimize"), kLargestConvertedDifference});
    files.push_back({"plasma grey", Cjpeg(ppm, "-quality 85 -grayscale -optimize"), kLargestSampleDifference});
    files.push_back({"plasma 4:4:4 restarts", Cjpeg(ppm, "-quality 95 -sample 1x1 -restart 1"), kLargestConvertedDifference});
    const std::string sequential = folder.Path("sequential.jpg");
    for (const TFile& file : files) {
        ASSERT_FALSE(file.jpeg.empty()) << file.what;
        ScratchFolder::Put(sequential, file.jpeg);
        for (const std::string& options : {std::string("-progressive"), "-scans " + Quote(script)}) {
            if (file.bound == kLargestSampleDifference && options != "-progressive")
                continue;
            int status = 0;
            const std::string progressive =
                Capture("jpegtran " + options + " " + Quote(sequential) + " 2>&1", &status);
            ASSERT_EQ(status, 0) << file.what << " " << options << ": " << progressive;
            ASSERT_GT(ScansOf(progressive).size(), 3u) << file.what;
            std::unique_ptr<TImageHandle> fromSequential = ReadJpeg(file.jpeg);
            std::unique_ptr<TImageHandle> fromProgressive = ReadJpeg(progressive);
            ASSERT_TRUE(fromSequential && fromProgressive) << file.what;
            EXPECT_TRUE(fromProgressive->IsInterlaced()) << file.what;
            EXPECT_TRUE(VisibleRGBA(*fromSequential) == VisibleRGBA(*fromProgressive))
                << file.what << " " << options;
            const int difference = LargestDifference(*fromProgressive, Djpeg(folder, progressive));
            EXPECT_GE(difference, 0) << file.what;
            EXPECT_LE(difference, file.bound) << file.what << " " << options;
        }
    }
}

TEST(JpegReader, ArithmeticLosslessAndTwelveBitFilesAreRefused) {
    SKIP_WITHOUT_CORPUS();
    for (const char* name : {"testimgari.jpg", "monkey12.jpg"}) {
        const std::string jpeg = ScratchFolder::Contents(CorpusPath(std::string("jpeg-testimages/") + name));
        std::unique_ptr<TInputStream> stream = StreamOver(jpeg);
        EXPECT_FALSE(TJpegReader::IsJPEG(stream.get(), 1)) << name;
        EXPECT_EQ(stream->GetPosition(), 0) << name;
        long code = 0;
        try {
            ReadJpeg(jpeg);
        } catch (long thrown) {
            code = thrown;
        }
        EXPECT_EQ(code, kThrownJpegReadFailed) << name;
    }
}

}  // namespace
