/*
 * Checks reading and writing BMP data with CDIB against files that ImageMagick makes or converts.
 * DibFiles writes the files once into a scratch folder shared by every test of the suite. Some
 * come from ImageMagick and a seeded plasma, others are built by hand from those, and all are
 * named in a list. Reads are compared pixel by pixel with ImageMagick's raw RGB, and written files
 * are read back by both. Damaged, mutated and impossible headers must be refused without changing
 * the bitmap. Read turns every form into a top-down, uncompressed 8-bit or 32-bit bitmap.
 */
#include "editor/foundation/drawing/dib.h"

#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "editor/foundation/drawing/little_endian.h"
#include "editor/foundation/text/file_stream.h"
#include "editor/foundation/text/memory_buffer.h"
#include "editor/foundation/text/stream.h"
#include "testing/command_output.h"
#include "testing/fuzz_mutator.h"
#include "testing/scratch_folder.h"

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

int ReadBytes(CDIB& dib, const std::string& bytes, int withFileHeader = 1)
{
    // The bytes go into a memory buffer that Read takes from the start; withFileHeader 0 means
    // they begin at the info header.
    TInputStream in(new TMemoryBuffer(int(bytes.size()) + 1));
    auto* memory = static_cast<TMemoryBuffer*>(in.buffer);
    memory->Write(bytes.data(), int(bytes.size()));
    memory->Rewind();
    return dib.Read(in, withFileHeader);
}

std::string WriteBytes(const CDIB& dib)
{
    // Write must report 1, and the buffer is rewound so that the whole written length is read out.
    TOutputStream out(new TMemoryBuffer(1 << 16));
    EXPECT_EQ(dib.Write(&out), 1);
    auto* memory = static_cast<TMemoryBuffer*>(out.buffer);
    memory->Rewind();
    return std::string(memory->GetData(), size_t(memory->GetLength()));
}

// The pixels as red, green, blue bytes, top row first. A bitmap has no alpha: the fourth byte
// of a 32-bit pixel is unused.
std::string Rgb(const CDIB& dib)
{
    std::string out;
    for (int y = 0; y < dib.GetAbsHeight(); y++) {
        for (int x = 0; x < dib.GetWidth(); x++) {
            // Only 8-bit and 32-bit bitmaps reach here. 8-bit pixels go through the colour table;
            // the rest are taken as 32-bit values with red in bits 16 to 23.
            const uint32_t v = dib.GetBitCount() == 8 ? dib.GetColorEntry(int(dib.GetPixel(x, y))) : dib.GetPixel(x, y);
            out += char(v >> 16);
            out += char(v >> 8);
            out += char(v);
        }
    }
    return out;
}

std::string MagickRgb(const std::string& path)
{
    int status = 0;
    // ImageMagick writes raw 8-bit red, green and blue bytes, top row first, in the order Rgb
    // uses.
    std::string out = Capture("convert " + Quote(path) + " -depth 8 rgb:-", &status);
    EXPECT_EQ(status, 0) << path;
    return out;
}

void Put(std::string& s, size_t at, uint32_t value, int count)
{
    // Writes the low count bytes of value, least significant first, as BMP fields are stored.
    for (int i = 0; i < count; i++)
        s[at + i] = char(value >> (8 * i));
}

uint32_t Get(const std::string& s, size_t at, int count)
{
    return ReadLittleEndian(reinterpret_cast<const uint8_t*>(s.data()) + at, count);
}

