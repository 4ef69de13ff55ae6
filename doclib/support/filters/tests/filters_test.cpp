// The standard filters against each other, against zlib, and against the edge cases of their
// formats; corrupt input must give the good bytes first, then the error flag.

#include <zlib.h>

#include <random>

#include "doclib/tests/filter_test_support.h"
#include "doclib/support/filters/flate_filter.h"
#include "doclib/support/filters/predictor_private.h"
#include "doclib/support/filters/run_length_filter.h"

namespace {

// Random bytes from a fixed-seed mt19937, so a failure repeats run after run. Each byte is reduced
// modulo alphabet, and a small alphabet such as 3, 5 or 8 gives repetitive data for the run and
// dictionary coders.
std::string RandomBytes(size_t n, uint32_t seed, int32_t alphabet = 256) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(gen() % alphabet);
  return s;
}

// Image-like rows: smooth ramps, so that predictors have something to find.
std::string Ramp(size_t n) {
  // Byte i is (i*7 + i/13) mod 256. For example, i=12 gives 84 and i=13 gives 91+1=92, so the ramp
  // steps by 7 with an extra 1 every 13 bytes.
  std::string s(n, '\0');
  for (size_t i = 0; i < n; i++) s[i] = static_cast<char>((i * 7 + i / 13) & 0xFF);
  return s;
}

// The char cast keeps only the low 8 bits of each int, so bytes such as 0xFD or 0x80 can be
// written as plain numbers.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

// An empty params list makes the round-trip test pass a null object rather than a dictionary.
struct Case {
  const char* filter;
  std::initializer_list<std::pair<const char*, int32_t>> params;
};

}  // namespace

// Each case must round-trip every input exactly with no error flag, covering the plain filters,
// Flate effort levels, LZW EarlyChange and each predictor across several bit depths and colour
// counts.
TEST_F(FilterTest, EncodeThenDecodeIsTheIdentityForEveryFilterAndPredictor) {
  const Case cases[] = {
      {"AHx", {}},
      {"A85", {}},
      {"RL", {}},
      {"Fl", {}},
      {"Fl", {{"Effort", 9}}},
      {"Fl", {{"Effort", 0}}},
      {"LZW", {}},
      {"LZW", {{"EarlyChange", 0}}},
      {"Fl", {{"Predictor", 2}, {"Colors", 3}, {"Columns", 7}}},
      {"Fl", {{"Predictor", 2}, {"BitsPerComponent", 1}, {"Columns", 13}}},
      {"Fl", {{"Predictor", 2}, {"BitsPerComponent", 2}, {"Colors", 3}, {"Columns", 5}}},
      {"Fl", {{"Predictor", 2}, {"BitsPerComponent", 4}, {"Colors", 2}, {"Columns", 9}}},
      {"Fl", {{"Predictor", 10}, {"Columns", 5}}},
      {"Fl", {{"Predictor", 11}, {"Colors", 3}, {"Columns", 33}}},
      {"Fl", {{"Predictor", 12}, {"Columns", 100}}},
      {"Fl", {{"Predictor", 13}, {"Colors", 4}, {"Columns", 10}}},
      {"Fl", {{"Predictor", 14}, {"Colors", 3}, {"Columns", 17}}},
      {"Fl", {{"Predictor", 15}, {"Colors", 2}, {"BitsPerComponent", 16}, {"Columns", 11}}},
      {"LZW", {{"Predictor", 2}, {"Colors", 3}, {"Columns", 10}}},
      {"LZW", {{"Predictor", 12}, {"Columns", 4}}},
  };
  // The inputs cover empty, a single byte, a short run, a long zero run, random bytes, a ramp and
  // a three-letter alphabet.
  const std::string inputs[] = {"", "x", "aaab", std::string(5000, '\0'), RandomBytes(20000, 1), Ramp(30000),
                                RandomBytes(70000, 2, 3)};
  for (const Case& c : cases) {
    ObxObj params = c.params.size() ? Params(c.params) : ObxNewNull();
    for (const std::string& input : inputs) {
      // Encoding is written in pieces of 1000 or 7 bytes, so filters see writes that split their
      // units. Seven-byte pieces are used only for inputs of at most 5000 bytes.
      for (size_t piece : {size_t{1000}, size_t{7}}) {
        if (piece == 7 && input.size() > 5000) continue;
        std::string encoded = Encode(Name(c.filter), params, input, piece);
        Decoded back = Decode(Name(c.filter), params, encoded);
        EXPECT_FALSE(back.error) << c.filter << " size " << input.size();
        EXPECT_TRUE(back.bytes == input) << c.filter << " size " << input.size() << " piece " << piece;
      }
    }
  }
}

