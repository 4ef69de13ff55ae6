#include "editor/foundation/drawing/gif_code_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "editor/foundation/drawing/pixel_iterator.h"
#include "editor/foundation/drawing/pixmap.h"
#include "editor/foundation/drawing/tests/gif_data.h"
#include "testing/command_output.h"
#include "testing/corpus.h"
#include "testing/fuzz_mutator.h"
#include "testing/scratch_folder.h"
#include "testing/thrown_code.h"

namespace {

namespace fs = std::filesystem;

struct CodeCase {
    const char* name;
    unsigned char root;
    std::vector<unsigned short> codes;
    std::vector<uint8_t> pixels;
    int lastAnswer;  // -1: the last code throws kThrownUnsupportedOrOutOfRange
};

class GifCodeTableCases : public testing::TestWithParam<CodeCase> {};

TEST_P(GifCodeTableCases, WritesThePixelsOfEachCode)
{
    const CodeCase& c = GetParam();
    TGifCodeTable table;
    table.Reset(c.root);
    TPixelBuffer out(100);
    int answer = 0;
    const long thrown = ThrownCode([&] {
        for (unsigned short code : c.codes)
            answer = table.Decode(code, &out);
    });
    if (c.lastAnswer < 0)
        EXPECT_EQ(thrown, kThrownUnsupportedOrOutOfRange);
    else
        EXPECT_EQ(answer, c.lastAnswer);
    EXPECT_EQ(out.Take(), c.pixels);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, GifCodeTableCases,
    testing::Values(
        CodeCase{"NewEntryIsPrefixAndSuffix", 2, {4, 0, 1, 6, 5}, {0, 1, 0, 1}, 0},
        CodeCase{"CodeNotYetInTable", 2, {4, 1, 6}, {1, 1, 1}, 1},
        CodeCase{"CodeAboveNextCode", 2, {4, 0, 7}, {0}, -1},
        CodeCase{"NoLeadingClearCode", 2, {0, 1, 6, 5}, {0, 1, 0, 1}, 0},
        CodeCase{"RootCodeOfSize8", 8, {200, 256, 17, 257}, {200, 17}, 0},
        CodeCase{"ClearCodeMidStream", 2, {4, 1, 1, 4, 2, 6, 5}, {1, 1, 2, 2, 2}, 0},
        // A first code names no entry: after a reset, and after a clear code with old entries.
        CodeCase{"FirstCodeAboveEndCode", 2, {6}, {}, -1},
        CodeCase{"FirstCodeAfterClearNamesOldEntry", 2, {4, 1, 1, 1, 4, 6}, {1, 1, 1}, -1},
        CodeCase{"EndCodeAnswersZero", 3, {1, 9}, {1}, 0}),
    [](const testing::TestParamInfo<CodeCase>& info) { return std::string(info.param.name); });

// A pixel buffer that the code table can only write one pixel at a time.
struct OnePixelAtATime {
    int PutNextPixel(unsigned value) { return buffer.PutNextPixel(value); }
    TPixelBuffer buffer;
};

// Counts the pixels written and keeps the last.
struct PixelCount {
    int PutNextPixel(unsigned value)
    {
        count++;
        last = value;
        return 1;
    }
    size_t count = 0;
    unsigned last = 0;
};

TEST(GifCodeTable, WidthGrowsAsEntriesAreAdded)
{
    TGifCodeTable table;
    table.Reset(8);
    EXPECT_EQ(table.codeSize, 9);
    EXPECT_EQ(table.codeMask, 511);
    PixelCount out;
    table.Decode(0, &out);
    // Entries 258 to 510 leave the width at 9; entry 511 makes it 10.
    for (int entry = 258; entry < 511; entry++)
        table.Decode(0, &out);
    EXPECT_EQ(table.codeSize, 9);
    table.Decode(0, &out);
    EXPECT_EQ(table.codeSize, 10);
    EXPECT_EQ(table.codeMask, 1023);
    for (int entry = 512; entry < 4096; entry++)
        table.Decode(0, &out);
    EXPECT_EQ(table.codeSize, 12);
    EXPECT_EQ(table.codeMask, 4095);
    // The table is full: codes still decode, nothing is added, and 4096 names no entry.
    const size_t before = out.count;
    EXPECT_EQ(table.Decode(4095, &out), 1);
    EXPECT_EQ(out.count, before + 2);
    EXPECT_EQ(table.codeSize, 12);
    EXPECT_EQ(ThrownCode([&] { table.Decode(4096, &out); }), kThrownUnsupportedOrOutOfRange);
    EXPECT_EQ(out.count, before + 2);
    // A clear code starts over at the root width.
    table.Decode(256, &out);
    EXPECT_EQ(table.codeSize, 9);
    EXPECT_EQ(table.Decode(5, &out), 1);
    EXPECT_EQ(out.last, 5u);
}

// Each code the table does not hold yet makes the longest string so far; the last entry's
// string, the longest there can be, still fits the stack.
TEST(GifCodeTable, LongestStringsFitTheStack)
{
    for (int root : {0, 2, 8}) {
        TGifCodeTable table;
        table.Reset(static_cast<unsigned char>(root));
        PixelCount out;
        table.Decode(0, &out);
        const int clear = 1 << root;
        for (int code = clear + 2; code < 4096; code++)
            table.Decode(static_cast<unsigned short>(code), &out);
        const size_t before = out.count;
        table.Decode(4095, &out);
        EXPECT_EQ(out.count - before, size_t(4095 - clear)) << root;
        EXPECT_EQ(out.last, 0u);
    }
}

TEST(GifCodeTable, RootCodeSizesBeyondTheTablesAreRefused)
{
    for (int root : {12, 13, 200, 255}) {
        TGifCodeTable table;
        EXPECT_EQ(ThrownCode([&] { table.Reset(static_cast<unsigned char>(root)); }),
                  kThrownUnsupportedOrOutOfRange)
            << root;
        TPixelBuffer out(10);
        EXPECT_EQ(ThrownCode([&] { table.Decode(0, &out); }), kThrownUnsupportedOrOutOfRange);
        EXPECT_TRUE(out.Take().empty());
    }
    // The widest root size that fits: 12-bit codes from the start, clear code 2048.
    TGifCodeTable table;
    table.Reset(11);
    EXPECT_EQ(table.codeSize, 12);
    TPixelBuffer out(10);
    EXPECT_EQ(table.Decode(2047, &out), 1);
    EXPECT_EQ(table.Decode(2050, &out), 1);
    EXPECT_EQ(table.Decode(2049, &out), 0);
    EXPECT_EQ(out.Take(), (std::vector<uint8_t>{255, 255, 255}));
}

TEST(GifCodeTable, CodesBeforeResetAreRefused)
{
    TGifCodeTable table;
    TPixelBuffer out(10);
    EXPECT_EQ(ThrownCode([&] { table.Decode(0, &out); }), kThrownUnsupportedOrOutOfRange);
    EXPECT_TRUE(out.Take().empty());
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The palette indices of every image of the file in stream order, as giflib decodes them.
std::string GiflibIndices(const fs::path& gif)
{
    int status = 0;
    std::string out = Capture("giftext -r " + Quote(gif.string()), &status);
    EXPECT_EQ(status, 0) << gif;
    return out;
}

std::string OurIndices(const fs::path& gif)
{
    const std::string file = ReadFile(gif);
    const std::vector<TGifImageData> images = GifImages(file);
    EXPECT_FALSE(images.empty()) << gif;
    std::string all;
    for (const TGifImageData& image : images) {
        const std::vector<uint8_t> pixels = DecodeGifImage(image);
        EXPECT_EQ(pixels.size(), size_t(image.width) * image.height) << gif;
        all.append(pixels.begin(), pixels.end());
    }
    return all;
}

TEST(GifCodeTableOracle, CorpusGifsDecodeAsGiflibDecodesThem)
{
    SKIP_WITHOUT_CORPUS();
    int files = 0;
    for (const auto& entry : fs::directory_iterator(CorpusPath("gif-test-suite/gifs"))) {
        if (entry.path().extension() != ".gif")
            continue;
        files++;
        EXPECT_EQ(OurIndices(entry.path()), GiflibIndices(entry.path())) << entry.path();
    }
    EXPECT_GE(files, 10);
}

// The first frame of an animation, read through the global colour table, has the colours of
// its PNG.
TEST(GifCodeTableOracle, FirstFrameHasTheColoursOfItsPng)
{
    SKIP_WITHOUT_CORPUS();
    const std::string file = ReadFile(CorpusPath("gif-test-suite/gifs/animated_loop.gif"));
    const std::vector<TGifImageData> images = GifImages(file);
    ASSERT_FALSE(images.empty());
    ASSERT_TRUE(static_cast<unsigned char>(file[10]) & 0x80);
    const std::vector<uint8_t> pixels = DecodeGifImage(images[0]);
    std::string rgb;
    for (uint8_t index : pixels)
        rgb.append(file, 13 + 3 * index, 3);
    int status = 0;
    const std::string png = Capture(
        "convert " + Quote(CorpusPath("gif-test-suite/gifs/frames/animated_loop-0.png").string()) +
            " -depth 8 rgb:-",
        &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(rgb, png);
}

class GifCodeTableMadeFiles : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = new ScratchFolder();
        // Every root code size from 2 to 8, plain and interlaced, written by ImageMagick and
        // written again by giflib's encoder.
        for (int colours = 2; colours <= 256; colours *= 2) {
            for (const char* interlace : {"None", "GIF"}) {
                const std::string stem = folder->Path() + "/c" + std::to_string(colours) + interlace;
                const std::string made = stem + "-im.gif";
                const std::string remade = stem + "-giflib.gif";
                int status = 0;
                Capture("convert -size 173x61 -seed " + std::to_string(colours) + " plasma:fractal -colors " +
                            std::to_string(colours) + " -interlace " + interlace + " " + Quote(made),
                        &status);
                EXPECT_EQ(status, 0);
                Capture("gifbuild -d " + Quote(made) + " | gifbuild > " + Quote(remade), &status);
                EXPECT_EQ(status, 0);
                files.push_back(ReadFile(made));
                files.push_back(ReadFile(remade));
                names.push_back(made);
                names.push_back(remade);
            }
        }
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
        files.clear();
        names.clear();
    }
    static ScratchFolder* folder;
    static std::vector<std::string> files;  // the bytes of each file
    static std::vector<std::string> names;
};
ScratchFolder* GifCodeTableMadeFiles::folder = nullptr;
std::vector<std::string> GifCodeTableMadeFiles::files;
std::vector<std::string> GifCodeTableMadeFiles::names;

TEST_F(GifCodeTableMadeFiles, EveryCodeSizeDecodesAsGiflibDecodesIt)
{
    std::set<int> rootSizes;
    for (size_t i = 0; i < files.size(); i++) {
        for (const TGifImageData& image : GifImages(files[i]))
            rootSizes.insert(image.rootCodeSize);
        EXPECT_EQ(OurIndices(names[i]), GiflibIndices(names[i])) << names[i];
    }
    EXPECT_EQ(rootSizes, (std::set<int>{2, 3, 4, 5, 6, 7, 8}));
}

// Sub-blocks cut anywhere decode to a beginning of the whole image's pixels, or is refused.
TEST_F(GifCodeTableMadeFiles, TruncatedDataGivesABeginningOrIsRefused)
{
    for (size_t i = 0; i < files.size(); i++) {
        const TGifImageData image = GifImages(files[i]).at(0);
        const std::vector<uint8_t> whole = DecodeGifImage(image);
        for (size_t cut = 0; cut < image.blocks.size(); cut += 1 + cut / 8) {
            TGifImageData part = image;
            part.blocks = image.blocks.substr(0, cut);
            const std::vector<uint8_t> pixels = DecodeGifImage(part);
            ASSERT_LE(pixels.size(), whole.size());
            EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), whole.begin())) << names[i] << " cut " << cut;
        }
    }
}