// A BMP file of the given info header fields, masks or colour table, and pixel data.
std::string Bmp(int32_t width, int32_t height, int bits, uint32_t compression, const std::string& table,
                const std::string& data)
{
    // A 14-byte file header and a 40-byte info header; fields not set stay zero.
    std::string file(54, '\0');
    file[0] = 'B';
    file[1] = 'M';
    // Offset 2 is the file size, and offset 10 is where the pixels start, after the table.
    Put(file, 2, uint32_t(54 + table.size() + data.size()), 4);
    Put(file, 10, uint32_t(54 + table.size()), 4);
    Put(file, 14, 40, 4);
    Put(file, 18, uint32_t(width), 4);
    Put(file, 22, uint32_t(height), 4);
    Put(file, 26, 1, 2);
    Put(file, 28, uint32_t(bits), 2);
    Put(file, 30, compression, 4);
    Put(file, 34, uint32_t(data.size()), 4);
    // Above 8 bits the table passed here holds bit masks, so no colour count is set.
    if (bits <= 8)
        Put(file, 46, uint32_t(table.size() / 4), 4);
    return file + table + data;
}

class DibFiles : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The folder is made once for the suite and removed in TearDownTestSuite; the fixed seed
        // makes the plasma the same on each run.
        folder = new ScratchFolder();
        struct Made {
            const char* name;
            const char* options;
        };
        for (const Made& m : {Made{"bits1", "-colors 2 -type Palette BMP3"},
                              Made{"bits4", "-colors 16 -type Palette BMP3"},
                              Made{"bits8", "-colors 200 -type Palette -compress None BMP3"},
                              Made{"rle8", "-colors 200 -type Palette -compress RLE BMP3"},
                              Made{"bits24", "BMP3"},
                              Made{"bits32", "-define bmp3:alpha=true -alpha on BMP3"},
                              Made{"os2_bits1", "-colors 2 -type Palette BMP2"},
                              Made{"os2_bits4", "-colors 16 -type Palette BMP2"},
                              Made{"os2_bits8", "-colors 256 -type Palette BMP2"},
                              Made{"os2_bits24", "BMP2"}}) {
            const std::string path = Path(m.name);
            int status = 0;
            // 37 is an odd width, so rows of 1, 4, 8, 16 and 24 bits all carry padding.
            Capture("convert -size 37x23 -seed 11 plasma:fractal " + std::string(m.options) + ":" + Quote(path),
                    &status);
            EXPECT_EQ(status, 0) << m.name;
            names.push_back(m.name);
        }
        // Rows of one colour, which RLE8 packs well below their stored size.
        Capture("convert -size 37x23 gradient:red-blue -colors 200 -type Palette -compress RLE BMP3:" +
                Quote(Path("rle8_rows")));
        names.push_back("rle8_rows");
        MakeByHand();
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
        names.clear();
    }
    static std::string Path(const std::string& name) { return folder->Path() + "/" + name + ".bmp"; }

    // Forms ImageMagick does not write, made from its 24-bit and 4-bit files.
    static void MakeByHand()
    {
        const std::string rgb = ReadFile(Path("bits24"));
        const int w = 37, h = 23;
        // BMP rows are padded to four bytes, so 37 pixels of 3 bytes are 111 bytes stored in 112;
        // the pixels are taken to start at byte 54.
        const size_t line24 = (w * 3 + 3) / 4 * 4;
        std::string d555, d565, d32, topDown;
        for (int y = 0; y < h; y++) {
            const size_t row = 54 + size_t(y) * line24;
            for (int x = 0; x < w; x++) {
                const uint8_t b = uint8_t(rgb[row + 3 * x]), g = uint8_t(rgb[row + 3 * x + 1]), r = uint8_t(rgb[row + 3 * x + 2]);
                // Each part keeps its top five bits, or six for green in 565, with blue lowest.
                const uint16_t p555 = uint16_t(b >> 3 | (g >> 3) << 5 | (r >> 3) << 10);
                const uint16_t p565 = uint16_t(b >> 3 | (g >> 2) << 5 | (r >> 3) << 11);
                d555 += char(p555), d555 += char(p555 >> 8);
                d565 += char(p565), d565 += char(p565 >> 8);
                // Red in the low byte, blue in the third.
                d32 += char(r), d32 += char(g), d32 += char(b), d32 += char(0);
            }
            // 37 pixels of 2 bytes are 74 bytes, padded to 76.
            d555 += std::string(2, '\0');
            d565 += std::string(2, '\0');
        }
        // bits24 is stored bottom-up, so its rows are taken last first for a negative height.
        for (int y = h - 1; y >= 0; y--)
            topDown += rgb.substr(54 + size_t(y) * line24, line24);
        std::string m565(12, '\0'), m32(12, '\0');
        Put(m565, 0, 0xF800, 4), Put(m565, 4, 0x07E0, 4), Put(m565, 8, 0x001F, 4);
        // These masks put red in the low byte, the reverse of the default 32-bit layout, so only a
        // reader that follows the masks gets the colours right.
        Put(m32, 0, 0x0000FF, 4), Put(m32, 4, 0x00FF00, 4), Put(m32, 8, 0xFF0000, 4);
        WriteFile(Path("bits16_555"), Bmp(w, h, 16, BI_RGB, "", d555));
        WriteFile(Path("bits16_565"), Bmp(w, h, 16, BI_BITFIELDS, m565, d565));
        WriteFile(Path("bits32_fields"), Bmp(w, h, 32, BI_BITFIELDS, m32, d32));
        WriteFile(Path("top_down24"), Bmp(w, -h, 24, BI_RGB, "", topDown));

        // RLE4 of the 4-bit file: each row an absolute run of its first five pixels, then
        // runs of equal pixels.
        const std::string four = ReadFile(Path("bits4"));
        const uint32_t offBits = Get(four, 10, 4);
        const std::string table = four.substr(54, offBits - 54);
        // A row of 37 four-bit pixels is 148 bits, padded to 160, or 20 bytes.
        const size_t line4 = (w * 4 + 31) / 32 * 4;
        auto index = [&](int x, int y) {
            const uint8_t b = uint8_t(four[offBits + size_t(y) * line4 + size_t(x / 2)]);
            // Even pixels sit in the high nibble.
            return x & 1 ? b & 15 : b >> 4;
        };
        std::string rle;
        for (int y = 0; y < h; y++) {
            // Escape 0 then 5 starts an absolute run of five pixels. That takes three bytes of
            // nibbles, the last half unused, plus a zero pad so the run fills whole 16-bit words.
            rle += '\0', rle += char(5);
            rle += char(index(0, y) << 4 | index(1, y)), rle += char(index(2, y) << 4 | index(3, y));
            rle += char(index(4, y) << 4), rle += '\0';
            for (int x = 5; x < w;) {
                int n = 1;
                // A run covers equal neighbours up to 255, the most a count byte holds, and both
                // nibbles of its byte carry the same index.
                while (x + n < w && index(x + n, y) == index(x, y) && n < 255)
                    n++;
                rle += char(n), rle += char(index(x, y) << 4 | index(x, y));
                x += n;
            }
            // 0, 0 ends the row, and 0, 1 after the last row ends the bitmap.
            rle += '\0', rle += '\0';
        }
        rle += '\0', rle += char(1);
        WriteFile(Path("rle4"), Bmp(w, h, 4, BI_RLE4, table, rle));
        for (const char* name : {"bits16_555", "bits16_565", "bits32_fields", "top_down24", "rle4"})
            names.push_back(name);
    }

    static ScratchFolder* folder;
    static std::vector<std::string> names;
};
ScratchFolder* DibFiles::folder = nullptr;
std::vector<std::string> DibFiles::names;

