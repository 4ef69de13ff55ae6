// The CCITT fax filter against libtiff and poppler: tiffcp codes a bilevel picture as G3 1-D,
// G3 2-D and G4, with and without byte-aligned EOLs, and the decoder must give its pixels;
// poppler decodes what the encoder writes. Bad data gives its good rows, then the error flag.

#include <random>
#include <string>
#include <vector>

#include "doclib/support/filters/ccitt_fax_filter.h"
#include "doclib/support/objects/obx_values.h"
#include "obx_stream_data.h"
#include "doclib/tests/filter_test_support.h"
#include "testing/command_output.h"
#include "testing/corpus.h"

namespace {

struct Bitmap {
  int32_t width = 0, height = 0;
  std::string bits;  // rows of (width + 7) / 8 bytes, 1 for black, as PBM has them
};

std::string Pbm(const Bitmap& b) { return "P4\n" + std::to_string(b.width) + " " + std::to_string(b.height) + "\n" + b.bits; }

Bitmap ReadPbm(const std::string& bytes) {
  Bitmap b;
  int consumed = 0;
  if (sscanf(bytes.c_str(), "P4 %d %d%n", &b.width, &b.height, &consumed) < 2) return b;
  b.bits = bytes.substr(static_cast<size_t>(consumed) + 1);
  return b;
}

// The rows with the bits past each row's width cleared.
std::string WithoutPadding(std::string bits, int32_t width) {
  size_t rowBytes = static_cast<size_t>(width + 7) / 8;
  for (size_t i = rowBytes - 1; width % 8 && i < bits.size(); i += rowBytes)
    bits[i] = static_cast<char>(bits[i] & (0xFF << (8 - width % 8)));
  return bits;
}

std::string Inverted(std::string bits, int32_t width) {
  for (char& c : bits) c = static_cast<char>(~c);
  return WithoutPadding(bits, width);
}

// Runs of all lengths, from single pixels to whole rows, in both colours.
Bitmap Picture(int32_t width, int32_t height, uint32_t seed) {
  Bitmap b{width, height, std::string(static_cast<size_t>(height) * ((width + 7) / 8), '\0')};
  std::mt19937 gen(seed);
  const int32_t runs[] = {1, 2, 3, 4, 7, 15, 64, 65, 130, 700, 1800, 2561, 2700};
  size_t rowBytes = static_cast<size_t>(width + 7) / 8;
  for (int32_t y = 0; y < height; y++) {
    if (y % 7 == 3 && y > 0) {  // a row like the one above, for the vertical modes
      b.bits.replace(y * rowBytes, rowBytes, b.bits.substr((y - 1) * rowBytes, rowBytes));
      continue;
    }
    for (int32_t x = 0; x < width;) {
      int32_t run = runs[gen() % (width > 3000 ? 13 : 9)];
      bool black = gen() & 1;
      for (int32_t i = x; i < std::min(width, x + run); i++)
        if (black) b.bits[y * rowBytes + i / 8] |= static_cast<char>(0x80 >> (i % 8));
      x += run;
    }
  }
  return b;
}

class CCITTTest : public DocumentTest {
 protected:
  ObxObj FaxParams(int32_t columns, std::initializer_list<std::pair<const char*, int32_t>> ints,
                   std::initializer_list<std::pair<const char*, bool>> flags = {}) {
    ObxObj p = Params(ints);
    ObxDictPut(p, QKAtomFromString("Columns"), ObxNewInteger(doc_, 0, columns));
    for (const auto& [key, value] : flags) ObxDictPut(p, QKAtomFromString(key), ObxNewBoolean(doc_, 0, value));
    return p;
  }
  // The single strip of a TIFF file that libtiff wrote (little-endian).
  static std::string Strip(const std::string& tiff) {
    auto u16 = [&](size_t at) { return static_cast<uint32_t>(static_cast<uint8_t>(tiff[at]) | static_cast<uint8_t>(tiff[at + 1]) << 8); };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    uint32_t ifd = u32(4), offset = 0, count = 0;
    for (uint32_t i = 0, n = u16(ifd); i < n; i++) {
      size_t entry = ifd + 2 + 12 * i;
      uint32_t tag = u16(entry), type = u16(entry + 2);
      uint32_t value = type == 3 ? u16(entry + 8) : u32(entry + 8);
      if (tag == 273) offset = value;
      if (tag == 279) count = value;
    }
    return tiff.substr(offset, count);
  }
  // The picture coded by tiffcp with the given compression.
  std::string Tiffcp(const Bitmap& b, const std::string& compression) {
    std::string pbm = Write("in.pbm", Pbm(b));
    std::string plain = PathOf("plain.tif"), coded = PathOf("coded.tif");
    int status = 0;
    Capture("convert " + Quote(pbm) + " -define quantum:polarity=min-is-white -compress none " + Quote(plain), &status);
    EXPECT_EQ(status, 0);
    Capture("tiffcp -c " + compression + " -r 1000000 " + Quote(plain) + " " + Quote(coded), &status);
    EXPECT_EQ(status, 0) << compression;
    return Strip(Read(coded));
  }
};

TEST_F(CCITTTest, TiffcpG3AndG4DecodeToTheirPixels) {
  struct Variant {
    const char* compression;
    int32_t k;
    bool byteAlign;
  } variants[] = {{"g3:1d", 0, false}, {"g3:2d", 4, false}, {"g4", -1, false}, {"g3:1d:fill", 0, true}, {"g3:2d:fill", 4, true}};
  for (const Bitmap& picture : {Picture(203, 61, 1), Picture(3100, 9, 2)}) {
    for (const Variant& v : variants) {
      std::string data = Tiffcp(picture, v.compression);
      for (bool blackIs1 : {false, true}) {
        ObxObj params = FaxParams(picture.width, {{"K", v.k}, {"Rows", picture.height}},
                                  {{"EndOfLine", v.k >= 0}, {"EncodedByteAlign", v.byteAlign}, {"BlackIs1", blackIs1}});
        Decoded got = Decode(Name("CCITTFaxDecode"), params, data);
        EXPECT_FALSE(got.error) << v.compression << " width " << picture.width;
        EXPECT_TRUE(got.bytes == (blackIs1 ? picture.bits : Inverted(picture.bits, picture.width)))
            << v.compression << " width " << picture.width << " BlackIs1 " << blackIs1;
      }
    }
    // Without Rows the data's own end ends the rows.
    Decoded g4 = Decode(Name("CCITTFaxDecode"), FaxParams(picture.width, {{"K", -1}}, {{"BlackIs1", true}}), Tiffcp(picture, "g4"));
    EXPECT_FALSE(g4.error);
    EXPECT_TRUE(g4.bytes == picture.bits);
  }
}

TEST_F(CCITTTest, CorpusFaxImageMatchesPdfimages) {
  SKIP_WITHOUT_CORPUS();
  std::string sample = CorpusPath("pdf-sample-files/007-imagemagick-images/imagemagick-CCITTFaxDecode.pdf");
  ObxDoc* doc = OpenClassic(sample, PathOf("classic.pdf"));
  ASSERT_NE(doc, nullptr);
  int status = 0;
  Capture("pdfimages " + Quote(sample) + " " + Quote(PathOf("img")), &status);
  ASSERT_EQ(status, 0);
  Bitmap want = ReadPbm(Read(PathOf("img-000.pbm")));
  ASSERT_EQ(want.width, 16);
  // pdfimages writes what the image shows, a PBM 1 for black; with BlackIs1 false the
  // filter's 1 is white.
  ObxObj image = ObxDocGetIndirect(doc, 8);
  QKStm* stm = ObxStreamOpenStm(image, 2);
  std::string got;
  for (int32_t c; (c = QKStmGetByte(stm)) >= 0;) got.push_back(static_cast<char>(c));
  EXPECT_FALSE(stm->error);
  QKStmClose(stm);
  EXPECT_TRUE(got == Inverted(want.bits, 16));
  ObxDocClose(doc);
}

TEST_F(CCITTTest, EncodeThenDecodeIsTheIdentity) {
  Bitmap picture = Picture(203, 40, 3);
  Bitmap wide = Picture(3100, 6, 4);
  for (int32_t k : {-1, 0, 1, 4}) {
    for (int flags = 0; flags < 16; flags++) {
      bool eol = flags & 1, align = flags & 2, blackIs1 = flags & 4, eob = !(flags & 8);
      for (const Bitmap* b : {&picture, &wide}) {
        ObxObj params = FaxParams(b->width, {{"K", k}},
                                  {{"EndOfLine", eol}, {"EncodedByteAlign", align}, {"BlackIs1", blackIs1}, {"EndOfBlock", eob}});
        std::string input = blackIs1 ? b->bits : Inverted(b->bits, b->width);
        std::string coded = Encode(Name("CCITTFaxDecode"), params, input, 7);
        Decoded back = Decode(Name("CCITTFaxDecode"), params, coded);
        EXPECT_FALSE(back.error) << "K " << k << " flags " << flags << " width " << b->width;
        EXPECT_TRUE(back.bytes == input) << "K " << k << " flags " << flags << " width " << b->width;
      }
    }
  }
}

// Coded by the filter into a saved document, decoded by poppler.
TEST_F(CCITTTest, PdfimagesDecodesWhatTheEncoderWrites) {
  Bitmap picture = Picture(203, 40, 5);
  struct Variant {
    int32_t k;
    bool byteAlign, blackIs1, endOfLine;
  } variants[] = {{-1, false, false, false}, {0, false, false, false}, {3, false, false, false},
                  {-1, true, true, false},   {0, true, false, true},   {0, false, true, false},
                  {4, true, true, true},     {4, true, false, false}};
  int n = 0;
  for (const Variant& v : variants) {
    SCOPED_TRACE(n);
    ObxDoc* made = MadeWithPages();
    ObxObj dict = ObxNewDict(made, 0, 8);
    ObxDictPut(dict, QKAtomFromString("Type"), Name("XObject"));
    ObxDictPut(dict, QKAtomFromString("Subtype"), Name("Image"));
    ObxDictPut(dict, QKAtomFromString("Width"), ObxNewInteger(made, 0, picture.width));
    ObxDictPut(dict, QKAtomFromString("Height"), ObxNewInteger(made, 0, picture.height));
    ObxDictPut(dict, QKAtomFromString("ColorSpace"), Name("DeviceGray"));
    ObxDictPut(dict, QKAtomFromString("BitsPerComponent"), ObxNewInteger(made, 0, 1));
    ObxDictPut(dict, QKAtomFromString("Filter"), Name("CCITTFaxDecode"));
    ObxObj parms = ObxNewDict(made, 0, 3);
    ObxDictPut(parms, QKAtomFromString("Columns"), ObxNewInteger(made, 0, picture.width));
    ObxDictPut(parms, QKAtomFromString("K"), ObxNewInteger(made, 0, v.k));
    ObxDictPut(parms, QKAtomFromString("EncodedByteAlign"), ObxNewBoolean(made, 0, v.byteAlign));
    ObxDictPut(parms, QKAtomFromString("BlackIs1"), ObxNewBoolean(made, 0, v.blackIs1));
    ObxDictPut(parms, QKAtomFromString("EndOfLine"), ObxNewBoolean(made, 0, v.endOfLine));
    ObxDictPut(dict, QKAtomFromString("DecodeParms"), parms);
    QKStm* source = QKMemStmRdOpen(picture.bits.data(), static_cast<int32_t>(picture.bits.size()));
    ObxObj image = ObxNewStream(made, 1, source, 0, 1, dict, parms, static_cast<int32_t>(picture.bits.size()));
    QKStmClose(source);
    ObxDictPut(ObxDocGetRoot(made), QKAtomFromString("Image"), image);
    // pdfimages finds images on pages: one page that draws it.
    ObxObj page = ObxNewDict(made, 1, 4);
    ObxObj pages = ObxDictGet(ObxDocGetRoot(made), QKAtomFromString("Pages"));
    ObxDictPut(page, QKAtomFromString("Type"), Name("Page"));
    ObxDictPut(page, QKAtomFromString("Parent"), pages);
    ObxObj box = ObxNewArray(made, 0, 4);
    for (int32_t i = 0; i < 4; i++) ObxArrayInsert(box, i, ObxNewInteger(made, 0, i < 2 ? 0 : 300));
    ObxDictPut(page, QKAtomFromString("MediaBox"), box);
    ObxObj xobjects = ObxNewDict(made, 0, 1);
    ObxDictPut(xobjects, QKAtomFromString("Im0"), image);
    ObxObj resources = ObxNewDict(made, 0, 1);
    ObxDictPut(resources, QKAtomFromString("XObject"), xobjects);
    ObxDictPut(page, QKAtomFromString("Resources"), resources);
    const char* content = "q 203 0 0 40 0 0 cm /Im0 Do Q";
    QKStm* text = QKMemStmRdOpen(content, static_cast<int32_t>(strlen(content)));
    ObxDictPut(page, QKAtomFromString("Contents"), ObxNewStream(made, 1, text, 0, 0, ObxNewNull(), ObxNewNull(), -1));
    QKStmClose(text);
    ObxArrayInsert(ObxDictGet(pages, QKAtomFromString("Kids")), 0, page);
    ObxDictPut(pages, QKAtomFromString("Count"), ObxNewInteger(made, 0, 1));
    std::string path = SaveMade(made, "fax" + std::to_string(n) + ".pdf");
    int status = 0;
    std::string prefix = PathOf("out" + std::to_string(n++));
    Capture("pdfimages " + Quote(path) + " " + Quote(prefix), &status);
    ASSERT_EQ(status, 0);
    Bitmap got = ReadPbm(Read(prefix + "-000.pbm"));
    EXPECT_EQ(got.width, picture.width);
    // With BlackIs1 false the encoder took each 1 as white, with it true as black, and the
    // decoded samples are what it was given either way: a gray 1 is white, which pdfimages
    // writes as a PBM 0 (leaving the bits past a row's width as they come).
    EXPECT_TRUE(WithoutPadding(got.bits, got.width) == Inverted(picture.bits, picture.width));
  }
}

TEST_F(CCITTTest, RowsEolsAndEndsOfData) {
  // A white row of the default 1728 columns: one make-up code 1728 and a terminating 0.
  std::string white;
  {
    ObxObj p = FaxParams(1728, {{"K", 0}});
    white = Encode(Name("CCITTFaxDecode"), p, std::string(216 * 3, '\xFF'));
    Decoded d = Decode(Name("CCITTFaxDecode"), ObxNewNull(), white);
    EXPECT_FALSE(d.error);
    EXPECT_EQ(d.bytes, std::string(216 * 3, '\xFF'));
    ObxObj black1 = FaxParams(1728, {}, {{"BlackIs1", true}});
    EXPECT_EQ(Decode(Name("CCITTFaxDecode"), black1, white).bytes, std::string(216 * 3, '\0'));
  }
  // Rows 2 stops after two rows though more follow, and leaves the stream below right after them.
  Bitmap picture = Picture(50, 6, 7);
  std::string input = Inverted(picture.bits, 50);
  std::string coded = Encode(Name("CCITTFaxDecode"), FaxParams(50, {{"K", -1}}, {{"EndOfBlock", false}}), input.substr(0, 14));
  std::string joined = coded + "TAIL";
  QKStm* base = QKMemStmRdOpen(joined.data(), static_cast<int32_t>(joined.size()));
  QKStm* top = ObxOpenFilterList(Name("CCF"), FaxParams(50, {{"K", -1}, {"Rows", 2}}), true, base);
  std::string rows;
  for (int32_t c; (c = QKStmGetByte(top)) >= 0;) rows.push_back(static_cast<char>(c));
  EXPECT_EQ(rows, input.substr(0, 14));
  EXPECT_FALSE(top->error);
  char tail[5] = {};
  EXPECT_EQ(QKStmRead(tail, 1, 4, base), 4);
  EXPECT_STREQ(tail, "TAIL");
  QKStmClose(top);
  // K -1: two EOLs end the data; K 0: six do and three are an error.
  auto eols = [](int n, bool tagged) {
    std::string bits;
    for (int i = 0; i < n; i++) bits += tagged ? "0000000000011" : "000000000001";
    while (bits.size() % 8) bits += "0";
    std::string bytes;
    for (size_t i = 0; i < bits.size(); i += 8) bytes.push_back(static_cast<char>(std::stoi(bits.substr(i, 8), nullptr, 2)));
    return bytes;
  };
  std::string g4 = Encode(Name("CCITTFaxDecode"), FaxParams(50, {{"K", -1}}, {{"EndOfBlock", false}}), input);
  Decoded ended = Decode(Name("CCITTFaxDecode"), FaxParams(50, {{"K", -1}}), g4 + eols(2, false) + g4);
  EXPECT_FALSE(ended.error);
  EXPECT_EQ(ended.bytes, input);
  std::string mh = Encode(Name("CCITTFaxDecode"), FaxParams(50, {{"K", 0}}, {{"EndOfBlock", false}}), input);
  Decoded six = Decode(Name("CCITTFaxDecode"), FaxParams(50, {{"K", 0}}), mh + eols(6, false) + mh);
  EXPECT_FALSE(six.error);
  EXPECT_EQ(six.bytes, input);
  Decoded three = Decode(Name("CCITTFaxDecode"), FaxParams(50, {{"K", 0}}), mh + eols(3, false) + mh);
  EXPECT_TRUE(three.error);
  EXPECT_EQ(three.bytes, input);
  // Uncompressed mode only where allowed: its entry, two white and a black pixel, a black
  // pixel, one white and the exit to white, then a white run of 3.
  std::string literal = "000000001111" "001" "1" "000000010" "1000";
  while (literal.size() % 8) literal += "0";
  std::string row;
  for (size_t i = 0; i < literal.size(); i += 8) row.push_back(static_cast<char>(std::stoi(literal.substr(i, 8), nullptr, 2)));
  Decoded allowed = Decode(Name("CCITTFaxDecode"), FaxParams(8, {{"Rows", 1}}, {{"Uncompressed", true}}), row);
  EXPECT_FALSE(allowed.error);
  EXPECT_EQ(allowed.bytes, "\xCF");
  Decoded refused = Decode(Name("CCITTFaxDecode"), FaxParams(8, {{"Rows", 1}}), row);
  EXPECT_TRUE(refused.error);
  EXPECT_EQ(refused.bytes, "");
}

TEST_F(CCITTTest, CorruptDataGivesTheGoodRowsThenTheError) {
  Bitmap picture = Picture(203, 40, 9);
  std::string input = Inverted(picture.bits, 203);
  const size_t rowBytes = 26;
  for (int32_t k : {-1, 0, 4}) {
    ObxObj params = FaxParams(203, {{"K", k}});
    std::string coded = Encode(Name("CCITTFaxDecode"), params, input);
    for (size_t cut : {coded.size() / 3, coded.size() / 2}) {
      std::string bad = coded;
      for (size_t i = cut; i < cut + 6 && i < bad.size(); i++) bad[i] = '\0';
      Decoded d = Decode(Name("CCITTFaxDecode"), params, bad);
      EXPECT_TRUE(d.error) << "K " << k;
      EXPECT_EQ(d.bytes.size() % rowBytes, 0u);
      EXPECT_GT(d.bytes.size(), 0u);
      EXPECT_EQ(input.compare(0, d.bytes.size(), d.bytes), 0) << "K " << k;
    }
    // Garbage of every kind ends in the error flag without reading or writing out of bounds.
    std::mt19937 gen(static_cast<uint32_t>(k + 10));
    for (int round = 0; round < 200; round++) {
      std::string mutated = coded;
      for (int j = 0; j < 4; j++) mutated[gen() % mutated.size()] = static_cast<char>(gen());
      Decode(Name("CCITTFaxDecode"), params, mutated);
    }
  }
}

TEST_F(CCITTTest, ColumnsBeyondAnyFaxRowAreRefusedBeforeMemoryIsTaken) {
  for (int32_t columns : {0, -5, 65536, 1 << 30, INT32_MAX}) {
    QKStm* base = QKMemStmRdOpen("", 0);
    EXPECT_EQ(CodeRaisedBy([&] { ObxOpenFilterList(Name("CCITTFaxDecode"), FaxParams(columns, {}), true, base); }),
              obxErrCCFError)
        << columns;
    EXPECT_EQ(CodeRaisedBy([&] { ObxOpenFilterList(Name("CCITTFaxDecode"), FaxParams(columns, {}), false, base); }),
              obxErrCCFError)
        << columns;
    QKStmClose(base);
  }
}

}  // namespace
