/*
 * Tests CBitmapInfoHeader, a view over bitmap header memory, and shows how its sizes follow from
 * the header fields. It also covers what happens when the memory is too small or the header is of
 * a kind it does not know, how it converts a 12-byte core header in place, and how it fills in
 * sizes. Further tests cover its equality rules and how it reads a header from a stream and where
 * that leaves the stream. A final test checks the computed sizes against BMP files written by
 * ImageMagick's convert, comparing them with the offsets those files record.
 */
#include "editor/foundation/drawing/bitmap_info_header.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "editor/foundation/text/memory_buffer.h"
#include "editor/foundation/text/stream.h"
#include "testing/command_output.h"
#include "testing/scratch_folder.h"

namespace {

// Builds a 40-byte info header with one plane; every other field not passed stays zero.
BITMAPINFOHEADER Info(int32_t width, int32_t height, uint16_t bits, uint32_t compression = BI_RGB,
                      uint32_t sizeImage = 0, uint32_t clrUsed = 0)
{
    BITMAPINFOHEADER h = {};
    h.biSize = 40;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = bits;
    h.biCompression = compression;
    h.biSizeImage = sizeImage;
    h.biClrUsed = clrUsed;
    return h;
}

// Room for a core header and the bytes of its conversion.
union HeaderMemory {
    BITMAPINFOHEADER info;
    BITMAPCOREHEADER core;
};

// Gives a 12-byte core header inside memory large enough for a 40-byte info header, which
// ConvertCoreHeader needs to rewrite the header in place.
HeaderMemory Core(uint16_t width, uint16_t height, uint16_t bits)
{
    HeaderMemory m = {};
    m.core = BITMAPCOREHEADER{12, width, height, 1, bits};
    return m;
}

struct SizeCase {
    const char* name;
    BITMAPINFOHEADER header;
    uint64_t bytesPerLine, imageSize;
    uint32_t numColors;
    uint64_t paletteSize;
};

class BitmapInfoHeaderSizes : public testing::TestWithParam<SizeCase> {};

TEST_P(BitmapInfoHeaderSizes, FollowFromTheFields)
{
    SizeCase c = GetParam();
    CBitmapInfoHeader view(&c.header, sizeof c.header);
    // Lines are padded to whole 32-bit words: 13 one-bit pixels fill 13 bits, rounded up to 32
    // bits, which is 4 bytes.
    EXPECT_EQ(view.GetBytesPerLine(), c.bytesPerLine);
    EXPECT_EQ(view.GetImageSize(), c.imageSize);
    EXPECT_EQ(view.GetNumColors(), c.numColors);
    EXPECT_EQ(view.GetPaletteSize(), c.paletteSize);
}

INSTANTIATE_TEST_SUITE_P(
    Headers, BitmapInfoHeaderSizes,
    testing::Values(SizeCase{"OneBit", Info(13, 7, 1), 4, 28, 2, 8},
                    SizeCase{"FourBitsTopDown", Info(13, -7, 4), 8, 56, 16, 64},
                    SizeCase{"EightBitsFewColours", Info(5, 2, 8, BI_RGB, 0, 20), 8, 16, 20, 80},
                    SizeCase{"Rle8KeepsItsSize", Info(13, 7, 8, BI_RLE8, 212), 16, 212, 256, 1024},
                    SizeCase{"TwentyFourBits", Info(13, 7, 24), 40, 280, 0, 0},
                    SizeCase{"BitFields", Info(3, 3, 16, BI_BITFIELDS), 8, 24, 0, 12},
                    // Sizes of absurd headers do not overflow.
                    SizeCase{"Huge", Info(0x7FFFFFFF, -0x7FFFFFFF - 1, 32), 0x1FFFFFFFCull,
                             0x1FFFFFFFCull * 0x80000000ull, 0, 0},
                    SizeCase{"NegativeWidth", Info(-5, 3, 8), 0, 0, 256, 1024},
                    SizeCase{"NoHeaderKind", []{ BITMAPINFOHEADER h = Info(3, 3, 8); h.biSize = 108; return h; }(),
                             0, 0, 0, 0}),
    [](const testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

TEST(BitmapInfoHeader, TooLittleMemoryIsNoHeader)
{
    BITMAPINFOHEADER h = Info(4, 4, 8);
    // At 39 bytes the memory cannot hold an info header, so the view keeps no pointer and answers
    // zeros; a null pointer behaves the same way.
    CBitmapInfoHeader view(&h, 39);
    EXPECT_EQ(view.GetHeader(), nullptr);
    EXPECT_EQ(view.GetWidth(), 0);
    EXPECT_EQ(view.GetNumColors(), 0u);
    EXPECT_EQ(CBitmapInfoHeader(nullptr, 40).GetHeader(), nullptr);
}

TEST(BitmapInfoHeader, CoreHeaderIsConvertedInPlace)
{
    HeaderMemory m = Core(13, 7, 4);
    CBitmapInfoHeader view(&m, sizeof m);
    EXPECT_TRUE(view.IsCoreHeader());
    // Core colour entries take 3 bytes, so 16 colours take 48 bytes, and after conversion they
    // take 4 bytes each, 64 in all.
    EXPECT_EQ(view.GetNumColors(), 16u);
    EXPECT_EQ(view.GetPaletteSize(), 48u);
    EXPECT_EQ(view.GetColorTable(), nullptr);
    EXPECT_EQ(view.GetCompression(), 0u);
    view.ConvertCoreHeader();
    EXPECT_TRUE(view.IsInfoHeader());
    EXPECT_TRUE(view.IsConverted());
    EXPECT_EQ(m.info.biWidth, 13);
    EXPECT_EQ(m.info.biHeight, 7);
    EXPECT_EQ(m.info.biBitCount, 4);
    // The conversion also fills in the image size: 13 four-bit pixels need 8 bytes a line, times 7
    // rows.
    EXPECT_EQ(m.info.biSizeImage, 56u);
    EXPECT_EQ(view.GetPaletteSize(), 64u);
    // After conversion the colour table starts right after the 40-byte info header.
    EXPECT_EQ(reinterpret_cast<char*>(view.GetColorTable()), reinterpret_cast<char*>(&m) + 40);
}

TEST(BitmapInfoHeader, FillInSizes)
{
    BITMAPINFOHEADER plain = Info(13, 7, 4);
    CBitmapInfoHeader(&plain, 40).FillInSizes();
    // An uncompressed 4-bit header gets its image size and its full 16 colours, while the RLE
    // header keeps a 0 image size but still gets 256 colours.
    EXPECT_EQ(plain.biSizeImage, 56u);
    EXPECT_EQ(plain.biClrUsed, 16u);
    BITMAPINFOHEADER rle = Info(13, 7, 8, BI_RLE8);
    CBitmapInfoHeader(&rle, 40).FillInSizes();
    EXPECT_EQ(rle.biSizeImage, 0u);
    EXPECT_EQ(rle.biClrUsed, 256u);
}

TEST(BitmapInfoHeader, EqualityLeavesTheImageSizeAside)
{
    BITMAPINFOHEADER a = Info(9, 9, 8, BI_RGB, 100);
    BITMAPINFOHEADER b = Info(9, 9, 8, BI_RGB, 0);
    BITMAPINFOHEADER c = Info(9, -9, 8);
    CBitmapInfoHeader va(&a, 40), vb(&b, 40), vc(&c, 40);
    // a and b differ only in biSizeImage and compare equal; c's negative height makes it top-down
    // and unequal.
    EXPECT_TRUE(va == vb);
    EXPECT_FALSE(va == vc);
    // Assignment of an equal header keeps the own pointer.
    va = vb;
    EXPECT_EQ(va.GetHeader(), &a);
    va = vc;
    EXPECT_EQ(va.GetHeader(), &c);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct ReadCase {
    const char* name;
    std::string bytes;
    int rewind;
    int answer;
    int32_t positionAfter;
    uint32_t headerSize;
};

class BitmapInfoHeaderRead : public testing::TestWithParam<ReadCase> {};

std::string Bytes(const void* p, size_t n) { return std::string(static_cast<const char*>(p), n); }

TEST_P(BitmapInfoHeaderRead, FromAStream)
{
    const ReadCase& c = GetParam();
    // Write leaves the position at the end, so Rewind makes ReadFrom start at the first header
    // byte.
    TInputStream in(new TMemoryBuffer(int(c.bytes.size()) + 1));
    auto* memory = static_cast<TMemoryBuffer*>(in.buffer);
    memory->Write(c.bytes.data(), int(c.bytes.size()));
    memory->Rewind();
    CBitmapInfoHeader view;
    // The answer is the number of header bytes read, and a non-zero rewind argument returns the
    // stream to where it began.
    EXPECT_EQ(view.ReadFrom(&in, c.rewind), c.answer);
    EXPECT_EQ(in.GetPosition(), c.positionAfter);
    EXPECT_EQ(view.GetHeaderSize(), c.headerSize);
    const CBitmapInfoHeader copy(view);
    EXPECT_EQ(copy.GetHeaderSize(), c.headerSize);
    // A copy of a view that holds a header has its own memory rather than sharing the original's.
    if (c.headerSize != 0)
        EXPECT_NE(copy.GetHeader(), view.GetHeader());
}

const BITMAPINFOHEADER kInfo = Info(13, 7, 8);
const HeaderMemory kCore = Core(13, 7, 4);

INSTANTIATE_TEST_SUITE_P(
    Streams, BitmapInfoHeaderRead,
    testing::Values(ReadCase{"Info", Bytes(&kInfo, 40) + "pixels", 0, 40, 40, 40},
                    ReadCase{"InfoRewound", Bytes(&kInfo, 40), 1, 40, 0, 40},
                    ReadCase{"CoreIsPutAfterItsBytes", Bytes(&kCore, 12) + std::string(28, 'x'), 0, 12, 12, 12},
                    ReadCase{"CoreRewound", Bytes(&kCore, 12) + std::string(28, 'x'), 1, 12, 0, 12},
                    ReadCase{"Short", Bytes(&kInfo, 39), 1, 0, 0, 0},
                    ReadCase{"NoHeader", std::string(40, 'x'), 0, 40, 40, 0}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// ImageMagick's BMP files place their pixels where the header's sizes say.
TEST(BitmapInfoHeaderOracle, SizesOfImageMagickFiles)
{
    ScratchFolder folder;
    struct Made {
        const char* options;
        const char* format;
    };
    // Each pair is a set of convert options and an output format; the BMP3 and BMP2 runs cover
    // palettes from 2 to 256 colours, an RLE file and files without a palette option.
    for (const Made& made : {Made{"-colors 2 -type Palette", "BMP3"}, Made{"-colors 16 -type Palette", "BMP3"},
                             Made{"-colors 200 -type Palette -compress None", "BMP3"},
                             Made{"-colors 200 -type Palette -compress RLE", "BMP3"}, Made{"", "BMP3"},
                             Made{"-colors 16 -type Palette", "BMP2"}, Made{"-colors 256 -type Palette", "BMP2"},
                             Made{"", "BMP2"}}) {
        const std::string path = folder.Path() + "/x.bmp";
        int status = 0;
        Capture(std::string("convert -size 29x11 -seed 7 plasma:fractal ") + made.options + " " + made.format + ":" +
                    Quote(path),
                &status);
        ASSERT_EQ(status, 0) << made.options;
        std::string file = ReadFile(path);
        // A file needs at least its 14-byte file header plus 40 more bytes before the view is
        // given anything to read.
        ASSERT_GE(file.size(), 54u);
        BITMAPFILEHEADER fileHeader;
        memcpy(&fileHeader, file.data(), 14);
        // Headers are read into aligned memory, as the bitmap reader copies them.
        std::vector<uint32_t> aligned((file.size() - 14 + 3) / 4);
        memcpy(aligned.data(), file.data() + 14, file.size() - 14);
        CBitmapInfoHeader view(aligned.data(), file.size() - 14);
        SCOPED_TRACE(std::string(made.format) + " " + made.options);
        EXPECT_EQ(view.GetWidth(), 29);
        EXPECT_EQ(view.GetAbsHeight(), 11u);
        const uint32_t offBits = fileHeader.bfOffBits;  // packed fields are read by value
        const uint32_t fileSize = fileHeader.bfSize;
        // The pixels must begin after the file header, the info or core header and the palette, so
        // the view's sizes must add up to bfOffBits.
        EXPECT_EQ(offBits, 14 + view.GetHeaderSize() + view.GetPaletteSize());
        const uint64_t pixels = fileSize - offBits;
        // An RLE file is checked against the size its header records, and other files against the
        // size the view computes for the stored rows.
        if (view.IsRLE())
            EXPECT_EQ(view.GetImageSize(), pixels);
        else
            EXPECT_EQ(view.GetStoredImageSize(), pixels);
        // ImageMagick's own reading of the file must agree with the dimensions that were
        // requested.
        EXPECT_EQ(Capture("identify -format '%w %h' " + Quote(path)), "29 11");
    }
}

}  // namespace