// The files made hold the forms their names say, so that no form goes untested when a tool
// writes another one.
TEST_F(DibFiles, TheMadeFilesHoldEveryForm)
{
    struct Form {
        const char* name;
        uint32_t header;
        uint32_t bits;
        uint32_t compression;
    };
    for (const Form& f :
         {Form{"bits1", 40, 1, BI_RGB}, Form{"bits4", 40, 4, BI_RGB}, Form{"bits8", 40, 8, BI_RGB},
          Form{"rle8", 40, 8, BI_RLE8}, Form{"rle8_rows", 40, 8, BI_RLE8}, Form{"rle4", 40, 4, BI_RLE4},
          Form{"bits16_555", 40, 16, BI_RGB}, Form{"bits16_565", 40, 16, BI_BITFIELDS},
          Form{"bits24", 40, 24, BI_RGB}, Form{"top_down24", 40, 24, BI_RGB}, Form{"bits32", 40, 32, BI_RGB},
          Form{"bits32_fields", 40, 32, BI_BITFIELDS}, Form{"os2_bits1", 12, 1, BI_RGB},
          Form{"os2_bits4", 12, 4, BI_RGB}, Form{"os2_bits8", 12, 8, BI_RGB},
          Form{"os2_bits24", 12, 24, BI_RGB}}) {
        SCOPED_TRACE(f.name);
        const std::string file = ReadFile(Path(f.name));
        ASSERT_GE(file.size(), 54u);
        EXPECT_EQ(Get(file, 14, 4), f.header);
        // Header size 40 is the Windows info header and 12 the OS/2 core header, which keeps its
        // bit count at offset 24 and has no compression field.
        if (f.header == 12) {
            EXPECT_EQ(Get(file, 24, 2), f.bits);
        } else {
            EXPECT_EQ(Get(file, 28, 2), f.bits);
            EXPECT_EQ(Get(file, 30, 4), f.compression);
        }
    }
}