// Mutated sub-blocks and root code sizes are decoded or refused with the table's own code; the
// sanitizer build shows that nothing is read or written outside the tables.
TEST_F(GifCodeTableMadeFiles, MutatedDataIsDecodedOrRefused)
{
    std::vector<TGifImageData> images;
    for (const std::string& file : files)
        images.push_back(GifImages(file).at(0));
    FuzzMutator mutator(20261217);
    int refused = 0;
    for (int round = 0; round < 2000; round++) {
        TGifImageData image = images[mutator.Below(images.size())];
        const TGifImageData& other = images[mutator.Below(images.size())];
        const std::string mutant = mutator.Mutate(std::string(image.blocks), std::string(other.blocks), 1 << 16);
        image.blocks = mutant;
        if (mutator.Below(8) == 0)
            image.rootCodeSize = static_cast<unsigned char>(mutator.Below(256));
        std::vector<uint8_t> pixels;
        const long thrown = ThrownCode([&] { pixels = DecodeGifImage(image); });
        if (thrown != -1) {
            EXPECT_EQ(thrown, kThrownUnsupportedOrOutOfRange);
            refused++;
        }
        EXPECT_LE(pixels.size(), size_t(image.width) * image.height);
        // Strings copied or written whole into runs give the pixels of one pixel at a time,
        // up to the code refused.
        const size_t limit = size_t(image.width) * image.height;
        TPixelBuffer inRuns(limit);
        OnePixelAtATime single{TPixelBuffer(limit)};
        TGifCodeTable table;
        const long thrownInRuns =
            ThrownCode([&] { DecodeGifData(table, image.rootCodeSize, image.blocks, &inRuns); });
        const long thrownSingly =
            ThrownCode([&] { DecodeGifData(table, image.rootCodeSize, image.blocks, &single); });
        EXPECT_EQ(thrownInRuns, thrown);
        EXPECT_EQ(thrownSingly, thrown);
        ASSERT_EQ(inRuns.Take(), single.buffer.Take()) << "round " << round;
    }
    EXPECT_GT(refused, 0);
}

}  // namespace

