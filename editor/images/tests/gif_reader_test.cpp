// The GIF reader against outside decoders: the composited frames shipped with the GIF test
// suite, and ImageMagick's pixels of GIFs made here by ImageMagick and giflib's tools.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/foundation/drawing/dib.h"
#include "editor/foundation/objects/thrown_codes.h"
#include "editor/images/tests/image_bytes.h"
#include "testing/command_output.h"
#include "testing/corpus.h"
#include "testing/scratch_folder.h"
#include "testing/thrown_code.h"

namespace {

namespace fs = std::filesystem;

// RGBA bytes of an image file (or of one frame, "x.gif[2]") as ImageMagick decodes it.
std::string MagickRGBA(const std::string& image, const std::string& options = "")
{
    int status = 0;
    std::string out = Capture("convert " + Quote(image) + " " + options + " -depth 8 rgba:-", &status);
    EXPECT_EQ(status, 0) << image;
    return out;
}

// Where two RGBA pictures differ, transparent pixels matching whatever colour they hold; empty
// when they agree.
std::string Difference(const std::string& got, const std::string& want, int32_t width)
{
    if (got.size() != want.size())
        return "sizes " + std::to_string(got.size()) + " and " + std::to_string(want.size());
    for (size_t i = 0; i < got.size(); i += 4) {
        const bool gotClear = got[i + 3] == 0, wantClear = want[i + 3] == 0;
        if (gotClear != wantClear || (!gotClear && got.compare(i, 3, want, i, 3) != 0)) {
            const size_t pixel = i / 4;
            char text[160];
            snprintf(text, sizeof text, "pixel (%zu, %zu): got %02x%02x%02x/%d, want %02x%02x%02x/%d",
                     pixel % size_t(width), pixel / size_t(width), uint8_t(got[i]), uint8_t(got[i + 1]),
                     uint8_t(got[i + 2]), uint8_t(got[i + 3]), uint8_t(want[i]), uint8_t(want[i + 1]),
                     uint8_t(want[i + 2]), uint8_t(want[i + 3]));
            return text;
        }
    }
    return "";
}

// The palette indices of the handle's picture, row by row.
std::string PixelIndexes(const TImageHandle& handle) {
    std::string out;
    CDIB* dib = handle.GetPixmap()->GetBitmap();
    for (int32_t y = 0; y < handle.GetHeight(); y++)
        out.append(reinterpret_cast<const char*>(dib->GetPixelAddress(0, y)), size_t(handle.GetWidth()));
    return out;
}

// Each frame of the handle's animation as it is shown, from its start.
std::vector<std::string> ShownFrames(TImageHandle& handle)
{
    std::vector<std::string> frames;
    if (!handle.IsAnimated())
        return {VisibleRGBA(handle)};
    handle.Rewind();
    uint32_t now = 0;
    for (uint32_t i = 0; i < handle.GetFrameCount(); i++) {
        handle.Step(now += 100000);
        frames.push_back(VisibleRGBA(handle));
    }
    return frames;
}

TEST(GifReader, EverySuiteGifShowsTheReferenceFrames)
{
    SKIP_WITHOUT_CORPUS();
    const fs::path folder = CorpusPath("gif-test-suite/gifs");
    int checked = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".gif")
            continue;
        const std::string name = entry.path().stem().string();
        std::unique_ptr<TImageHandle> handle = ReadGif(ScratchFolder::Contents(entry.path().string()));
        ASSERT_TRUE(handle) << name;
        int32_t problem = 0;
        EXPECT_TRUE(handle->GetLoadProblem(problem)) << name << " problem " << problem;
        const std::vector<std::string> frames = ShownFrames(*handle);
        std::vector<fs::path> references;
        if (fs::exists(folder / "frames" / (name + ".png")))
            references.push_back(folder / "frames" / (name + ".png"));
        for (int n = 0; fs::exists(folder / "frames" / (name + "-" + std::to_string(n) + ".png")); n++)
            references.push_back(folder / "frames" / (name + "-" + std::to_string(n) + ".png"));
        ASSERT_EQ(frames.size(), references.size()) << name;
        for (size_t n = 0; n < frames.size(); n++) {
            EXPECT_EQ(Difference(frames[n], MagickRGBA(references[n].string()), handle->GetWidth()), "")
                << references[n].filename();
            checked++;
        }
    }
    EXPECT_GE(checked, 40);
}

