// The JPEG decoder's segments, scans and rows seen through the codec: what it refuses with
// which message, and how many pictures and rows of how many components it delivers.

#include <gtest/gtest.h>

#include <string>

#include "editor/images/jpeg/jpeg_codec_context.h"
#include "editor/images/tests/jpeg_samples.h"
#include "testing/corpus.h"

namespace {

// Stores the report as prefix plus message in the string userData points at, then throws, so
// decoding never continues past a report.
[[noreturn]] void KeepMessage(int32_t, intptr_t userData, const char* prefix, const char* message) {
    *reinterpret_cast<std::string*>(userData) = std::string(prefix) + message;
    // Decode catches this code as a long.
    throw kThrownJpegReadFailed;
}

// What Decode saw while rows kept coming; width, height, progressive and lastComponents hold the
// values from the last row.
struct TDecoded {
    std::string message;  // of the report that ended the decoding, empty at a normal end
    int64_t rows = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t firstComponents = 0;  // of the first row
    int32_t lastComponents = 0;
    int progressive = 0;
};

// Reads rows until JpegReadRow returns non-zero or a report throws, so rows counts every row of
// every picture delivered.
TDecoded Decode(const std::string& bytes, int lastPictureOnly = 0) {
    TDecoded decoded;
    std::unique_ptr<TInputStream> stream = StreamOver(bytes);
    JpegCodecContext* context = JpegNewContext();
    context->lastPictureOnly = lastPictureOnly;
    context->stream = stream.get();
    // In this mode each report starts with "JPEG open failed because ", which is the text Prefixed
    // builds.
    context->messageMode = kJpegOpening;
    context->colorTransform = kJpegAutomaticTransform;
    context->report = KeepMessage;
    context->userData = reinterpret_cast<intptr_t>(&decoded.message);
    try {
        while (JpegReadRow(context) == 0) {
            // The post-increment yields 0 only on the first row, so firstComponents is set once.
            if (decoded.rows++ == 0)
                decoded.firstComponents = context->outputComponents;
            decoded.lastComponents = context->outputComponents;
            decoded.width = context->width;
            decoded.height = context->height;
            decoded.progressive = context->progressive;
        }
    } catch (long code) {
        EXPECT_EQ(code, kThrownJpegReadFailed);
    }
    // The release takes the context's address and sets the pointer to null, which the next line
    // checks.
    ReleaseJpegContext(&context);
    EXPECT_EQ(context, nullptr);
    return decoded;
}

// Reads the big-endian 16-bit value at an offset, the form JPEG uses for segment lengths.
int Word(const std::string& bytes, size_t at) { return uint8_t(bytes[at]) << 8 | uint8_t(bytes[at + 1]); }

std::string Prefixed(const std::string& message) { return "JPEG open failed because " + message; }

class JpegDecoder : public ::testing::Test {
protected:
    void SetUp() override {
        // A 40 x 24 picture from ImageMagick's plasma with a fixed seed, so every run codes the
        // same pixels; baseline is cjpeg's coding of it at quality 75.
        picture = MakePicture(folder, "-size 40x24 -seed 7 plasma:fractal", "picture");
        ASSERT_FALSE(picture.empty());
        baseline = Cjpeg(picture, "-quality 75");
        ASSERT_FALSE(baseline.empty());
    }

    // The offset of the first marker with this code.
    size_t MarkerAt(const std::string& jpeg, int code) const {
        // A plain byte search that returns the first pair found; the header markers in cjpeg's
        // files come before any coded data.
        for (size_t i = 0; i + 1 < jpeg.size(); i++) {
            if (uint8_t(jpeg[i]) == 0xFF && uint8_t(jpeg[i + 1]) == code)
                return i;
        }
        // A missing marker fails the test and returns 0, so the edits that follow would land on
        // the SOI bytes.
        ADD_FAILURE() << "no marker " << code;
        return 0;
    }

