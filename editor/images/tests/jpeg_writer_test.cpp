// The JPEG writer: what it writes opens in djpeg and decodes close to the pixels written, in
// djpeg and in the reader; the segments of its files and the progressive scan directory.

#include <gtest/gtest.h>

#include <math.h>

#include <string>

#include "editor/foundation/text/file_stream.h"
#include "editor/foundation/text/memory_buffer.h"
#include "editor/images/jpeg_writer.h"
#include "editor/images/tests/jpeg_samples.h"

namespace {

// What the writer writes to a file.
std::string Written(TImageHandle& handle, int progressive) {
    ScratchFolder folder;
    const std::string path = folder.Path("written.jpg");
    {
        TFileOutputStream out(path.c_str(), 0);
        TJpegWriter::Write(&handle, &out, progressive);
        EXPECT_EQ(out.state, kStreamGood);
    }
    return ScratchFolder::Contents(path);
}

// A 32-bit image of ImageMagick's picture, through a JPEG of the highest quality.
std::unique_ptr<TImageHandle> Picture(const ScratchFolder& folder, const std::string& make) {
    const std::string ppm = MakePicture(folder, make, "written");
    EXPECT_FALSE(ppm.empty()) << make;
    return ReadJpeg(Cjpeg(ppm, "-quality 100 -sample 1x1"));
}

// Peak signal-to-noise ratio in dB of the PNM's colours against the RGBA pixels.
double Psnr(const TPnm& pnm, const std::string& rgba) {
    double squares = 0;
    const size_t pixels = size_t(pnm.width) * size_t(pnm.height);
    for (size_t i = 0; i < pixels; i++) {
        for (size_t c = 0; c < 3; c++) {
            const double d = double(uint8_t(pnm.samples[i * 3 + c])) - uint8_t(rgba[i * 4 + c]);
            squares += d * d;
        }
    }
    const double mean = squares / double(pixels * 3);
    return mean == 0 ? 99 : 10 * log10(255.0 * 255.0 / mean);
}

// The offset of the first marker with this code.
size_t MarkerAt(const std::string& jpeg, int code) {
    for (size_t i = 0; i + 1 < jpeg.size(); i++) {
        if (uint8_t(jpeg[i]) == 0xFF && uint8_t(jpeg[i + 1]) == code)
            return i;
    }
    return std::string::npos;
}

int Word(const std::string& bytes, size_t at) { return uint8_t(bytes[at]) << 8 | uint8_t(bytes[at + 1]); }

TEST(JpegWriter, WrittenFilesOpenInDjpegAndDecodeCloseToThePixelsWritten) {
    ScratchFolder folder;
    // QFactor 0.3 gives quantisers of 5 to 31, about cjpeg's quality 85: noisy plasma keeps
    // about 32 dB (28 dB at the size of a few blocks), smooth pictures over 40 dB.
    const struct {
        const char* make;
        double psnr;
    } kMakes[] = {
        {"-size 227x149 -seed 1 plasma:fractal", 31},
        {"-size 17x9 -seed 2 plasma:fractal", 27},
        {"-size 1x1 xc:orange", 50},
        {"-size 64x40 gradient:red-blue", 40},
        {"-size 300x200 -seed 3 plasma:fractal -blur 0x2", 40},
    };
    for (const auto& [make, leastPsnr] : kMakes) {
        std::unique_ptr<TImageHandle> handle = Picture(folder, make);
        ASSERT_TRUE(handle) << make;
        const std::string pixels = VisibleRGBA(*handle);
        for (int progressive = 0; progressive < 2; progressive++) {
            const std::string what = std::string(make) + (progressive ? " progressive" : " baseline");
            const std::string jpeg = Written(*handle, progressive);
            const TPnm theirs = Djpeg(folder, jpeg);
            ASSERT_EQ(theirs.channels, 3) << what << ": djpeg could not decode it";
            ASSERT_EQ(theirs.width, handle->GetWidth()) << what;
            ASSERT_EQ(theirs.height, handle->GetHeight()) << what;
            const double psnr = Psnr(theirs, pixels);
            EXPECT_GE(psnr, leastPsnr) << what << ": PSNR " << psnr << " dB";
            std::unique_ptr<TImageHandle> back = ReadJpeg(jpeg);
            ASSERT_TRUE(back) << what;
            EXPECT_EQ(back->IsInterlaced(), progressive) << what;
            EXPECT_LE(LargestDifference(*back, theirs), 3) << what;
        }
    }
}

TEST(JpegWriter, EobRunsLongerThanTheLongestAreSplit) {
    // 32942 blocks of one colour: each AC scan of the progressive image is two EOB runs.
    ScratchFolder folder;
    std::unique_ptr<TImageHandle> handle = Picture(folder, "-size 1456x1448 xc:gray60");
    ASSERT_TRUE(handle);
    const TPnm theirs = Djpeg(folder, Written(*handle, 1));
    ASSERT_EQ(theirs.channels, 3);
    EXPECT_GE(Psnr(theirs, VisibleRGBA(*handle)), 50.0);
}

TEST(JpegWriter, WritesItsSegmentsInOrder) {
    ScratchFolder folder;
    std::unique_ptr<TImageHandle> handle = Picture(folder, "-size 1x1 xc:orange");
    ASSERT_TRUE(handle);
    const std::string jpeg = Written(*handle, 0);
    // SOI, APP14, DQT, SOF0, DHT, SOS, one MCU, EOI.
    ASSERT_EQ(Word(jpeg, 0), 0xFFD8);
    ASSERT_EQ(Word(jpeg, 2), 0xFFEE);
    EXPECT_EQ(Word(jpeg, 4), 14);
    EXPECT_EQ(jpeg.substr(6, 5), "Adobe");
    EXPECT_EQ(Word(jpeg, 11), 100);
    EXPECT_EQ(uint8_t(jpeg[17]), 1);
    ASSERT_EQ(Word(jpeg, 18), 0xFFDB);
    EXPECT_EQ(Word(jpeg, 20), 132);
    // QFactor 0.3: the luminance base values 16 and 103 become 5 and 31, the chrominance 17
    // becomes 5.
    EXPECT_EQ(uint8_t(jpeg[23]), 5);
    EXPECT_EQ(uint8_t(jpeg[23 + 63]), 31);
    EXPECT_EQ(uint8_t(jpeg[23 + 65]), 5);
    const size_t sof = 18 + 2 + 132;
    ASSERT_EQ(Word(jpeg, sof), 0xFFC0);
    EXPECT_EQ(Word(jpeg, sof + 2), 17);
    const size_t dht = sof + 2 + 17;
    ASSERT_EQ(Word(jpeg, dht), 0xFFC4);
    EXPECT_EQ(Word(jpeg, dht + 2), 2 + 2 * (17 + 12) + 2 * (17 + 162));
    const size_t sos = dht + 2 + size_t(Word(jpeg, dht + 2));
    ASSERT_EQ(Word(jpeg, sos), 0xFFDA);
    EXPECT_EQ(Word(jpeg, sos + 2), 12);
    EXPECT_EQ(Word(jpeg, jpeg.size() - 2), 0xFFD9);
    EXPECT_EQ(MarkerAt(jpeg.substr(sos + 14), 0xD9), jpeg.size() - 2 - sos - 14);
}

TEST(JpegWriter, TheProgressiveDirectoryHoldsTheEndsOfItsMarkedScans) {
    ScratchFolder folder;
    std::unique_ptr<TImageHandle> handle = Picture(folder, "-size 61x45 -seed 4 plasma:fractal");
    ASSERT_TRUE(handle);
    const std::string jpeg = Written(*handle, 1);
    ASSERT_EQ(Word(jpeg, 2), 0xFFEE);
    ASSERT_EQ(Word(jpeg, 4), 14 + 4 + 5 * 4);
    EXPECT_EQ(uint8_t(jpeg[18]), 3);
    EXPECT_EQ(Word(jpeg, 19), 21);
    ASSERT_EQ(uint8_t(jpeg[21]), 4);
    const int kMarked[] = {3, 6, 10, 13};
    // The scans' SOS markers in order, then EOI.
    std::vector<size_t> ends;
    for (size_t at = MarkerAt(jpeg, 0xDA); at != std::string::npos;) {
        const size_t next = jpeg.find("\xFF\xDA", at + 2);
        ends.push_back(next);
        at = next;
    }
    ASSERT_EQ(ends.size(), 14u);
    ends.back() = jpeg.size() - 2;
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(uint8_t(jpeg[22 + i]), kMarked[i]);
        const size_t offset = size_t(Word(jpeg, 26 + 4 * i)) << 16 | size_t(Word(jpeg, 28 + 4 * i));
        EXPECT_EQ(offset, ends[size_t(kMarked[i])]) << "scan " << kMarked[i];
        EXPECT_EQ(uint8_t(jpeg[offset]), 0xFF);
    }
}