TEST_F(DibFiles, EveryFormReadsToThePixelsImageMagickGives)
{
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        CDIB dib;
        ASSERT_EQ(ReadBytes(dib, ReadFile(Path(name))), 1);
        EXPECT_EQ(dib.GetWidth(), 37);
        // Height -23 shows the rows were made top-down, and compression 0 shows the RLE data was
        // unpacked.
        EXPECT_EQ(dib.GetHeight(), -23);
        EXPECT_TRUE(dib.GetBitCount() == 8 || dib.GetBitCount() == 32);
        EXPECT_EQ(dib.GetCompression(), 0u);
        EXPECT_TRUE(Rgb(dib) == MagickRgb(Path(name)));
    }
}

TEST_F(DibFiles, DepthsAreNormalised)
{
    struct Depth {
        const char* name;
        int bits;
    };
    for (const Depth& d : {Depth{"bits1", 8}, Depth{"os2_bits4", 8}, Depth{"rle8", 8}, Depth{"bits24", 32},
                           Depth{"bits16_555", 32}}) {
        CDIB dib;
        ASSERT_EQ(ReadBytes(dib, ReadFile(Path(d.name))), 1) << d.name;
        EXPECT_EQ(dib.GetBitCount(), d.bits) << d.name;
        EXPECT_TRUE(dib.IsTopDown());
    }
}

TEST_F(DibFiles, WrittenFilesReadBackIdenticalAndImageMagickAcceptsThem)
{
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        CDIB dib;
        ASSERT_EQ(ReadBytes(dib, ReadFile(Path(name))), 1);
        const std::string written = WriteBytes(dib);
        // An 8-bit file is written with a full 256-entry table of 4 bytes each, so its pixels
        // start at 54 + 1024; 32-bit files have no table.
        const uint32_t table = dib.GetBitCount() == 8 ? 1024 : 0;
        EXPECT_EQ(written.size(), 54 + table + dib.GetImageSize());
        EXPECT_EQ(Get(written, 10, 4), 54 + table);
        CDIB again;
        ASSERT_EQ(ReadBytes(again, written), 1);
        EXPECT_EQ(again.GetBitCount(), dib.GetBitCount());
        EXPECT_TRUE(Rgb(again) == Rgb(dib));
        EXPECT_EQ(memcmp(again.GetBits(), dib.GetBits(), dib.GetImageSize()), 0);
        const std::string path = Path("written_" + name);
        WriteFile(path, written);
        int status = 0;
        // identify prints the width and height, which it can only do if ImageMagick accepts the
        // header.
        EXPECT_EQ(Capture("identify -format '%w %h' " + Quote(path), &status), "37 23");
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(MagickRgb(path) == Rgb(dib));
    }
}