    ScratchFolder folder;
    std::string picture;
    std::string baseline;
};

TEST_F(JpegDecoder, RefusesWhatItDoesNotTakeWithItsMessages) {
    struct TCase {
        const char* what;
        std::string bytes;
        const char* message;
    };
    std::string lossless = baseline;
    // In the frame header, the byte after 0xFF is the SOF type, +4 is the precision, +5 and +7 are
    // the height and width, +9 is the component count, and +11 and +12 are the first component's
    // sampling and quantisation table.
    lossless[MarkerAt(baseline, 0xC0) + 1] = char(0xC3);
    std::string differential = baseline;
    differential[MarkerAt(baseline, 0xC0) + 1] = char(0xC5);
    std::string twelveBits = baseline;
    twelveBits[MarkerAt(baseline, 0xC0) + 4] = 12;
    std::string hierarchical = baseline;
    // Inserting at offset 2 puts the segment straight after SOI; a length of 2 means it has no
    // body.
    hierarchical.insert(2, std::string("\xFF\xDE\x00\x02", 4));
    std::string extension = baseline;
    extension.insert(2, std::string("\xFF\xF3\x00\x02", 4));
    std::string zeroWidth = baseline;
    zeroWidth[MarkerAt(baseline, 0xC0) + 7] = 0;
    zeroWidth[MarkerAt(baseline, 0xC0) + 8] = 0;
    std::string fiveComponents = baseline;
    fiveComponents[MarkerAt(baseline, 0xC0) + 9] = 5;
    std::string badSampling = baseline;
    // 0x51 gives a horizontal sampling factor of 5 and a vertical one of 1.
    badSampling[MarkerAt(baseline, 0xC0) + 11] = 0x51;
    std::string secondSoi = baseline;
    secondSoi.insert(2, std::string("\xFF\xD8", 2));
    // A frame of 65535 x 65535 that 600 bytes of data cannot code is refused before any
    // buffer is made for it.
    std::string huge = baseline;
    for (size_t at : {MarkerAt(baseline, 0xC0) + 5, MarkerAt(baseline, 0xC0) + 7})
        huge[at] = huge[at + 1] = char(0xFF);
    // Table numbers beyond the four tables of each kind.
    std::string quantTable4 = baseline;
    quantTable4[MarkerAt(baseline, 0xC0) + 12] = 4;
    std::string huffmanTable4 = baseline;
    // In the scan header, +4 is the component count, +5 the first component and +6 its table byte;
    // 0x40 asks for DC table 4.
    huffmanTable4[MarkerAt(baseline, 0xDA) + 6] = 0x40;
    std::string shortSegment = baseline;
    // The DQT length's low byte becomes 1, making the length 1, shorter than its own two length
    // bytes.
    shortSegment[MarkerAt(baseline, 0xDB) + 3] = 1;
    const TCase kCases[] = {
        {"arithmetic", Cjpeg(picture, "-arithmetic"), "Arithmetic-coded JPEG disallowed"},
        {"lossless", lossless, "Spatial/lossless JPEG disallowed"},
        {"differential", differential, "Differential JPEG disallowed"},
        {"12-bit", twelveBits, "Precision > 8 bits/color disallowed"},
        {"DHP", hierarchical, "Unknown or invalid JPEG marker = 0xDE"},
        {"JPG3", extension, "JPEG extension marker 0xF3 disallowed"},
        {"DQT before SOI", baseline.substr(2), "Input did not begin with a JPEG SOI marker"},
        {"width 0", zeroWidth, "Image width is 0"},
        {"5 components", fiveComponents, "Number of colors is not [1..4]"},
        {"sampling 5", badSampling, "Invalid sampling"},
        {"second SOI", secondSoi, "Second SOI or SOFn JPEG marker is disallowed"},
        {"DQT length 1", shortSegment, "JPEG 0xDB marker too short"},
        {"65535 x 65535", huge, "Source error or end in scan 0 8x8 block 0"},
        {"quantisation table 4", quantTable4, "Invalid QuantTable number in JPEG SOF marker"},
        {"DC table 4", huffmanTable4, "JPEG SOFn DQT or DHT marker missing before SOS marker"},
        {"cut in the scan", baseline.substr(0, baseline.size() - 40),
         "Source error or end in scan 0 8x8 block "},
        {"nothing", "", "Source error or end in scan 0 8x8 block 0"},
        {"not a JPEG", "GIF89a and more", "Source error or end in scan 0 8x8 block 0"},
    };
    for (const TCase& c : kCases) {
        // Catches Cjpeg failing silently: only the "nothing" case may be empty.
        ASSERT_FALSE(c.bytes.empty() && std::string(c.what) != "nothing") << c.what;
        const TDecoded decoded = Decode(c.bytes);
        // Only the start of the message is compared, so the cut-scan case matches whatever block
        // number follows.
        EXPECT_EQ(decoded.message.substr(0, Prefixed(c.message).size()), Prefixed(c.message)) << c.what;
    }
}

TEST_F(JpegDecoder, TwelveBitCorpusFileIsRefused) {
    SKIP_WITHOUT_CORPUS();
    // A corpus file of 12-bit precision, read whole; the test is skipped when the corpus is
    // absent.
    const TDecoded decoded = Decode(ScratchFolder::Contents(CorpusPath("jpeg-testimages/monkey12.jpg")));
    EXPECT_EQ(decoded.message, Prefixed("Precision > 8 bits/color disallowed"));
}

TEST_F(JpegDecoder, SkipsWhatLiesOutsideSegments) {
    const TDecoded plain = Decode(baseline);
    ASSERT_EQ(plain.message, "");
    EXPECT_EQ(plain.rows, 24);
    // Five zero bytes before SOI and an RST7 before the first DQT must both be passed over.
    std::string padded = std::string(5, '\0') + baseline;
    // A restart marker between two segments is taken like RST0.
    padded.insert(MarkerAt(padded, 0xDB), std::string("\xFF\xD7", 2));
    const TDecoded decoded = Decode(padded);
    EXPECT_EQ(decoded.message, "");
    EXPECT_EQ(decoded.rows, 24);
    std::unique_ptr<TImageHandle> a = ReadJpeg(baseline);
    std::unique_ptr<TImageHandle> b = ReadJpeg(padded);
    ASSERT_TRUE(a && b);
    // Both decodings must give the same pixels, not only the same row count.
    EXPECT_EQ(VisibleRGBA(*a), VisibleRGBA(*b));
}

TEST_F(JpegDecoder, ReadsSixteenAndEightBitQuantisationTablesOfOneSegment) {
    // cjpeg writes each table in a DQT segment of its own: the two become one, the first
    // with 16-bit entries.
    const size_t first = MarkerAt(baseline, 0xDB);
    // The first DQT segment has length 67 (2 + 1 + 64), so the next marker lies 69 bytes on.
    ASSERT_EQ(Word(baseline, first + 2), 67);
    ASSERT_EQ(Word(baseline, first + 69), 0xFFDB);
    std::string tables = "\xFF\xDB";
    tables += char(0);
    // The new length is 2, plus 129 for a 16-bit table (1 + 64 x 2), plus 65 for the 8-bit one:
    // 196 in all.
    tables += char(2 + 129 + 65);
    // 0x10 marks 16-bit precision for table 0; each entry is then written as a zero high byte
    // followed by the original value.
    tables += char(0x10);
    for (int k = 0; k < 64; k++) {
        tables += char(0);
        tables += baseline[first + 5 + size_t(k)];
    }
    // first + 73 skips the second segment's marker and length to reach its table byte and 64
    // entries; the file resumes after both segments, at first + 138.
    tables += baseline.substr(first + 73, 65);
    const std::string merged = baseline.substr(0, first) + tables + baseline.substr(first + 2 * 69);
    std::unique_ptr<TImageHandle> a = ReadJpeg(baseline);
    std::unique_ptr<TImageHandle> b = ReadJpeg(merged);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(VisibleRGBA(*a), VisibleRGBA(*b));
}

TEST_F(JpegDecoder, DeliversEachPictureWithItsComponents) {
    const std::string scripts = folder.Path("sequential.scans");
    ScratchFolder::Put(scripts, "0;\n1;\n2;\n");
    const std::string odd = MakePicture(folder, "-size 17x9 -seed 8 plasma:fractal", "odd");
    struct TCase {
        const char* what;
        std::string bytes;
        int64_t rows;
        int32_t firstComponents, lastComponents;
    };
    // Each picture is 24 rows, so rows count pictures times 24: 10 scans give 240, the greyscale
    // script's 6 give 144, and three one-component scans give 72.
    const TCase kCases[] = {
        {"baseline", baseline, 24, 3, 3},
        {"grey", Cjpeg(picture, "-grayscale"), 24, 1, 1},
        // cjpeg's progressive script for colour has 10 scans, each a refined picture.
        {"progressive", Cjpeg(picture, "-progressive"), 240, 3, 3},
        {"progressive grey", Cjpeg(picture, "-progressive -grayscale"), 24 * 6, 1, 1},
        // One scan a component: luma, then each chroma component alone.
        {"one scan a component", Cjpeg(picture, "-scans " + scripts), 72, 1, 1},
        {"17 x 9 at 2 x 2", Cjpeg(odd, "-sample 2x2"), 9, 3, 3},
    };
    // Every case must end without a report, including 17 x 9 at 2 x 2 sampling, which is not a
    // whole number of blocks yet still gives 9 rows.
    for (const TCase& c : kCases) {
        ASSERT_FALSE(c.bytes.empty()) << c.what;
        const TDecoded decoded = Decode(c.bytes);
        EXPECT_EQ(decoded.message, "") << c.what;
        EXPECT_EQ(decoded.rows, c.rows) << c.what;
        EXPECT_EQ(decoded.firstComponents, c.firstComponents) << c.what;
        EXPECT_EQ(decoded.lastComponents, c.lastComponents) << c.what;
    }
}

TEST_F(JpegDecoder, AskedForTheLastPictureOnlyDeliversAProgressiveFileOnce) {
    const std::string scripts = folder.Path("sequential.scans");
    ScratchFolder::Put(scripts, "0;\n1;\n2;\n");
    struct TCase {
        const char* what;
        std::string bytes;
        int64_t rows;
    };
    const TCase kCases[] = {
        {"progressive", Cjpeg(picture, "-progressive"), 24},
        {"progressive grey", Cjpeg(picture, "-progressive -grayscale -restart 1"), 24},
        {"baseline", baseline, 24},
        // Sequential scans of one component each still come as pictures of their own.
        {"one scan a component", Cjpeg(picture, "-scans " + scripts), 72},
    };
    for (const TCase& c : kCases) {
        ASSERT_FALSE(c.bytes.empty()) << c.what;
        // With lastPictureOnly set, a progressive file is delivered once as 24 rows, while
        // sequential one-component scans still give three pictures.
        const TDecoded decoded = Decode(c.bytes, 1);
        EXPECT_EQ(decoded.message, "") << c.what;
        EXPECT_EQ(decoded.rows, c.rows) << c.what;
    }
    // Its end before the end of the image is still refused.
    const std::string progressive = Cjpeg(picture, "-progressive");
    // Cutting the file before its last scan header leaves it short of that scan, and that must
    // still be reported.
    const size_t last = progressive.rfind("\xFF\xDA");
    EXPECT_NE(Decode(progressive.substr(0, last), 1).message, "");
}

TEST_F(JpegDecoder, AnApp14TransformOfZeroLeavesColourFilesUnconverted) {
    // cjpeg's RGB files carry APP14 with transform 0.
    const std::string rgb = Cjpeg(picture, "-rgb -quality 100");
    // The "Adobe" text shows the APP14 segment is present.
    ASSERT_NE(rgb.find("Adobe"), std::string::npos);
    std::unique_ptr<TImageHandle> handle = ReadJpeg(rgb);
    ASSERT_TRUE(handle);
    // Read without colour conversion, the pixels stay within 2 of the source PNM.
    EXPECT_LE(LargestDifference(*handle, ParsePnm(ScratchFolder::Contents(picture))), 2);
}

TEST_F(JpegDecoder, EveryTruncationIsRefusedThroughTheReport) {
    const std::string progressive = Cjpeg(picture, "-progressive -restart 1");
    for (const std::string* file : {static_cast<const std::string*>(&baseline), &progressive}) {
        // Every 7th length from 0 up to three bytes short of the end must end in a report, never
        // in a clean end.
        for (size_t size = 0; size + 2 < file->size(); size += 7) {
            const TDecoded decoded = Decode(file->substr(0, size));
            EXPECT_NE(decoded.message, "") << size;
        }
    }
}

}  // namespace