// zlib's level-9 output must decode to the input with eof set and no error. The filter's own
// output must then uncompress with zlib to the same length and bytes.
TEST_F(FilterTest, FlateMatchesZlibInBothDirections) {
  std::string input = Ramp(100000) + RandomBytes(10000, 3);
  uLongf size = compressBound(input.size());
  std::string z(size, '\0');
  ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(z.data()), &size, reinterpret_cast<const Bytef*>(input.data()),
                      input.size(), 9),
            Z_OK);
  z.resize(size);
  Decoded d = Decode(Name("FlateDecode"), ObxNewNull(), z);
  EXPECT_TRUE(d.eof);
  EXPECT_FALSE(d.error);
  EXPECT_TRUE(d.bytes == input);

  std::string ours = Encode(Name("FlateDecode"), ObxNewNull(), input);
  // back holds exactly the input's length, so uncompress fails if the filter's data would expand
  // to more.
  std::string back(input.size(), '\0');
  uLongf backSize = back.size();
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(back.data()), &backSize, reinterpret_cast<const Bytef*>(ours.data()),
                       ours.size()),
            Z_OK);
  EXPECT_EQ(backSize, input.size());
  EXPECT_TRUE(back == input);
}

// Once the data is used up, repeated fill calls keep returning -1 with eof set and error clear.
// The end stays an end and never becomes an error.
TEST_F(FilterTest, FlateEndStaysEndAndCutDataEndsInError) {
  std::string input = RandomBytes(50000, 4);
  std::string z = Encode(Name("Fl"), ObxNewNull(), input);

  QKStm* base = QKMemStmRdOpen(z.data(), static_cast<int32_t>(z.size()));
  QKStm* top = ObxOpenFilterList(Name("Fl"), ObxNewNull(), true, base);
  // Asking for 10 bytes more than exist shows the read stops at exactly input.size().
  std::string all(input.size() + 10, '\0');
  EXPECT_EQ(QKStmRead(all.data(), 1, static_cast<int32_t>(all.size()), top), static_cast<int32_t>(input.size()));
  EXPECT_EQ(top->procs->fill(top), -1);
  EXPECT_EQ(top->procs->fill(top), -1);
  EXPECT_TRUE(top->eof);
  EXPECT_FALSE(top->error);
  QKStmClose(top);

  // With half the compressed data the error flag is set, and the bytes already given must be a
  // non-empty prefix of the input.
  Decoded cut = Decode(Name("Fl"), ObxNewNull(), z.substr(0, z.size() / 2));
  EXPECT_TRUE(cut.error);
  EXPECT_GT(cut.bytes.size(), 0u);
  EXPECT_TRUE(input.compare(0, cut.bytes.size(), cut.bytes) == 0);
}

// The rows decode as follows. The first is tag 2 (Up) with a zero row above, giving 1 2 3. The
// next is Up again, giving 1+1 2+1 3+1 = 2 3 4. Then tag 1 (Sub) adds the byte to the left, giving
// 10 30 60. Tag 0 passes 9 9 9 through.
TEST_F(FilterTest, PngPredictorRows) {
  // Predictor 12, Columns 3: rows of a tag and three bytes; a first Up row is itself.
  std::string rows = Bytes({2, 1, 2, 3, 2, 1, 1, 1, 1, 10, 20, 30, 0, 9, 9, 9});
  std::string expected = Bytes({1, 2, 3, 2, 3, 4, 10, 30, 60, 9, 9, 9});
  std::string z(compressBound(rows.size()), '\0');
  uLongf size = z.size();
  compress(reinterpret_cast<Bytef*>(z.data()), &size, reinterpret_cast<const Bytef*>(rows.data()), rows.size());
  z.resize(size);
  Decoded d = Decode(Name("Fl"), Params({{"Predictor", 12}, {"Columns", 3}}), z);
  EXPECT_FALSE(d.error);
  EXPECT_TRUE(d.bytes == expected);

  // Tag 7 lies outside PNG's types 0 to 4, so the rows 1 2 3 before it still come out first, then
  // the error.
  std::string badTag = Bytes({0, 1, 2, 3, 7, 1, 1, 1});
  z.resize(compressBound(badTag.size()));
  size = z.size();
  compress(reinterpret_cast<Bytef*>(z.data()), &size, reinterpret_cast<const Bytef*>(badTag.data()), badTag.size());
  z.resize(size);
  Decoded bad = Decode(Name("Fl"), Params({{"Predictor", 12}, {"Columns", 3}}), z);
  EXPECT_TRUE(bad.error);
  EXPECT_TRUE(bad.bytes == Bytes({1, 2, 3}));
}