TEST(JpegWriter, WritingTheSameImageTwiceGivesTheSameBytes) {
    ScratchFolder folder;
    std::unique_ptr<TImageHandle> handle = Picture(folder, "-size 50x30 -seed 5 plasma:fractal");
    ASSERT_TRUE(handle);
    for (int progressive = 0; progressive < 2; progressive++)
        EXPECT_EQ(Written(*handle, progressive), Written(*handle, progressive)) << progressive;
}

TEST(JpegWriter, AnImageWithAColourTableIsWrittenThroughItsTable) {
    ScratchFolder folder;
    const std::string gif = folder.Path("colours.gif");
    int status = 0;
    Capture("convert -size 48x32 -seed 6 plasma:fractal +dither -colors 16 " + Quote(gif), &status);
    ASSERT_EQ(status, 0);
    std::unique_ptr<TImageHandle> handle = ReadGif(ScratchFolder::Contents(gif));
    ASSERT_TRUE(handle);
    ASSERT_EQ(handle->GetDepth(), 8);
    const std::string pixels = VisibleRGBA(*handle);
    const TPnm theirs = Djpeg(folder, Written(*handle, 0));
    ASSERT_EQ(theirs.channels, 3);
    EXPECT_GE(Psnr(theirs, pixels), 28.0);
}