struct MadeGif {
    const char* name;
    const char* make;  // convert arguments before the output file
    const char* tool;  // a giflib command run on the made file, or null
};

// Every bit depth, odd and even code sizes, interlacing, transparency, sizes that are no
// multiple of the interlace step.
constexpr MadeGif kMadeGifs[] = {
    {"two_colours", "-size 33x17 -seed 1 plasma:fractal -colors 2", nullptr},
    {"four_colours", "-size 31x29 -seed 2 plasma:fractal -colors 4", nullptr},
    {"eight_colours", "-size 64x3 -seed 3 plasma:fractal -colors 8", nullptr},
    {"sixteen_colours", "-size 17x40 -seed 4 plasma:fractal -colors 16", nullptr},
    {"thirty_two_colours", "-size 50x50 -seed 5 plasma:fractal -colors 32", nullptr},
    {"sixty_four_colours", "-size 9x77 -seed 6 plasma:fractal -colors 64", nullptr},
    {"many_colours", "-size 120x90 -seed 7 plasma:fractal -colors 128", nullptr},
    {"full_palette", "-size 300x200 -seed 8 plasma:fractal -colors 256", nullptr},
    {"interlaced", "-size 41x37 -seed 9 plasma:fractal -colors 200 -interlace GIF", nullptr},
    {"interlaced_by_giftool", "-size 23x5 -seed 10 plasma:fractal -colors 7", "giftool -i 1"},
    {"interlaced_three_rows", "-size 19x3 -seed 11 plasma:fractal -colors 5", "giftool -i 1"},
    {"transparent", "-size 40x30 -seed 12 plasma:fractal -colors 30 -fill none -draw 'rectangle 5,5 20,20'",
     nullptr},
    {"transparent_by_gifbuild", "-size 40x30 -seed 13 plasma:fractal -colors 12",
     "gifbuild -d | sed 's/transparent index -1/transparent index 3/' | gifbuild"},
    {"rebuilt_by_gifbuild", "-size 77x13 -seed 14 plasma:fractal -colors 100", "gifbuild -d | gifbuild"},
    {"one_pixel", "-size 1x1 xc:red", nullptr},
};

TEST(GifReader, MadeGifsDecodeAsImageMagickDecodesThem)
{
    ScratchFolder folder;
    for (const MadeGif& made : kMadeGifs) {
        std::string path = folder.Path(std::string(made.name) + ".gif");
        int status = 0;
        Capture("convert " + std::string(made.make) + " " + Quote(path), &status);
        ASSERT_EQ(status, 0) << made.name;
        if (made.tool) {
            const std::string tooled = folder.Path(std::string(made.name) + "_tooled.gif");
            Capture("<" + Quote(path) + " " + made.tool + " >" + Quote(tooled), &status);
            ASSERT_EQ(status, 0) << made.name;
            path = tooled;
        }
        std::unique_ptr<TImageHandle> handle = ReadGif(ScratchFolder::Contents(path));
        ASSERT_TRUE(handle) << made.name;
        EXPECT_EQ(Difference(VisibleRGBA(*handle), MagickRGBA(path + "[0]"), handle->GetWidth()), "") << made.name;
    }
}