TEST_F(FilterTest, FormatEdgeCases) {
  struct Known {
    const char* filter;
    std::string input;
    std::string output;
    bool error;
  };
  // ASCIIHex skips whitespace and pads an odd last digit with 0, so "414" gives 0x41 0x40 and "6>"
  // gives 0x60. A non-hex digit keeps the complete bytes, then sets the error. In ASCII85, 'z' is
  // valid only between groups, so "!z" fails. A missing "~>" is tolerated. 'v' lies beyond 'u',
  // and '~' must be followed by '>'.
  const Known known[] = {
      {"AHx", "61 62 6>", "ab`", false},
      {"AHx", "6g", "", true},
      {"AHx", "4\n1\t4 2 zz", "AB", true},
      {"AHx", "414", "A@", false},
      {"A85", "z~>", std::string(4, '\0'), false},
      {"A85", "!z", "", true},
      {"A85", "87cURD]i,\"Ebo80~>", "Hello World!", false},
      {"A85", "87cURD]i,\"Ebo80", "Hello World!", false},
      {"A85", "87cURvv", "Hell", true},
      {"A85", "87cURD~x", "Hell", true},
      {"RL", Bytes({0x02, 'x', 'y', 'z', 0xFD, 'q', 0x80}), "xyzqqqq", false},
      {"RL", Bytes({0x02, 'x', 'y'}), "xy", true},
      {"RL", Bytes({0xFD}), "", true},
  };
  // The RunLength rows work like this: 0x02 copies the next 3 bytes, 0xFD repeats the next byte
  // 257-253 = 4 times, and 0x80 ends the data. A literal cut short gives what was present, then
  // the error.
  for (const Known& k : known) {
    Decoded d = Decode(Name(k.filter), ObxNewNull(), k.input);
    EXPECT_EQ(d.bytes, k.output) << k.filter << " " << k.input;
    EXPECT_EQ(d.error, k.error) << k.filter << " " << k.input;
  }
  // The group 0 0 0 2 has value 2, whose five base-85 digits 0,0,0,0,2 become "!!!!#". 320 zero
  // bytes make 80 'z' characters, broken after 64 with CRLF.
  EXPECT_EQ(Encode(Name("A85"), ObxNewNull(), Bytes({0, 0, 0, 2})), "!!!!#~>");
  EXPECT_EQ(Encode(Name("A85"), ObxNewNull(), std::string(4, '\0')), "z~>");
  EXPECT_EQ(Encode(Name("A85"), ObxNewNull(), std::string(320, '\0')), std::string(64, 'z') + "\r\n" + std::string(16, 'z') + "~>");
  // The three a's become length byte 0xFE (257-254 = 3 copies), then a one-byte literal (length 0)
  // holds 'b', then 0x80 ends.
  EXPECT_EQ(Encode(Name("RL"), ObxNewNull(), "aaab"), Bytes({0xFE, 'a', 0x00, 'b', 0x80}));
  EXPECT_EQ(Encode(Name("AHx"), ObxNewNull(), "\x01\xAB"), "01AB>");
  // 40 bytes make 80 hex digits, so a line break must follow the 64th.
  std::string hexLines = Encode(Name("AHx"), ObxNewNull(), std::string(40, 'A'));
  EXPECT_EQ(hexLines.substr(64, 2), "\r\n");
  QKStm* sink = QKNullStmOpen();
  // A name passed as the RunLength encoder's parameter makes the open return null rather than a
  // stream.
  EXPECT_EQ(QKRLEncodeOpen(sink, Name("Bad")), nullptr);
  QKStmClose(sink);
  // Records of 3 bytes: no run crosses their boundaries.
  EXPECT_EQ(Encode(Name("RL"), ObxNewInteger(doc_, 0, 3), "aaaaaa"), Bytes({0xFE, 'a', 0xFE, 'a', 0x80}));
}