TEST(JpegWriter, AStreamThatFailsFailsTheWrite) {
    ScratchFolder folder;
    std::unique_ptr<TImageHandle> handle = Picture(folder, "-size 20x20 -seed 7 plasma:fractal");
    ASSERT_TRUE(handle);
    for (int progressive = 0; progressive < 2; progressive++) {
        TOutputStream out(new TMemoryBuffer(64));
        out.SetState(kStreamError);
        long code = 0;
        try {
            TJpegWriter::Write(handle.get(), &out, progressive);
        } catch (long thrown) {
            code = thrown;
        }
        EXPECT_EQ(code, kThrownJpegWriteFailed) << progressive;
    }
}

// A memory stream takes the same bytes as a file, the progressive scan directory filled in
// after a move back and the scans after it kept.
TEST(JpegWriter, IntoMemoryAsIntoAFile) {
    ScratchFolder folder;
    std::unique_ptr<TImageHandle> handle = Picture(folder, "-size 40x30 -seed 7 plasma:fractal");
    ASSERT_TRUE(handle);
    for (int progressive = 0; progressive < 2; progressive++) {
        auto* memory = new TMemoryBuffer(64);
        TOutputStream out(memory);
        ASSERT_NO_THROW(TJpegWriter::Write(handle.get(), &out, progressive)) << progressive;
        EXPECT_EQ(out.state, kStreamGood);
        out.Flush();
        memory->Rewind();
        const std::string jpeg(memory->GetData(), memory->GetLength());
        EXPECT_TRUE(jpeg == Written(*handle, progressive)) << progressive;
        const TPnm theirs = Djpeg(folder, jpeg);
        EXPECT_EQ(theirs.width, 40) << progressive;
        EXPECT_GE(Psnr(theirs, VisibleRGBA(*handle)), 28.0) << progressive;
    }
}

}  // namespace
