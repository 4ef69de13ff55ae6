// BMP files and packed bitmaps read into image handles, against ImageMagick's pixels.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "editor/foundation/drawing/dib_pal.h"
#include "editor/images/dib_reader.h"
#include "editor/images/tests/image_bytes.h"
#include "testing/command_output.h"
#include "testing/corpus.h"
#include "testing/scratch_folder.h"
#include "testing/thrown_code.h"

namespace {

// fileHeader 1 means the bytes begin with the 14-byte file header, 0 that they begin at the info
// header, as a packed bitmap does; mapping is handed to the reader as it stands, and 1 brings deep
// pixels into the program palette (see the mapping test).
std::unique_ptr<TImageHandle> ReadBitmap(const std::string& bytes, int fileHeader = 1, int mapping = 0)
{
    std::unique_ptr<TInputStream> stream = StreamOver(bytes);
    TDIBReader reader(fileHeader, mapping);
    std::unique_ptr<TImageHandle> handle(reader.ReadHeader(stream.get()));
    // The pixels are read only once the header was accepted; a failure while reading them leaves
    // this function as a thrown code, not as a null handle.
    if (handle)
        reader.ReadImage();
    return handle;
}

// The opaque RGBA pixels ImageMagick decodes from the file.
std::string MagickRGB(const std::string& path)
{
    int status = 0;
    // Each pixel comes out as four bytes, rows from the top, with the alpha turned off so every
    // pixel is opaque.
    const std::string out = Capture("convert " + Quote(path) + " -alpha off -depth 8 rgba:-", &status);
    EXPECT_EQ(status, 0) << path;
    return out;
}

// format: a coder prefix such as "BMP3:", or empty for ImageMagick's own BMP form.
std::string Made(const ScratchFolder& folder, const std::string& make, const std::string& name,
                 const std::string& format = "")
{
    const std::string path = folder.Path(name);
    int status = 0;
    // The format is joined to the path with no space between, so "BMP3:" becomes a coder prefix on
    // the output file.
    Capture("convert " + make + " " + format + Quote(path), &status);
    EXPECT_EQ(status, 0) << make;
    return path;
}

TEST(DIBReader, BitmapsDecodeAsImageMagickDecodesThem)
{
    ScratchFolder folder;
    struct Case {
        const char* make;
        int depth;  // of the handle: bit counts up to 8 become 8, deeper ones 32
    };
    const Case kCases[] = {
        {"-size 33x17 -seed 1 plasma:fractal -colors 2 -type palette BMP3:", 8},
        {"-size 31x29 -seed 2 plasma:fractal -colors 16 -type palette BMP3:", 8},
        {"-size 50x20 -seed 3 plasma:fractal -colors 200 -type palette BMP3:", 8},
        {"-size 50x20 -seed 3 plasma:fractal -colors 200 -type palette -compress RLE BMP3:", 8},
        {"-size 37x11 -seed 4 plasma:fractal -type truecolor BMP3:", 32},
        // A core header of 12 bytes.
        {"-size 37x11 -seed 5 plasma:fractal -type truecolor BMP2:", 32},
        {"-size 21x13 -seed 6 plasma:fractal -colors 16 -type palette BMP2:", 8},
    };
    int n = 0;
    for (const Case& c : kCases) {
        const std::string file = folder.Path(std::to_string(n++) + ".bmp");
        int status = 0;
        const std::string make = c.make;
        // The last word of each case is its coder prefix: the words before it are the options, and
        // the prefix is glued to the quoted file name.
        const size_t colon = make.rfind(' ');
        Capture("convert " + make.substr(0, colon) + " " + make.substr(colon + 1) + Quote(file), &status);
        ASSERT_EQ(status, 0) << c.make;
        std::unique_ptr<TImageHandle> handle = ReadBitmap(ScratchFolder::Contents(file));
        ASSERT_TRUE(handle) << c.make;
        EXPECT_EQ(handle->GetDepth(), c.depth) << c.make;
        EXPECT_EQ(VisibleRGBA(*handle), MagickRGB(file)) << c.make;
    }
}

TEST(DIBReader, TopDownAndPackedBitmapsReadLikeTheFile)
{
    ScratchFolder folder;
    const std::string file = Made(folder, "-size 9x7 -seed 7 plasma:fractal -type truecolor", "bottom_up.bmp", "BMP3:");
    const std::string bytes = ScratchFolder::Contents(file);
    const std::string want = MagickRGB(file);

    // The same rows stored top-down under a negative height.
    std::string topDown = bytes;
    // The low two bytes of the pixel-data offset, which is stored from byte 10; for a file this
    // small the high bytes are zero.
    const uint32_t offset = uint8_t(bytes[10]) | uint8_t(bytes[11]) << 8;
    // Rows are padded to a multiple of 4 bytes: 9 pixels of 3 bytes make 27, rounded up to 28.
    const size_t line = (9 * 3 + 3) / 4 * 4;
    for (int y = 0; y < 7; y++)
        topDown.replace(offset + y * line, line, bytes.substr(offset + (6 - y) * line, line));
    const int32_t negative = -7;
    // The height field lies at byte 22, the width at byte 18 (14 bytes of file header, then 4 and
    // 8 into the info header).
    memcpy(&topDown[22], &negative, 4);
    std::unique_ptr<TImageHandle> handle = ReadBitmap(topDown);
    ASSERT_TRUE(handle);
    EXPECT_EQ(handle->GetHeight(), 7);
    EXPECT_EQ(VisibleRGBA(*handle), want);

    // A packed bitmap, as the clipboard holds it: from the info header on.
    handle = ReadBitmap(bytes.substr(14), 0);
    ASSERT_TRUE(handle);
    EXPECT_EQ(VisibleRGBA(*handle), want);
    // The same packed bytes, read as if they started with a file header, must be refused.
    EXPECT_FALSE(ReadBitmap(bytes.substr(14), 1));
}

TEST(DIBReader, MappingBringsDeepBitmapsIntoTheProgramPalette)
{
    ScratchFolder folder;
    const std::string file = Made(folder, "-size 16x16 -seed 8 plasma:fractal -type truecolor", "deep.bmp", "BMP3:");
    std::unique_ptr<CDIBPal> palette(CDIBPal::CreateWebPalette(0));
    ASSERT_TRUE(palette);
    CDIBPal* before = GetProgramPalette();
    SetProgramPalette(palette.get());
    std::unique_ptr<TImageHandle> handle = ReadBitmap(ScratchFolder::Contents(file), 1, 1);
    // The old palette is put back before any assertion, so a failing check does not leave the
    // test's palette installed for later tests.
    SetProgramPalette(before);
    ASSERT_TRUE(handle);
    EXPECT_EQ(handle->GetDepth(), 8);
    const std::vector<PALETTEENTRY> entries = palette->GetEntries();
    TRGBColor color;
    // Three entries of the handle's colour table must equal the program palette's entries at the
    // same index.
    for (int i : {0, 17, 200}) {
        handle->GetPixmap()->GetColor(i, color);
        EXPECT_EQ(color, TRGBColor(entries[i].peRed, entries[i].peGreen, entries[i].peBlue)) << i;
    }
}

TEST(DIBReader, DamagedAndHostileBitmapsAreRefused)
{
    ScratchFolder folder;
    const std::string file =
        Made(folder, "-size 9x7 -seed 9 plasma:fractal -colors 16 -type palette", "small.bmp", "BMP3:");
    const std::string bytes = ScratchFolder::Contents(file);
    // Later header versions are not read.
    const std::string v5 = Made(folder, "-size 9x7 xc:red -type truecolor", "v5.bmp");
    EXPECT_FALSE(ReadBitmap(ScratchFolder::Contents(v5)));
    // "BA" in place of the "BM" signature.
    EXPECT_FALSE(ReadBitmap("BA" + bytes.substr(2)));
    // Thirty bytes: the whole file header, but only part of the info header.
    EXPECT_FALSE(ReadBitmap(bytes.substr(0, 30)));
    // Pixels cut short.
    EXPECT_EQ(ThrownCode([&] { ReadBitmap(bytes.substr(0, bytes.size() - 10)); }), kThrownUnreadableBitmap);
    // A run-length coded bitmap of 30000 x 30000 in a few bytes is refused before it is made.
    std::string huge = Made(folder, "-size 4x4 xc:red -colors 2 -type palette -compress RLE", "rle.bmp", "BMP3:");
    std::string rle = ScratchFolder::Contents(huge);
    const int32_t side = 30000;
    // A run-length bitmap of a few bytes now claims to be 30000 pixels on each side.
    memcpy(&rle[18], &side, 4);
    memcpy(&rle[22], &side, 4);
    EXPECT_FALSE(ReadBitmap(rle));
    // Sizes no bitmap has are refused by the header, before any is negated or multiplied.
    struct Size {
        int32_t width, height;
    };
    // Each size is tried on the palette bitmap and on the run-length one, both with the file
    // header and packed; INT32_MIN has no positive negation, and the last size overflows when its
    // width and height are multiplied.
    for (const Size size : {Size{4, INT32_MIN}, Size{0, INT32_MIN}, Size{-1, INT32_MIN}, Size{INT32_MIN, 4},
                            Size{-4, 4}, Size{4, 0}, Size{INT32_MAX, -INT32_MAX}}) {
        for (std::string hostile : {bytes, ScratchFolder::Contents(huge)}) {
            memcpy(&hostile[18], &size.width, 4);
            memcpy(&hostile[22], &size.height, 4);
            EXPECT_FALSE(ReadBitmap(hostile)) << size.width << " x " << size.height;
            EXPECT_FALSE(ReadBitmap(hostile.substr(14), 0)) << size.width << " x " << size.height;
        }
    }
}

TEST(DIBReader, CorpusBitmapsDecodeAsImageMagickDecodesThem)
{
    SKIP_WITHOUT_CORPUS();
    int read = 0;
    for (const auto& entry : std::filesystem::directory_iterator(CorpusPath("jpeg-testimages"))) {
        if (entry.path().extension() != ".bmp")
            continue;
        const std::string bytes = ScratchFolder::Contents(entry.path().string());
        // The info header's size, read from the low two bytes of the field at byte 14: only 40
        // (info) and 12 (core) are read, and any other size must be refused.
        const uint32_t headerSize = uint8_t(bytes[14]) | uint8_t(bytes[15]) << 8;
        std::unique_ptr<TImageHandle> handle = ReadBitmap(bytes);
        if (headerSize != 40 && headerSize != 12) {
            EXPECT_FALSE(handle) << entry.path();
            continue;
        }
        ASSERT_TRUE(handle) << entry.path();
        EXPECT_EQ(VisibleRGBA(*handle), MagickRGB(entry.path().string())) << entry.path();
        read++;
    }
    // At least one corpus bitmap must have been read, so an empty folder cannot pass unnoticed.
    EXPECT_GT(read, 0);
}

}  // namespace