// Every byte from 0x80 to 0xFF ends both ASCII decoders. Hex keeps the 'A' already complete, and
// ASCII85 keeps the four bytes of the "87cUR" group decoded before it.
TEST_F(FilterTest, BytesAboveAsciiEndTheAsciiDecodersWithTheirError) {
  for (int b = 0x80; b <= 0xFF; b++) {
    const std::string high(1, static_cast<char>(b));
    Decoded hex = Decode(Name("AHx"), ObxNewNull(), "41" + high + "42>");
    EXPECT_EQ(hex.bytes, "A") << b;
    EXPECT_TRUE(hex.error) << b;
    Decoded a85 = Decode(Name("A85"), ObxNewNull(), "87cUR" + high + "D]i,\"~>");
    EXPECT_EQ(a85.bytes, "Hell") << b;
    EXPECT_TRUE(a85.error) << b;
  }
}

// Data coded with EarlyChange 0 reads back under the same setting. Decoding it with null
// parameters gives other bytes, because the point where code width grows differs.
TEST_F(FilterTest, LzwEarlyChangeAndMissingEndCode) {
  std::string input = RandomBytes(3000, 5, 16);
  std::string late = Encode(Name("LZW"), Params({{"EarlyChange", 0}}), input);
  EXPECT_TRUE(Decode(Name("LZW"), Params({{"EarlyChange", 0}}), late).bytes == input);
  EXPECT_FALSE(Decode(Name("LZW"), ObxNewNull(), late).bytes == input);

  // The classic example of the format: codes 256 45 45 45 45 65 45 45 45 66 257 at 9 bits.
  std::string known = Bytes({0x80, 0x0B, 0x60, 0x50, 0x22, 0x0C, 0x0C, 0x85, 0x01});
  EXPECT_EQ(Decode(Name("LZW"), ObxNewNull(), known).bytes, "-----A---B");

  // Dropping the last 3 bytes loses the stream's end. More than 2000 correct bytes must still come
  // out before the error.
  std::string cut = Encode(Name("LZW"), ObxNewNull(), input);
  cut.resize(cut.size() - 3);
  Decoded d = Decode(Name("LZW"), ObxNewNull(), cut);
  EXPECT_TRUE(d.error);
  EXPECT_GT(d.bytes.size(), 2000u);
  EXPECT_TRUE(input.compare(0, d.bytes.size(), d.bytes) == 0);
}

// The two decoders are read one byte at a time in turn until both return negative. Each must still
// match its own input, so no dictionary state passes between them.
TEST_F(FilterTest, TwoLzwStreamsAtOnceAreIndependent) {
  std::string a = RandomBytes(9000, 6, 8), b = RandomBytes(9000, 7, 5);
  std::string ea = Encode(Name("LZW"), ObxNewNull(), a), eb = Encode(Name("LZW"), ObxNewNull(), b);
  QKStm* sa = ObxOpenFilterList(Name("LZW"), ObxNewNull(), true, QKMemStmRdOpen(ea.data(), ea.size()));
  QKStm* sb = ObxOpenFilterList(Name("LZW"), ObxNewNull(), true, QKMemStmRdOpen(eb.data(), eb.size()));
  std::string ra, rb;
  for (int32_t ca = 0, cb = 0; ca >= 0 || cb >= 0;) {
    if ((ca = QKStmGetByte(sa)) >= 0) ra.push_back(static_cast<char>(ca));
    if ((cb = QKStmGetByte(sb)) >= 0) rb.push_back(static_cast<char>(cb));
  }
  QKStmClose(sa);
  QKStmClose(sb);
  EXPECT_TRUE(ra == a);
  EXPECT_TRUE(rb == b);
}

