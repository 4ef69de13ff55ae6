/*
 * Checks ReadPaletteFile and WritePaletteFile, which turn a RIFF "PAL " palette file held in a
 * string into PALETTEENTRY values and back. Files made by python3's struct module test how the
 * reader handles chunks around the data chunk and broken forms. Python3 in turn parses what the
 * writer made. Mutated files test that anything read fits inside the file. A refused read must
 * leave the caller's entries as they were.
 */
#include "editor/foundation/drawing/palette_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testing/command_output.h"
#include "testing/fuzz_mutator.h"
#include "testing/scratch_folder.h"

namespace {

// Each index gives distinct bytes in all four fields, e.g. 3 gives {3, 252, 21, 3}; i * 7 wraps
// past 255 from 37 on.
std::vector<PALETTEENTRY> Entries(int count)
{
    std::vector<PALETTEENTRY> entries;
    for (int i = 0; i < count; i++)
        entries.push_back(PALETTEENTRY{uint8_t(i), uint8_t(255 - i), uint8_t(i * 7), uint8_t(i % 5)});
    return entries;
}

std::string Flat(const std::vector<PALETTEENTRY>& entries)
{
    // Four bytes per entry, flags included, so comparing these strings compares every field.
    return std::string(reinterpret_cast<const char*>(entries.data()), 4 * entries.size());
}

// A palette file written by python3's struct, with chunks before and after the data chunk.
std::string PythonPalette(const std::string& script)
{
    ScratchFolder folder;
    const std::string path = folder.Path() + "/p.pal";
    int status = 0;
    // The script has to leave the whole file in riff; the appended line writes it to the path
    // given as the first argument.
    Capture("python3 -c " + Quote("import struct,sys\n" + script + "\nopen(sys.argv[1],'wb').write(riff)") + " " +
                Quote(path),
            &status);
    EXPECT_EQ(status, 0);
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The 20 entries match Entries(20). The odd-sized note chunk carries a pad byte, so the reader
// must step over it to reach the data chunk. An empty tail chunk follows.
const char* const kPython =
    "n=20\n"
    "entries=b''.join(bytes([i,255-i,(i*7)&255,i%5]) for i in range(n))\n"
    "data=struct.pack('<HH',0x300,n)+entries\n"
    "chunks=b'note'+struct.pack('<I',3)+b'abc\\0'+b'data'+struct.pack('<I',len(data))+data+b'tail'+struct.pack('<I',0)\n"
    "riff=b'RIFF'+struct.pack('<I',4+len(chunks))+b'PAL '+chunks";

TEST(PaletteFile, ReadsTheDataChunkWhereverItLies)
{
    const std::string file = PythonPalette(kPython);
    ASSERT_FALSE(file.empty());
    std::vector<PALETTEENTRY> read;
    ASSERT_EQ(ReadPaletteFile(file, &read), 1);
    EXPECT_EQ(Flat(read), Flat(Entries(20)));
}

TEST(PaletteFile, WrittenFilesReadBackAndPythonReadsThem)
{
    const std::string file = WritePaletteFile(Entries(256));
    // 24 header bytes (RIFF tag, size, PAL form, data tag, chunk size, version, count) plus 4 per
    // entry.
    EXPECT_EQ(file.size(), 24u + 1024);
    std::vector<PALETTEENTRY> read;
    ASSERT_EQ(ReadPaletteFile(file, &read), 1);
    EXPECT_EQ(Flat(read), Flat(Entries(256)));
    ScratchFolder folder;
    const std::string path = folder.Path() + "/w.pal";
    std::ofstream(path, std::ios::binary) << file;
    int status = 0;
    // The script checks the header fields against the file's length and prints the entries as
    // lowercase hex.
    const std::string parsed = Capture(
        "python3 -c " +
            Quote("import struct,sys\nd=open(sys.argv[1],'rb').read()\n"
                  "assert d[:4]==b'RIFF' and d[8:16]==b'PAL data' and struct.unpack('<I',d[4:8])[0]==len(d)-8\n"
                  "size,version,n=struct.unpack('<IHH',d[16:24])\nassert size==4+4*n and version==0x300\n"
                  "sys.stdout.write(d[24:24+4*n].hex())") +
            " " + Quote(path),
        &status);
    EXPECT_EQ(status, 0);
    std::string hex;
    // The expected hex is built by hand in the same lowercase form as python's bytes.hex.
    for (unsigned char c : Flat(Entries(256))) {
        static const char kDigits[] = "0123456789abcdef";
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
    }
    EXPECT_EQ(parsed, hex);
}

// The name becomes the suffix of each instantiated test's name.
struct Bad {
    const char* name;
    const char* change;  // python lines run after the good file's are built
};

class PaletteFileRefused : public testing::TestWithParam<Bad> {};

// Files that break the form are refused and the entries are kept.
TEST_P(PaletteFileRefused, KeepsTheEntries)
{
    const std::string file = PythonPalette(std::string(kPython) + "\n" + GetParam().change);
    ASSERT_FALSE(file.empty());
    // Three known entries, rather than an empty vector, show whether a refused read touched them.
    std::vector<PALETTEENTRY> kept = Entries(3);
    EXPECT_EQ(ReadPaletteFile(file, &kept), 0);
    EXPECT_EQ(Flat(kept), Flat(Entries(3)));
}

// Cutting 20 bytes, as ChunkPastTheFile does, drops the 8-byte tail chunk and 12 bytes of entries,
// so the stated sizes run past the end.
INSTANTIATE_TEST_SUITE_P(
    Files, PaletteFileRefused,
    testing::Values(
        // The data chunk holds 20 entries but says 256.
        Bad{"ChunkShorterThanItsCount", "riff=riff.replace(struct.pack('<HH',0x300,n),struct.pack('<HH',0x300,256))"},
        Bad{"ChunkPastTheFile", "riff=riff[:-20]"},
        Bad{"OtherVersion", "riff=riff.replace(struct.pack('<HH',0x300,n),struct.pack('<HH',0x200,n))"},
        Bad{"NoEntries", "riff=riff.replace(struct.pack('<HH',0x300,n),struct.pack('<HH',0x300,0))"},
        Bad{"NoDataChunk", "riff=riff.replace(b'data',b'date')"},
        Bad{"NotAPaletteForm", "riff=riff.replace(b'PAL ',b'WAVE')"},
        Bad{"NotRiff", "riff=b'RIFX'+riff[4:]"}),
    [](const testing::TestParamInfo<Bad>& info) { return std::string(info.param.name); });

TEST(PaletteFile, MutatedFilesAreReadOrRefused)
{
    const std::string good = WritePaletteFile(Entries(256));
    FuzzMutator mutator(1139);
    for (int round = 0; round < 2000; round++) {
        const std::string mutant = mutator.Mutate(good, good, 4096);
        std::vector<PALETTEENTRY> read;
        // An accepted file must hold its 24-byte header and 4 bytes for each entry read, e.g. 256
        // entries need 1048 bytes.
        if (ReadPaletteFile(mutant, &read))
            EXPECT_LE(24 + 4 * read.size(), mutant.size());
    }
}

}  // namespace