// Decoded through the pixel iterator into a pixmap, an interlaced image's rows land where GIF's
// four passes put them, a plain image's in order.
TEST_F(GifCodeTableMadeFiles, PixelIteratorsPlaceInterlacedRows)
{
    for (size_t i = 0; i < files.size(); i++) {
        const TGifImageData image = GifImages(files[i]).at(0);
        const bool interlaced = names[i].find("GIF-") != std::string::npos;
        std::unique_ptr<WPlatformPixmap> pixmap(NewPlatformPixmap(image.width, image.height, 8));
        {
            TGifCodeTable table;
            TPixelIterator out(pixmap.get());
            if (interlaced)
                out.SetInterlacedPass(1, 0);
            DecodeGifData(table, image.rootCodeSize, image.blocks, &out);
            EXPECT_TRUE(out.IsDone()) << names[i];
        }
        std::vector<int> rows;
        for (const auto& [first, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
            for (int y = first; y < image.height; y += step)
                rows.push_back(y);
        if (!interlaced)
            for (int y = 0; y < image.height; y++)
                rows[size_t(y)] = y;
        const std::vector<uint8_t> stream = DecodeGifImage(image);
        ASSERT_EQ(stream.size(), size_t(image.width) * size_t(image.height));
        for (int k = 0; k < image.height; k++)
            for (int x = 0; x < image.width; x++)
                ASSERT_EQ(pixmap->GetPixel(x, rows[size_t(k)]), stream[size_t(k) * size_t(image.width) + size_t(x)])
                    << names[i] << " row " << k;
    }
}
