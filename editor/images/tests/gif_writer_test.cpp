// The GIF writer: what it writes opens in giftext and decodes, in ImageMagick and in the
// reader, to the pixels written; the bytes of its headers.

#include <gtest/gtest.h>

#include <math.h>

#include <array>
#include <string>
#include <vector>

#include "editor/foundation/drawing/dib.h"
#include "editor/foundation/drawing/dib_pal.h"

#include "editor/foundation/text/memory_buffer.h"
#include "editor/images/gif_writer.h"
#include "editor/images/tests/image_bytes.h"
#include "testing/command_output.h"
#include "testing/corpus.h"
#include "testing/scratch_folder.h"

namespace {

// Writes the handle through TGifWriter into a memory buffer that starts at 64 bytes, and answers
// the bytes from the start of the buffer up to the stream's position. A stream left in a bad state
// fails the expectation, but whatever was written is still answered.
std::string Written(TImageHandle& handle, int interlaced)
{
    TMemoryBuffer* buffer = new TMemoryBuffer(64);
    TOutputStream out(buffer);
    TGifWriter::Write(&handle, &out, interlaced);
    EXPECT_EQ(out.state, kStreamGood);
    // The stream's position, not the buffer's capacity, bounds the answer, so spare room in the
    // buffer never shows up as trailing bytes.
    return std::string(buffer->GetData(), size_t(out.GetPosition()));
}

// A GIF made by ImageMagick, as the reader reads it.
std::unique_ptr<TImageHandle> Made(const ScratchFolder& folder, const std::string& make)
{
    const std::string path = folder.Path("made.gif");
    int status = 0;
    // Only the output path is quoted. `make` goes to the shell as it stands, so its options split
    // into words and its own quotes, such as the draw command's, are kept together. Every call
    // writes made.gif again, and the file is read before this function returns.
    Capture("convert " + make + " " + Quote(path), &status);
    EXPECT_EQ(status, 0) << make;
    return ReadGif(ScratchFolder::Contents(path));
}

// Checks the written file with giftext and ImageMagick; answers its bytes.
std::string CheckWritten(const ScratchFolder& folder, TImageHandle& handle, int interlaced, const std::string& what)
{
    // Each call overwrites written.gif. The still-image test reads that file straight afterwards,
    // so the order of these calls matters. giftext's stderr is merged into its output so that a
    // failure message shows up in the expectation's text.
    const std::string gif = Written(handle, interlaced);
    const std::string path = folder.Path("written.gif");
    ScratchFolder::Put(path, gif);
    int status = 0;
    const std::string text = Capture("giftext " + Quote(path) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << what << "\n" << text;
    EXPECT_NE(text.find("GIF file terminated normally"), std::string::npos) << what << "\n" << text;
    return gif;
}

TEST(GifWriter, WrittenStillImagesOpenInGiftextAndDecodeToThePixelsWritten)
{
    ScratchFolder folder;
    const char* const kMakes[] = {
        "-size 33x17 -seed 1 plasma:fractal -colors 2",
        "-size 31x29 -seed 2 plasma:fractal -colors 5",
        "-size 64x9 -seed 3 plasma:fractal -colors 16",
        "-size 300x200 -seed 4 plasma:fractal -colors 256",
        "-size 40x30 -seed 5 plasma:fractal -colors 30 -fill none -draw 'rectangle 5,5 20,20'",
        "-size 1x1 xc:red",
    };
    for (const char* make : kMakes) {
        for (int interlaced = 0; interlaced < 2; interlaced++) {
            std::unique_ptr<TImageHandle> handle = Made(folder, make);
            ASSERT_TRUE(handle) << make;
            const std::string pixels = VisibleRGBA(*handle);
            CheckWritten(folder, *handle, interlaced, make);
            int status = 0;
            const std::string magick =
                Capture("convert " + Quote(folder.Path("written.gif")) + "[0] -depth 8 rgba:-", &status);
            ASSERT_EQ(status, 0);
            ASSERT_EQ(magick.size(), pixels.size()) << make;
            for (size_t i = 0; i < pixels.size(); i += 4) {
                // VisibleRGBA answers alpha as 0 or 255, so alpha is compared only as clear or
                // not. The colour bytes of a clear pixel may differ between decoders, so they are
                // compared only where the pixel shows.
                ASSERT_EQ(magick[i + 3] == 0, pixels[i + 3] == 0) << make << " pixel " << i / 4;
                if (pixels[i + 3] != 0)
                    ASSERT_EQ(magick.compare(i, 3, pixels, i, 3), 0) << make << " pixel " << i / 4;
            }
            std::unique_ptr<TImageHandle> back = ReadGif(ScratchFolder::Contents(folder.Path("written.gif")));
            ASSERT_TRUE(back);
            EXPECT_EQ(VisibleRGBA(*back), pixels) << make;
            // The flag passed to the writer, 0 or 1, must come back from the reader as the
            // handle's interlace state.
            EXPECT_EQ(back->IsInterlaced(), interlaced);
        }
    }
}

TEST(GifWriter, WrittenAnimationsShowTheSameFrames)
{
    SKIP_WITHOUT_CORPUS();
    ScratchFolder folder;
    for (const char* name : {"animated_loop_interlaced.gif", "animated_transparent_frame_restoreprev_loop.gif",
                             "animated_transparent_loop_frames_out_of_bounds.gif"}) {
        std::unique_ptr<TImageHandle> handle =
            ReadGif(ScratchFolder::Contents(CorpusPath(std::string("gif-test-suite/gifs/") + name)));
        ASSERT_TRUE(handle && handle->IsAnimated()) << name;
        std::vector<std::string> frames;
        handle->Rewind();
        // The clock moves on 1000 for each of the GetFrameCount steps, and the picture after each
        // step is recorded. That picture is composed, so it covers restore-previous disposal and
        // frames lying out of bounds. The read-back handle is replayed on the same schedule, so
        // both are compared at the same moments.
        uint32_t now = 0;
        for (uint32_t i = 0; i < handle->GetFrameCount(); i++) {
            handle->Step(now += 1000);
            frames.push_back(VisibleRGBA(*handle));
        }
        // The handle is written after it has been played through. The written frames must still
        // match when the file is played again from the start.
        const std::string gif = CheckWritten(folder, *handle, 0, name);
        std::unique_ptr<TImageHandle> back = ReadGif(gif);
        ASSERT_TRUE(back && back->IsAnimated()) << name;
        ASSERT_EQ(back->GetFrameCount(), frames.size());
        EXPECT_EQ(back->GetLoopCount(), handle->GetLoopCount());
        back->Rewind();
        now = 0;
        for (size_t i = 0; i < frames.size(); i++) {
            back->Step(now += 1000);
            EXPECT_EQ(VisibleRGBA(*back), frames[i]) << name << " frame " << i;
        }
    }
}

// A 32-bit handle of width x height whose pixel (x, y) has the colour rgb(x, y).
template <typename Colour>
std::unique_ptr<TImageHandle> DeepPicture(int32_t width, int32_t height, Colour rgb)
{
    // Answers null when the back pixmap cannot be given a 32-bit bitmap, so callers must check the
    // result before using it.
    auto handle = std::make_unique<TImageHandle>(width, height, 32);
    TPixmap* pixmap = handle->GetBackPixmap();
    if (pixmap == nullptr || !pixmap->EnsureBitmap() || pixmap->GetBitmap()->GetBitCount() != 32)
        return nullptr;
    for (int32_t y = 0; y < height; y++) {
        for (int32_t x = 0; x < width; x++) {
            const uint32_t c = rgb(x, y);
            uint8_t* p = pixmap->GetBitmap()->GetPixelAddress(x, y);
            // The bytes are stored blue, green, red, then 0. For 0x3C8AF0 that is F0, 8A, 3C, 00.
            p[0] = uint8_t(c), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c >> 16), p[3] = 0;
        }
    }
    return handle;
}

// Without a program palette a deep picture is written in a palette of its own: its own colours
// when it has at most 256, which giflib then decodes exactly, else a median cut close to them.
TEST(GifWriter, DeepPicturesWithoutAProgramPaletteAreWrittenInAPaletteOfTheirOwn)
{
    // The expected results hold only when no program palette is installed, because the writer
    // would otherwise use that palette.
    ASSERT_EQ(GetProgramPalette(), nullptr);
    ScratchFolder folder;
    struct Case {
        const char* name;
        int32_t width, height;
        uint32_t (*rgb)(int32_t x, int32_t y);
        bool exact;
    };
    // EveryOneOf256 pairs red x*16 with green y*16 over a 16x16 picture, which gives exactly 256
    // distinct colours, the most an own palette can hold exactly. Gradients has 96 reds and 64
    // greens, up to 6144 colours, so it needs median cut and is not exact.
    const Case cases[] = {
        {"OneColour", 1, 1, [](int32_t, int32_t) { return 0x3C8AF0u; }, true},
        {"FiveStripes", 23, 11,
         [](int32_t x, int32_t) { return std::array<uint32_t, 5>{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x102030}[x % 5]; },
         true},
        {"EveryOneOf256", 16, 16, [](int32_t x, int32_t y) { return uint32_t(x * 16 << 16 | y * 16 << 8 | (x ^ y) * 7); },
         true},
        {"Gradients", 96, 64,
         [](int32_t x, int32_t y) { return uint32_t(x * 255 / 95 << 16 | y * 255 / 63 << 8 | (x + y) * 255 / 158); },
         false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TImageHandle> handle = DeepPicture(c.width, c.height, c.rgb);
        ASSERT_TRUE(handle) << c.name;
        CheckWritten(folder, *handle, 0, c.name);
        int status = 0;
        const std::string rgbPath = folder.Path("giflib.rgb");
        // The -1 option makes gif2rgb write one file of red, green, blue triples, row by row, so
        // the file has three bytes for each pixel.
        Capture("gif2rgb -1 -o " + Quote(rgbPath) + " " + Quote(folder.Path("written.gif")), &status);
        ASSERT_EQ(status, 0) << c.name;
        const std::string theirs = ScratchFolder::Contents(rgbPath);
        ASSERT_EQ(theirs.size(), size_t(c.width) * size_t(c.height) * 3) << c.name;
        double squares = 0;
        for (int32_t y = 0; y < c.height; y++) {
            for (int32_t x = 0; x < c.width; x++) {
                const uint32_t want = c.rgb(x, y);
                const size_t at = (size_t(y) * size_t(c.width) + size_t(x)) * 3;
                for (int k = 0; k < 3; k++) {
                    // Channel k of the wanted colour is taken from bit 16-8k. For 0x3C8AF0 and k=1
                    // that is 0x8A, the green byte.
                    const int d = int(uint8_t(theirs[at + size_t(k)])) - int(uint8_t(want >> (16 - 8 * k)));
                    if (c.exact)
                        ASSERT_EQ(d, 0) << c.name << " pixel (" << x << ", " << y << ") channel " << k;
                    squares += double(d) * d;
                }
            }
        }
        if (!c.exact) {
            const double mean = squares / (double(c.width) * c.height * 3);
            // This is the peak signal-to-noise ratio. Needing 30 dB means the mean squared error
            // may be at most 65025/1000, about 65, which is roughly 8 levels RMS. The floor of
            // 1e-9 keeps log10 finite when the error is zero.
            EXPECT_GE(10 * log10(255.0 * 255.0 / std::max(mean, 1e-9)), 30.0) << c.name;
        }
    }
}

// A deep picture too large to bring into eight bits is refused with the stream's error, and
// nothing is written.
TEST(GifWriter, ADeepPictureThatCannotBeMadeEightBitsDeepIsRefused)
{
    ASSERT_EQ(GetProgramPalette(), nullptr);
    // 60000 by 60000 is 3.6e9 pixels. The writer must leave the stream in an error state with the
    // buffer still empty.
    TImageHandle huge(60000, 60000, 32);
    ASSERT_NE(huge.GetBackPixmap(), nullptr);
    TMemoryBuffer* buffer = new TMemoryBuffer(64);
    TOutputStream out(buffer);
    TGifWriter::Write(&huge, &out, 0);
    EXPECT_NE(out.state, kStreamGood);
    EXPECT_EQ(buffer->GetLength(), 0u);
}

TEST(GifWriter, HeaderBytes)
{
    ScratchFolder folder;
    struct Case {
        const char* make;
        unsigned char packed;
        size_t tableBytes;
        char codeSize;
    };
    // Byte 10 is the screen descriptor's packed field: 0x80 marks a global table, bits 4-6 hold
    // the colour resolution, and bits 0-2 hold n for a table of 2^(n+1) entries. Two colours give
    // 0x80, which is 2 entries, 6 bytes and code size 2. 0xF7 gives 256 entries, 768 bytes and
    // code size 8.
    for (const Case c : {Case{"-size 4x4 xc:red xc:blue +append", 0x80, 6, 2},
                         Case{"-size 32x32 -seed 1 plasma:fractal -colors 256", 0xF7, 768, 8}}) {
        std::unique_ptr<TImageHandle> handle = Made(folder, c.make);
        ASSERT_TRUE(handle) << c.make;
        const std::string gif = Written(*handle, 0);
        // The signature and screen descriptor take 13 bytes. The image descriptor is ',' plus 9
        // bytes, so offset 10 past the ',' holds the LZW minimum code size. This bound keeps every
        // index read below inside the string.
        ASSERT_GT(gif.size(), 13 + c.tableBytes + 11);
        EXPECT_EQ(gif.substr(0, 6), "GIF89a");
        EXPECT_EQ(uint8_t(gif[10]), c.packed) << c.make;
        EXPECT_EQ(gif[13 + c.tableBytes], ',') << c.make;
        EXPECT_EQ(gif[13 + c.tableBytes + 10], c.codeSize) << c.make;
        // A zero block terminator and then the ';' trailer must end the file.
        EXPECT_EQ(gif.substr(gif.size() - 2), std::string("\0;", 2));
    }
    // Five colours fill a table of eight, the last three black.
    std::unique_ptr<TImageHandle> five = Made(folder, "-size 31x29 -seed 2 plasma:fractal -colors 5");
    ASSERT_TRUE(five);
    const std::string gif = Written(*five, 0);
    // 0x80|2<<4|2 is 0xA2, which gives 8 entries, or 24 bytes. Entries 5 to 7 start at 13+15 and
    // span 9 bytes.
    EXPECT_EQ(uint8_t(gif[10]), 0x80 | 2 << 4 | 2);
    EXPECT_EQ(gif.substr(13 + 15, 9), std::string(9, '\0'));
}

TEST(GifWriter, LoopCounts)
{
    ScratchFolder folder;
    // 65535 is the reader's endless loop (a stored 0 or none), written as 0.
    for (const auto& [loops, stored] : {std::pair{0xFFFF, 0}, std::pair{5, 5}}) {
        std::unique_ptr<TImageHandle> handle = Made(folder, "-size 4x4 xc:red xc:blue");
        ASSERT_TRUE(handle && handle->IsAnimated());
        handle->SetLoopCount(uint16_t(loops));
        const std::string gif = Written(*handle, 0);
        const size_t at = gif.find("NETSCAPE2.0");
        ASSERT_NE(at, std::string::npos);
        // After "NETSCAPE2.0" come the sub-block length 3 and the sub-block id 1, so the
        // little-endian loop count sits at offsets 13 and 14 from the identifier.
        EXPECT_EQ(uint8_t(gif[at + 13]) | uint8_t(gif[at + 14]) << 8, stored) << loops;
        // A stored 0 must be read back as the reader's endless 0xFFFF, and 5 as 5.
        EXPECT_EQ(ReadGif(gif)->GetLoopCount(), loops);
    }
}

}  // namespace