TEST(GifReader, AnimationsWithLocalPalettesShowEachFrameAsImageMagickComposesIt)
{
    ScratchFolder folder;
    const std::string frames[] = {
        // Frames of their own palettes, smaller than the screen, offset, one transparent.
        "-size 30x20 -seed 1 plasma:fractal -colors 4 \\( -size 10x8 xc:blue -colors 2 -repage +3+4 \\) "
        "\\( -size 12x12 -seed 2 plasma:fractal -colors 9 -repage +15+6 \\) -loop 0",
        "-dispose Background -size 24x24 xc:none -fill yellow -draw 'rectangle 0,0 15,15' \\( -size 8x8 xc:green -repage +2+2 \\) "
        "\\( -size 8x8 xc:navy -repage +12+12 \\) -loop 3",
        "-dispose Previous -size 24x24 -seed 3 plasma:fractal -colors 16 \\( -size 8x8 xc:green -repage +2+2 \\) "
        "\\( -size 8x8 xc:red -repage +12+12 \\) -loop 0",
    };
    int n = 0;
    for (const std::string& make : frames) {
        const std::string path = folder.Path("anim" + std::to_string(n++) + ".gif");
        int status = 0;
        Capture("convert " + make + " " + Quote(path), &status);
        ASSERT_EQ(status, 0) << make;
        std::unique_ptr<TImageHandle> handle = ReadGif(ScratchFolder::Contents(path));
        ASSERT_TRUE(handle) << make;
        ASSERT_TRUE(handle->IsAnimated()) << make;
        const std::vector<std::string> shown = ShownFrames(*handle);
        const std::string want = MagickRGBA(path, "-coalesce");
        ASSERT_EQ(want.size(), shown.size() * shown[0].size()) << make;
        for (size_t i = 0; i < shown.size(); i++) {
            EXPECT_EQ(Difference(shown[i], want.substr(i * shown[i].size(), shown[i].size()), handle->GetWidth()), "")
                << make << " frame " << i;
        }
    }
}

// A GIF of one w x h image at (left, top) on a screen, the image's pixels all index 1 of a
// 2-colour global table (black, red), built from its bytes (ImageMagick moves offsets into the
// picture when it reads).
std::string OffsetGif(int screenW, int screenH, int left, int top, int w, int h)
{
    std::string gif = "GIF89a";
    auto word = [&](int v) { gif += char(v & 255); gif += char(v >> 8); };
    word(screenW);
    word(screenH);
    gif += '\x80';  // a global table of two entries
    gif += '\0';
    gif += '\0';
    gif += std::string("\0\0\0\xFF\0\0", 6);
    gif += ',';
    word(left);
    word(top);
    word(w);
    word(h);
    gif += '\0';
    // Root size 2: clear, then index 1 for every pixel as single root codes, 3 bits each.
    gif += '\x02';
    std::string data;
    uint32_t bits = 0;
    int count = 0;
    const int size = 3;
    auto put = [&](int code) {
        bits |= uint32_t(code) << count;
        count += size;
        while (count >= 8) {
            data += char(bits & 255);
            bits >>= 8;
            count -= 8;
        }
    };
    // A clear code before the table would widen the codes to 4 bits.
    put(4);
    int next = 6;
    bool first = true;
    for (int i = 0; i < w * h; i++) {
        if (next == 7) {
            put(4);
            next = 6;
            first = true;
        }
        put(1);
        if (!first)
            next++;
        first = false;
    }
    put(5);
    if (count > 0)
        data += char(bits & 255);
    for (size_t at = 0; at < data.size(); at += 255) {
        const std::string piece = data.substr(at, 255);
        gif += char(piece.size());
        gif += piece;
    }
    gif += '\0';
    gif += ';';
    return gif;
}

TEST(GifReader, StillImageIsPlacedAtItsOffset)
{
    // Inside the screen, reaching past its right and bottom edges, and wholly outside.
    struct Case { int left, top, w, h; };
    for (const Case c : {Case{5, 7, 10, 4}, Case{25, 15, 10, 10}, Case{40, 0, 3, 3}}) {
        std::unique_ptr<TImageHandle> handle = ReadGif(OffsetGif(30, 20, c.left, c.top, c.w, c.h));
        ASSERT_TRUE(handle);
        ASSERT_EQ(handle->GetWidth(), 30);
        ASSERT_EQ(handle->GetHeight(), 20);
        for (int y = 0; y < 20; y++) {
            for (int x = 0; x < 30; x++) {
                const bool inside = x >= c.left && x < c.left + c.w && y >= c.top && y < c.top + c.h;
                ASSERT_EQ(handle->GetPixmap()->GetPixel(x, y), inside ? 1u : 0u) << x << "," << y;
            }
        }
        int32_t problem = 0;
        EXPECT_TRUE(handle->GetLoadProblem(problem));
    }
}