TEST_F(FilterTest, ChainsOpenInOrderAndFailCleanly) {
  std::string input = Ramp(5000);
  // [/A85 /Fl]: ASCII85 is decoded on the base, Flate on top of it; a null in the parameter
  // array gives that filter its defaults.
  std::string flate = Encode(Name("Fl"), Params({{"Predictor", 12}, {"Columns", 10}}), input);
  std::string encoded = Encode(Name("A85"), ObxNewNull(), flate);
  ObxObj parms = ObxNewArray(doc_, 0, 2);
  ObxArrayInsert(parms, 0, ObxNewNull());
  ObxArrayInsert(parms, 1, Params({{"Predictor", 12}, {"Columns", 10}}));
  Decoded d = Decode(Names({"A85", "Fl"}), parms, encoded);
  EXPECT_FALSE(d.error);
  EXPECT_TRUE(d.bytes == input);
  // Encoding stacks the list the other way round: the bytes meet Flate first.
  EXPECT_TRUE(Encode(Names({"A85", "Fl"}), parms, input) == encoded);

  ObxObj dict = ObxNewDict(doc_, 0, 2);
  QKStm* base = QKMemStmRdOpen("abc", 3);
  // Without a Filter key the base stream itself is returned, with nothing stacked on it.
  EXPECT_EQ(ObxStreamOpenFilters(dict, ObxNewNull(), true, base), base);
  ObxDictPut(dict, QKAtomFromString("Filter"), Names({"AHx", "Nonesuch"}));
  // An unknown name anywhere in the list raises obxErrBadFilterName. The base stays open and
  // unread, as the next line checks.
  EXPECT_EQ(CodeRaisedBy([&] { ObxStreamOpenFilters(dict, ObxNewNull(), true, base); }), obxErrBadFilterName);
  EXPECT_EQ(QKStmGetByte(base), 'a');  // still open, still where it was
  QKStmClose(base);
}

// Junk of 40 lengths through each decoder must end with eof or error rather than loop. The
// predictor case, given a zlib header before the junk, only has to return.
TEST_F(FilterTest, GarbageNeverOverreadsOrHangs) {
  for (uint32_t seed = 0; seed < 40; seed++) {
    std::string junk = RandomBytes(1 + seed * 97, seed);
    for (const char* f : {"AHx", "A85", "RL", "Fl", "LZW"}) {
      Decoded d = Decode(Name(f), ObxNewNull(), junk);
      EXPECT_TRUE(d.eof || d.error) << f;
    }
    Decode(Name("Fl"), Params({{"Predictor", 14}, {"Columns", 5}}), "x\x9c" + junk);
  }
}

// Predictor 2 at 16 bits per component is refused. Decoding sets the error with no bytes given,
// and encoding sets the error when the chain is finished.
TEST_F(FilterTest, UnsupportedPredictorsFailInsteadOfGivingOtherBytes) {
  ObxObj odd = Params({{"Predictor", 2}, {"BitsPerComponent", 16}, {"Columns", 4}});
  for (const char* f : {"Fl", "LZW"}) {
    std::string plain = Encode(Name(f), ObxNewNull(), "some bytes");
    Decoded d = Decode(Name(f), odd, plain);
    EXPECT_TRUE(d.error) << f;
    EXPECT_TRUE(d.bytes.empty()) << f;
    std::string out;
    QKStm* sink = QKProcStmWrOpen(Append, &out);
    QKStm* top = ObxOpenFilterList(Name(f), odd, false, sink);
    QKStmWrite("some bytes", 1, 10, top);
    QKStmFinishChain(top, nullptr, false);
    EXPECT_TRUE(top->error) << f;
    QKStmClose(top);
  }
}

// The expected settings are: effort 9 gives window bits 15 and memory level 8, effort 20 is held
// to level 9, and effort -1 gives window bits 12 and memory level 5.
TEST_F(FilterTest, EffortChoosesWindowAndMemory) {
  int32_t level, bits, mem;
  QKFlateEffortSettings(9, &level, &bits, &mem);
  EXPECT_EQ(bits, 15);
  EXPECT_EQ(mem, 8);
  QKFlateEffortSettings(20, &level, &bits, &mem);
  EXPECT_EQ(level, 9);
  EXPECT_EQ(bits, 15);
  QKFlateEffortSettings(-1, &level, &bits, &mem);
  EXPECT_EQ(bits, 12);
  EXPECT_EQ(mem, 5);
}