TEST_F(DibFiles, SavedFilesReplaceTheOldOne)
{
    CDIB dib;
    ASSERT_EQ(ReadBytes(dib, ReadFile(Path("bits8"))), 1);
    const std::string path = Path("saved");
    WriteFile(path, "old");
    ASSERT_EQ(dib.Save(path.c_str()), 1);
    EXPECT_TRUE(MagickRgb(path) == Rgb(dib));
    CDIB empty;
    // Saving an empty bitmap fails and leaves the earlier file as it was.
    EXPECT_EQ(empty.Save(path.c_str()), 0);
    EXPECT_TRUE(MagickRgb(path) == Rgb(dib));
}

TEST_F(DibFiles, AWrongFileSizeIsRepaired)
{
    std::string file = ReadFile(Path("bits8"));
    // A file size of 999999 and an image size of 0 are both wrong, yet the pixels read as
    // ImageMagick's do.
    Put(file, 2, 999999, 4);
    Put(file, 34, 0, 4);
    CDIB dib;
    ASSERT_EQ(ReadBytes(dib, file), 1);
    EXPECT_TRUE(Rgb(dib) == MagickRgb(Path("bits8")));
}

TEST_F(DibFiles, AnRleHeaderDeclaringTheUncompressedSizeReadsTheTrueSize)
{
    std::string file = ReadFile(Path("rle8_rows"));
    // Rows of 37 bytes padded to 40 make 40 * 23 = 920 bytes uncompressed, and the RLE data must
    // be shorter than that.
    const uint32_t stored = (37 + 3) / 4 * 4 * 23;
    ASSERT_LT(file.size() - Get(file, 10, 4), stored);
    // The header then claims 920 bytes of data, more than the file holds after the offset.
    Put(file, 2, Get(file, 10, 4) + stored, 4);
    Put(file, 34, stored, 4);
    CDIB dib;
    ASSERT_EQ(ReadBytes(dib, file), 1);
    EXPECT_TRUE(Rgb(dib) == MagickRgb(Path("rle8_rows")));
}

TEST_F(DibFiles, WithoutTheFileHeader)
{
    const std::string file = ReadFile(Path("bits4"));
    CDIB dib;
    // Dropping the 14-byte file header leaves data starting at the info header, which reads only
    // with withFileHeader 0.
    ASSERT_EQ(ReadBytes(dib, file.substr(14), 0), 1);
    EXPECT_TRUE(Rgb(dib) == MagickRgb(Path("bits4")));
    EXPECT_EQ(ReadBytes(dib, file.substr(14), 1), 0);
}

// A device that hands out its bytes a few at a time and cannot seek, as a pipe does.
class TPipeDevice : public TStreamBuffer {
public:
    explicit TPipeDevice(std::string bytes) : TStreamBuffer(16, nullptr, 0, 0), bytes(std::move(bytes)) {}
    int ReadRaw(char* area, int count) override
    {
        // At most seven bytes come per call, and -1 once the bytes run out, so Read is handed
        // short pieces.
        const int n = std::min<int>(count, std::min<int>(7, int(bytes.size() - at)));
        memcpy(area, bytes.data() + at, size_t(n));
        at += size_t(n);
        return n > 0 ? n : -1;
    }
    // -1 refuses every seek, so reading must work forward only.
    int32_t SeekRaw(int32_t, int) override { return -1; }

private:
    std::string bytes;
    size_t at = 0;
};