TEST(GifReader, GifCutShortIsReportedAsCutShort)
{
    SKIP_WITHOUT_CORPUS();
    for (const char* name : {"static_nontransparent.gif", "animated_loop_interlaced.gif"}) {
        const std::string whole = ScratchFolder::Contents(CorpusPath(std::string("gif-test-suite/gifs/") + name));
        int32_t problem = 0;
        ASSERT_TRUE(ReadGif(whole)->GetLoadProblem(problem)) << name;
        EXPECT_EQ(problem, kLoadProblemNone);
        // Every cut after the screen descriptor and colour table, the trailer's included.
        const size_t tables = whole[10] & 0x80 ? 3u << ((whole[10] & 7) + 1) : 0;
        for (size_t cut = 13 + tables; cut < whole.size(); cut++) {
            std::unique_ptr<TImageHandle> handle = ReadGif(whole.substr(0, cut));
            ASSERT_TRUE(handle) << name << " cut at " << cut;
            EXPECT_FALSE(handle->GetLoadProblem(problem)) << name << " cut at " << cut;
            EXPECT_EQ(problem, kLoadProblemCutShort) << name << " cut at " << cut;
            EXPECT_FALSE(handle->IsLoadedWhole());
        }
    }
}

TEST(GifReader, GifCutInItsDataKeepsTheDecodedPixelsAndNothingElse) {
    ScratchFolder folder;
    for (const char* make : {"-size 300x200 -seed 21 plasma:fractal -colors 256",
                             "-size 301x7 -seed 22 plasma:fractal -colors 16"}) {
        const std::string path = folder.Path("cut.gif");
        int status = 0;
        Capture("convert " + std::string(make) + " " + Quote(path), &status);
        ASSERT_EQ(status, 0) << make;
        const std::string whole = ScratchFolder::Contents(path);
        std::unique_ptr<TImageHandle> full = ReadGif(whole);
        ASSERT_TRUE(full) << make;
        const int32_t width = full->GetWidth(), height = full->GetHeight();
        // The pixels a cut decodes are those of the whole picture up to some pixel, in file
        // order; the rest keep the cleared picture's index 0, and a later cut decodes no fewer.
        const std::string fullPixels = PixelIndexes(*full);
        int64_t decoded = 0;
        for (size_t cut = whole.size() / 3; cut < whole.size() - 2; cut += whole.size() / 40) {
            std::unique_ptr<TImageHandle> handle = ReadGif(whole.substr(0, cut));
            ASSERT_TRUE(handle) << make << " cut at " << cut;
            const std::string pixels = PixelIndexes(*handle);
            ASSERT_EQ(pixels.size(), fullPixels.size());
            const size_t same = size_t(std::mismatch(pixels.begin(), pixels.end(), fullPixels.begin()).first -
                                       pixels.begin());
            EXPECT_EQ(pixels.find_first_not_of('\0', same), std::string::npos)
                << make << " cut at " << cut << " after " << same << " pixels";
            EXPECT_GE(int64_t(same), decoded) << make << " cut at " << cut;
            decoded = int64_t(same);
        }
        EXPECT_GT(decoded, int64_t(width) * height / 2) << make;
        EXPECT_LT(decoded, int64_t(width) * height) << make;
    }
}