// Files read through a buffered file stream and through a stream that cannot seek read as
// they do from memory, and leave a bitmap of the same pixels.
TEST_F(DibFiles, EveryStreamReadsTheSamePixels)
{
    for (const std::string& name : names) {
        CDIB fromMemory;
        ASSERT_EQ(ReadBytes(fromMemory, ReadFile(Path(name))), 1) << name;
        CDIB fromFile;
        {
            TFileInputStream in(Path(name).c_str(), 0);
            ASSERT_EQ(fromFile.Read(in, 1), 1) << name;
        }
        CDIB fromPipe;
        {
            TInputStream in(new TPipeDevice(ReadFile(Path(name))));
            ASSERT_EQ(fromPipe.Read(in, 1), 1) << name;
        }
        EXPECT_TRUE(Rgb(fromFile) == Rgb(fromMemory)) << name;
        EXPECT_TRUE(Rgb(fromPipe) == Rgb(fromMemory)) << name;
        EXPECT_TRUE(WriteBytes(fromFile) == WriteBytes(fromMemory)) << name;
    }
}

struct Damage {
    const char* name;
    const char* file;
    void (*change)(std::string&);
};

// Deriving from DibFiles gives the parameterised cases the same generated files.
class DibDamage : public DibFiles, public testing::WithParamInterface<Damage> {};