// A GIF of count images of w x h, each of index 1 (or no data for an empty one), on a screen of
// screenW x screenH with a black and white table.
std::string FramesGif(int screenW, int screenH, int count, int w, int h)
{
    std::string gif = "GIF89a";
    auto word = [&](int v) {
        gif += char(v & 255);
        gif += char(v >> 8);
    };
    word(screenW);
    word(screenH);
    gif += '\x80';
    gif += '\0';
    gif += '\0';
    gif += std::string("\0\0\0\xFF\xFF\xFF", 6);
    // Root size 2: clear, index 1, end, at 3 bits each; the codes stay 3 bits wide for a pixel.
    std::string data = w * h == 0 ? std::string("\x02\0", 2) : std::string("\x02\x02\x4C\x01\0", 5);
    for (int i = 0; i < count; i++) {
        gif += ',';
        word(0);
        word(0);
        word(w);
        word(h);
        gif += '\0';
        gif += data;
    }
    gif += ';';
    return gif;
}

TEST(GifReader, EmptyAndTinyFramesCountAgainstTheAnimationLimit)
{
    struct Case {
        const char* name;
        int screen, count, side;
        bool animated;
    };
    ScratchFolder folder;
    for (const Case c : {Case{"HalfAMillionEmptyImages", 10, 500000, 0, false},
                         Case{"AHundredThousandOnePixelImages", 1, 100000, 1, false},
                         Case{"ThreeHundredOnePixelImages", 1, 300, 1, true},
                         Case{"ThreeHundredEmptyImages", 10, 300, 0, true}}) {
        const std::string gif = FramesGif(c.screen, c.screen, c.count, c.side, c.side);
        std::unique_ptr<TImageHandle> handle = ReadGif(gif);
        ASSERT_TRUE(handle) << c.name;
        EXPECT_EQ(bool(handle->IsAnimated()), c.animated) << c.name;
        // Frame records never take more memory than the pixels of the largest animation.
        EXPECT_LE(handle->GetFrameCount() * sizeof(TAnimationFrame), size_t(kMostAnimationPixels)) << c.name;
        int32_t problem = 0;
        handle->GetLoadProblem(problem);
        if (c.animated) {
            EXPECT_EQ(problem, kLoadProblemNone) << c.name;
            // As many frames as giflib finds images.
            const std::string path = folder.Path("frames.gif");
            ScratchFolder::Put(path, gif);
            int status = 0;
            const std::string text = Capture("giftext " + Quote(path), &status);
            ASSERT_EQ(status, 0) << c.name;
            size_t images = 0;
            for (size_t at = text.find("Image #"); at != std::string::npos; at = text.find("Image #", at + 1))
                images++;
            EXPECT_EQ(handle->GetFrameCount(), images) << c.name;
        } else {
            // Shown as its first image.
            EXPECT_EQ(problem, kLoadProblemAnimationTooBig) << c.name;
            EXPECT_EQ(handle->GetFrameCount(), 0u) << c.name;
            EXPECT_EQ(handle->GetWidth(), c.screen) << c.name;
            EXPECT_EQ(handle->GetHeight(), c.screen) << c.name;
        }
    }
}

TEST(GifReader, HostileHeadersAreRefused)
{
    // A screen of 65535 x 65535 over a few bytes of data is refused before its pixels are made.
    std::string huge = OffsetGif(30, 20, 0, 0, 3, 3);
    huge[6] = huge[7] = huge[8] = huge[9] = '\xFF';
    EXPECT_EQ(ReadGif(huge), nullptr);
    // A pixel-aspect byte other than 0, 1 and 49.
    std::string aspect = OffsetGif(30, 20, 0, 0, 3, 3);
    aspect[12] = 7;
    EXPECT_EQ(ReadGif(aspect), nullptr);
    // A root code size above 11 and a code above the next free one are corrupt data.
    std::string root = OffsetGif(30, 20, 0, 0, 3, 3);
    root[13 + 6 + 10] = 12;
    EXPECT_EQ(ThrownCode([&] { ReadGif(root); }), kThrownUnsupportedOrOutOfRange);
    std::string code = OffsetGif(30, 20, 0, 0, 3, 3);
    code[13 + 6 + 12] = char(0x3C);  // clear, then the unwritten code 7
    EXPECT_EQ(ThrownCode([&] { ReadGif(code); }), kThrownUnsupportedOrOutOfRange);
    EXPECT_FALSE(TGifReader().ReadHeader(StreamOver("GIF88a").get()));
}

}  // namespace