// Sizes, offsets, runs and colour counts that reach outside the file or the image are refused,
// and the bitmap keeps what it had.
TEST_P(DibDamage, IsRefused)
{
    std::string file = ReadFile(Path(GetParam().file));
    GetParam().change(file);
    CDIB dib;
    // bits1 is read first so the test can tell whether the damaged read left its pixels alone.
    ASSERT_EQ(ReadBytes(dib, ReadFile(Path("bits1"))), 1);
    const std::string before = Rgb(dib);
    EXPECT_EQ(ReadBytes(dib, file), 0);
    EXPECT_TRUE(Rgb(dib) == before);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DibDamage,
    testing::Values(
        Damage{"TruncatedPixels", "bits24", [](std::string& f) { f.resize(f.size() - 10); }},
        Damage{"ColourCountPastTheFile", "bits8", [](std::string& f) { Put(f, 46, 0x40000000, 4); }},
        Damage{"RleOffsetPastTheFile", "rle8", [](std::string& f) { Put(f, 10, uint32_t(f.size()) + 100, 4); }},
        Damage{"RleSizePastTheFile", "rle8", [](std::string& f) { Put(f, 2, uint32_t(f.size()) + 100, 4); }},
        Damage{"RleRunPastTheRow", "rle8",
               [](std::string& f) { f.insert(Get(f, 10, 4), std::string{char(200), 1, char(200), 1}); }},
        Damage{"RleMovePastTheImage", "rle8",
               [](std::string& f) { f.insert(Get(f, 10, 4), std::string{0, 2, 0, 30}); }},
        Damage{"RleAbsoluteRunCutShort", "rle4",
               [](std::string& f) {
                   // Three data bytes remain: 0, 5 and one byte of a five-pixel run that needs
                   // three. The sizes are set to match, so only the run is short.
                   f.resize(Get(f, 10, 4) + 3);
                   Put(f, 2, uint32_t(f.size()), 4);
                   Put(f, 34, 3, 4);
               }},
        Damage{"HugeWidth", "bits24", [](std::string& f) { Put(f, 18, 0x40000000, 4); }},
        Damage{"UnknownHeader", "bits24", [](std::string& f) { Put(f, 14, 108, 4); }},
        Damage{"UnknownBitCount", "bits8", [](std::string& f) { Put(f, 28, 7, 2); }},
        Damage{"HeaderPastTheFile", "bits8", [](std::string& f) { f.resize(30); }},
        Damage{"NotBM", "bits8", [](std::string& f) { f[0] = 'X'; }}),
    [](const testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

TEST_F(DibFiles, MutatedFilesAreReadOrRefused)
{
    std::vector<std::string> files;
    for (const std::string& name : names)
        files.push_back(ReadFile(Path(name)));
    // The fixed seed repeats the same 1500 mutants on each run, each made from two of the files
    // and at most 1 << 16 bytes long.
    FuzzMutator mutator(1138);
    int refused = 0;
    for (int round = 0; round < 1500; round++) {
        const std::string mutant =
            mutator.Mutate(files[mutator.Below(files.size())], files[mutator.Below(files.size())], 1 << 16);
        CDIB dib;
        if (ReadBytes(dib, mutant) == 0)
            refused++;
        else
            EXPECT_EQ(Rgb(dib).size(), size_t(dib.GetWidth()) * dib.GetAbsHeight() * 3);
    }
    EXPECT_GT(refused, 0);
}

struct HostileHeader {
    const char* name;
    int32_t width;
    int32_t height;
    int bits;
    uint32_t compression;
    uint32_t colours;
};

class DibHostileHeader : public testing::TestWithParam<HostileHeader> {};

// Widths, heights, depths and colour counts that no bitmap has are refused by every entry
// before any of them is negated or multiplied, whatever bytes follow.
TEST_P(DibHostileHeader, IsRefusedByEveryEntry)
{
    const HostileHeader& h = GetParam();
    // 1024 bytes hold a full 256-entry table, and the 12 more hold three masks.
    const std::string table(1024 + 12, '\0');
    // Runs that end the image at once, and enough bytes of any other form for a small bitmap.
    std::string data(4096, '\0');
    // data[1] = 1 makes the first two bytes 0, 1, the RLE end of bitmap; in other forms the zeros
    // are plain pixel bytes.
    data[1] = 1;
    std::string file = Bmp(h.width, h.height, h.bits, h.compression, table, data);
    Put(file, 46, h.colours, 4);
    const std::string packed = file.substr(14);
    CDIB dib;
    EXPECT_EQ(ReadBytes(dib, file, 1), 0);
    EXPECT_EQ(ReadBytes(dib, packed, 0), 0);
    // Directly, with room for any table such a header could name.
    std::vector<uint32_t> block(10 + table.size() / 4);
    memcpy(block.data(), packed.data(), 40 + table.size());
    EXPECT_EQ(dib.CreateFromPackedDIB(reinterpret_cast<const BITMAPINFOHEADER*>(block.data()), block.size() * 4,
                                      reinterpret_cast<const uint8_t*>(data.data()), data.size()),
              0);
    // A refused header leaves no pixels behind.
    EXPECT_EQ(dib.GetBits(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Headers, DibHostileHeader,
    testing::Values(HostileHeader{"LowestHeightRle8", 4, INT32_MIN, 8, BI_RLE8, 0},
                    HostileHeader{"LowestHeightRle4", 4, INT32_MIN, 4, BI_RLE4, 0},
                    HostileHeader{"LowestHeightNoWidth", 0, INT32_MIN, 8, BI_RGB, 0},
                    HostileHeader{"LowestHeightNegativeWidth", -1, INT32_MIN, 24, BI_RGB, 0},
                    HostileHeader{"LowestHeightBitfields", 0, INT32_MIN, 32, BI_BITFIELDS, 0},
                    HostileHeader{"LowestHeightOneByOne", 1, INT32_MIN, 1, BI_RGB, 0},
                    HostileHeader{"LowestWidth", INT32_MIN, 1, 32, BI_RGB, 0},
                    HostileHeader{"NegativeWidthRle", -4, 4, 8, BI_RLE8, 0},
                    HostileHeader{"NoHeight", 4, 0, 8, BI_RGB, 0},
                    HostileHeader{"NoHeightRle", 4, 0, 8, BI_RLE8, 0},
                    HostileHeader{"LargestBoth", INT32_MAX, INT32_MAX, 32, BI_RGB, 0},
                    HostileHeader{"LargestBothRle", INT32_MAX, INT32_MAX, 8, BI_RLE8, 0},
                    HostileHeader{"LargestTopDownRle", 1, -INT32_MAX, 8, BI_RLE8, 0},
                    HostileHeader{"LargestBitCount", INT32_MAX, INT32_MAX, 0xFFFF, BI_RGB, 0},
                    HostileHeader{"NoBitCount", 4, 4, 0, BI_RGB, 0},
                    HostileHeader{"MostColours", 4, 4, 8, BI_RGB, 0xFFFFFFFF},
                    HostileHeader{"MostColoursRle", 4, INT32_MIN, 8, BI_RLE8, 0xFFFFFFFF}),
    [](const testing::TestParamInfo<HostileHeader>& info) { return std::string(info.param.name); });

TEST(Dib, PixelAddressesCountFromTheTop)
{
    for (int height : {3, -3}) {
        CDIB dib;
        // Both passes create top-down; for the positive case FlipRows turns the storage bottom-up
        // while pixel (1, 0) keeps its value.
        ASSERT_EQ(dib.Create(2, -3, 8), 1);
        *dib.GetPixelAddress(1, 0) = 7;
        if (height > 0)
            dib.FlipRows();
        EXPECT_EQ(dib.IsTopDown(), height < 0);
        EXPECT_EQ(dib.GetPixel(1, 0), 7u) << height;
        EXPECT_EQ(dib.GetPixel(1, 2), 0u);
        // x 2 and y 3 lie just outside the 2 by 3 bitmap.
        EXPECT_EQ(dib.GetPixelAddress(2, 0), nullptr);
        EXPECT_EQ(dib.GetPixelAddress(0, 3), nullptr);
        // Two 8-bit pixels pad to a 4-byte row, and the step is negative when the storage is
        // bottom-up.
        EXPECT_EQ(dib.GetRowStep(), height < 0 ? 4 : -4);
    }
}

TEST(Dib, Create)
{
    CDIB dib;
    EXPECT_EQ(dib.Create(0, 4, 8), 0);
    // 100000 by 100000 at 4 bytes is 40 billion bytes, which Create refuses.
    EXPECT_EQ(dib.Create(100000, 100000, 32), 0);
    ASSERT_EQ(dib.Create(3, 4, 24), 1);
    // 24 bits are widened to 32, and a positive height is stored negative, top-down.
    EXPECT_EQ(dib.GetBitCount(), 32);
    EXPECT_EQ(dib.GetHeight(), -4);
    EXPECT_EQ(dib.GetPaletteSize(), 0u);
    ASSERT_EQ(dib.Create(3, 4, 1), 1);
    EXPECT_EQ(dib.GetBitCount(), 8);
    EXPECT_EQ(dib.GetNumColors(), 256u);
    // Depths below 8 become 8 with 256 colours; 3 pixels pad to 4 bytes, and 4 rows make 16.
    EXPECT_EQ(dib.GetImageSize(), 16u);
}

TEST(Dib, HeadersWithoutPixels)
{
    CDIB dib;
    ASSERT_EQ(dib.CreateHeader(7, 5, 16), 1);
    EXPECT_EQ(dib.GetBitCount(), 16);
    // CreateHeader keeps 16 bits, unlike 4 and 24 below. 7 pixels of 2 bytes are 14, padded to 16,
    // and no pixels are allocated.
    EXPECT_EQ(dib.GetHeight(), -5);
    EXPECT_EQ(dib.GetBits(), nullptr);
    EXPECT_EQ(dib.GetBytesPerLine(), 16u);
    ASSERT_EQ(dib.CreateHeader(7, -5, 4), 1);
    EXPECT_EQ(dib.GetBitCount(), 8);
    ASSERT_EQ(dib.CreateHeader(7, 5, 24), 1);
    EXPECT_EQ(dib.GetBitCount(), 32);
    // The refused header keeps the previous width of 7.
    EXPECT_EQ(dib.CreateHeader(0, 5, 8), 0);
    EXPECT_EQ(dib.GetWidth(), 7);
}

TEST(Dib, PackRGB555)
{
    const uint8_t bgr[3] = {0xFF, 0x08, 0x80};
    uint16_t packed = 0;
    CDIB::PackRGB555(&packed, bgr);
    // Blue 0xFF, green 0x08 and red 0x80 keep their top five bits, 31, 1 and 16, packed with blue
    // lowest.
    EXPECT_EQ(packed, 0x1F | 1 << 5 | 16 << 10);
}

}  // namespace
