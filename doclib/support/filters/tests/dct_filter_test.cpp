// The DCT filters against libjpeg-turbo's tools: cjpeg makes the data and djpeg decodes it with
// the same scaled transform family (-dct fast) and box upsampling (-nosmooth); the decoder must
// come within one step per sample. Bad data gives its good rows, then the filter's error.

#include <algorithm>
#include <string>
#include <vector>

#include "doclib/support/filters/dct_filter.h"
#include "doclib/support/filters/jpeg_decoder.h"
#include "doclib/support/objects/obx_values.h"
#include "doclib/tests/filter_test_support.h"
#include "testing/command_output.h"
#include "testing/corpus.h"

namespace {

struct Image {
  int32_t width = 0, height = 0, components = 0;
  std::string samples;
};

// A binary PGM or PPM as djpeg and cjpeg read and write it.
Image ReadPnm(const std::string& bytes) {
  Image image;
  size_t at = 0;
  auto word = [&] {
    while (at < bytes.size() && (isspace(static_cast<unsigned char>(bytes[at])) || bytes[at] == '#')) {
      if (bytes[at] != '#') {
        at++;
        continue;
      }
      while (at < bytes.size() && bytes[at] != '\n') at++;
    }
    size_t start = at;
    while (at < bytes.size() && !isspace(static_cast<unsigned char>(bytes[at]))) at++;
    return bytes.substr(start, at - start);
  };
  std::string magic = word();
  image.components = magic == "P6" ? 3 : magic == "P5" ? 1 : 0;
  image.width = std::stoi(word());
  image.height = std::stoi(word());
  word();
  image.samples = bytes.substr(at + 1);
  return image;
}

std::string Pnm(const Image& image) {
  std::string head = (image.components == 3 ? "P6\n" : "P5\n") + std::to_string(image.width) + " " +
                     std::to_string(image.height) + "\n255\n";
  return head + image.samples;
}

int MaxDifference(const std::string& a, const std::string& b) {
  int most = 0;
  for (size_t i = 0; i < std::min(a.size(), b.size()); i++)
    most = std::max(most, std::abs(static_cast<uint8_t>(a[i]) - static_cast<uint8_t>(b[i])));
  return most;
}

class DCTTest : public DocumentTest {
 protected:
  // The oracle's samples of a JPEG file.
  Image Djpeg(const std::string& jpeg) {
    std::string path = Write("oracle.jpg", jpeg);
    int status = 0;
    std::string out = Capture("djpeg -dct fast -nosmooth -pnm " + Quote(path), &status);
    EXPECT_EQ(status, 0) << "djpeg failed";
    return ReadPnm(out);
  }
  std::string Cjpeg(const std::string& pnmPath, const std::string& options) {
    int status = 0;
    std::string out = Capture("cjpeg " + options + " " + Quote(pnmPath), &status);
    EXPECT_EQ(status, 0) << "cjpeg " << options;
    return out;
  }
  // Decodes through the filter; the code it raised, 0 when none.
  QKErrorCode DecodeJpeg(const std::string& jpeg, std::string* samples) {
    QKStm* base = QKMemStmRdOpen(jpeg.data(), static_cast<int32_t>(jpeg.size()));
    QKStm* top = ObxOpenFilterList(Name("DCTDecode"), ObxNewNull(), true, base);
    samples->clear();
    QKErrorCode code = CodeRaisedBy([&] {
      for (int32_t c; (c = QKStmGetByte(top)) >= 0;) samples->push_back(static_cast<char>(c));
    });
    // A failed stream stays failed; the image's end is no error.
    if (code) {
      EXPECT_LT(QKStmGetByte(top), 0);
    } else {
      EXPECT_TRUE(top->eof && !top->error);
    }
    QKStmClose(top);
    return code;
  }
  void ExpectClose(const std::string& jpeg, const std::string& what) {
    Image want = Djpeg(jpeg);
    std::string got;
    ASSERT_EQ(DecodeJpeg(jpeg, &got), 0) << what;
    ASSERT_EQ(got.size(), want.samples.size()) << what;
    EXPECT_LE(MaxDifference(got, want.samples), 1) << what;
  }
  // A test image with edges, gradients and noise, of odd size so that edge blocks are partial.
  std::string Picture(int32_t width, int32_t height) {
    Image image{width, height, 3, std::string(static_cast<size_t>(width) * height * 3, '\0')};
    uint32_t noise = 12345;
    for (int32_t y = 0; y < height; y++)
      for (int32_t x = 0; x < width; x++) {
        noise = noise * 1103515245 + 12345;
        size_t at = (static_cast<size_t>(y) * width + x) * 3;
        image.samples[at] = static_cast<char>((x * 255 / width + (noise >> 28)) & 0xFF);
        image.samples[at + 1] = static_cast<char>(((x / 9 + y / 7) & 1) ? 230 : 20);
        image.samples[at + 2] = static_cast<char>((y * 3 + x) & 0xFF);
      }
    return Write("picture.ppm", Pnm(image));
  }
};

TEST_F(DCTTest, CorpusBaselineFilesMatchDjpeg) {
  SKIP_WITHOUT_CORPUS();
  for (const char* name : {"testorig.jpg", "testimgint.jpg"}) {
    std::string jpeg = Read(CorpusPath(std::string("jpeg-testimages/") + name));
    ASSERT_FALSE(jpeg.empty()) << name;
    ExpectClose(jpeg, name);
  }
}

TEST_F(DCTTest, CjpegQualitiesSamplingsAndRestartsMatchDjpeg) {
  std::string picture = Picture(203, 117);
  for (int quality = 10; quality <= 100; quality += 15)
    ExpectClose(Cjpeg(picture, "-quality " + std::to_string(quality)), "quality " + std::to_string(quality));
  ExpectClose(Cjpeg(picture, "-quality 100"), "quality 100");
  const char* layouts[] = {"-grayscale", "-sample 1x1", "-sample 2x1", "-sample 2x2", "-sample 1x2",
                           "-sample 2x2 -restart 1", "-sample 1x1 -restart 3B", "-grayscale -restart 5B",
                           "-rgb", "-sample 2x2 -optimize", "-grayscale -sample 2x2"};
  for (const char* options : layouts) ExpectClose(Cjpeg(picture, options), options);
  // Rows longer than a stream buffer holds come in pieces.
  ExpectClose(Cjpeg(Picture(11000, 9), "-sample 1x1"), "11000 wide");
}

TEST_F(DCTTest, ProgressiveArithmeticAndTwelveBitFilesAreRefused) {
  std::string picture = Picture(40, 30);
  std::string samples;
  EXPECT_EQ(DecodeJpeg(Cjpeg(picture, "-progressive"), &samples), obxErrDCTError);
  EXPECT_TRUE(samples.empty());
  EXPECT_EQ(DecodeJpeg(Cjpeg(picture, "-arithmetic"), &samples), obxErrDCTError);
  if (CorpusPresent()) {
    for (const char* name : {"testimgari.jpg", "monkey12.jpg"}) {
      std::string jpeg = Read(CorpusPath(std::string("jpeg-testimages/") + name));
      EXPECT_EQ(DecodeJpeg(jpeg, &samples), obxErrDCTError) << name;
    }
  }
}

// Cut or damaged data gives every row decoded before the damage, unchanged, then the error.
TEST_F(DCTTest, CorruptDataGivesTheGoodRowsFirstThenTheError) {
  std::string jpeg = Cjpeg(Picture(64, 64), "-sample 2x2 -restart 1");
  std::string whole;
  ASSERT_EQ(DecodeJpeg(jpeg, &whole), 0);
  const size_t rowBytes = 64 * 3;
  for (size_t cut : {jpeg.size() - 2, jpeg.size() / 2, size_t{700}, size_t{100}}) {
    std::string part;
    EXPECT_EQ(DecodeJpeg(jpeg.substr(0, cut), &part), obxErrDCTError) << cut;
    EXPECT_EQ(part.size() % rowBytes, 0u) << cut;
    EXPECT_EQ(whole.compare(0, part.size(), part), 0) << cut;
    if (cut == jpeg.size() - 2) {
      EXPECT_EQ(part.size(), whole.size()) << "all rows before the missing EOI";
    }
  }
  // A marker inside the entropy-coded data of the second MCU row.
  std::string bad = jpeg;
  size_t sos = bad.find("\xFF\xDA");
  size_t rst = bad.find("\xFF\xD0", sos);
  ASSERT_NE(rst, std::string::npos);
  bad.replace(rst + 4, 2, "\xFF\xC4");
  std::string part;
  EXPECT_EQ(DecodeJpeg(bad, &part), obxErrDCTError);
  EXPECT_GE(part.size(), 16 * rowBytes);
  EXPECT_EQ(whole.compare(0, part.size(), part), 0);
}

TEST_F(DCTTest, MarkerEdgeCases) {
  std::string jpeg = Cjpeg(Picture(33, 20), "-sample 1x1 -restart 1");
  std::string want;
  ASSERT_EQ(DecodeJpeg(jpeg, &want), 0);
  // A restart marker with the wrong number is accepted.
  std::string renumbered = jpeg;
  size_t rst = renumbered.find("\xFF\xD0", renumbered.find("\xFF\xDA"));
  ASSERT_NE(rst, std::string::npos);
  renumbered[rst + 1] = '\xD5';
  std::string got;
  EXPECT_EQ(DecodeJpeg(renumbered, &got), 0);
  EXPECT_EQ(got, want);
  // An APP14 transform of 0 gives the YCbCr samples unconverted.
  std::string app14 = std::string("\xFF\xEE\x00\x0E", 4) + "Adobe" + std::string("\x00\x64\x80\x00\x00\x00\x00", 7);
  std::string raw = jpeg.substr(0, 2) + app14 + jpeg.substr(2);
  ASSERT_EQ(DecodeJpeg(raw, &got), 0);
  ASSERT_EQ(got.size(), want.size());
  EXPECT_GT(MaxDifference(got, want), 20);
  // Data before SOI, a second SOF and a zero quantiser are refused.
  std::string samples;
  EXPECT_EQ(DecodeJpeg(jpeg.substr(2), &samples), obxErrDCTError);
  size_t sof = jpeg.find("\xFF\xC0");
  std::string twice = jpeg.substr(0, sof) + jpeg.substr(sof, 19) + jpeg.substr(sof);
  EXPECT_EQ(DecodeJpeg(twice, &samples), obxErrDCTError);
  std::string zero = jpeg;
  zero[zero.find("\xFF\xDB") + 5] = 0;
  EXPECT_EQ(DecodeJpeg(zero, &samples), obxErrDCTError);
  // The largest size a frame can declare, with data for a few blocks: one MCU row of buffers,
  // then the data's end.
  std::string huge = jpeg;
  for (int i = 5; i < 9; i++) huge[sof + i] = '\xFF';
  EXPECT_EQ(DecodeJpeg(huge, &samples), obxErrDCTError);
  EXPECT_TRUE(samples.empty());
}

// Encoding through the filter: images that djpeg and our decoder both read back close to the
// input, with the layout the parameters ask for.
class DCTEncodeTest : public DCTTest {
 protected:
  ObxObj EncodeParams(int32_t width, int32_t height, int32_t colors,
                      std::initializer_list<std::pair<const char*, std::vector<int32_t>>> more = {}) {
    ObxObj p = Params({{"Columns", width}, {"Rows", height}, {"Colors", colors}});
    for (const auto& [key, values] : more) {
      if (values.size() == 1 && std::string(key) != "HSamples" && std::string(key) != "VSamples") {
        ObxDictPut(p, QKAtomFromString(key), ObxNewInteger(doc_, 0, values[0]));
        continue;
      }
      ObxObj a = ObxNewArray(doc_, 0, static_cast<int32_t>(values.size()));
      for (size_t i = 0; i < values.size(); i++) ObxArrayInsert(a, static_cast<int32_t>(i), ObxNewInteger(doc_, 0, values[i]));
      ObxDictPut(p, QKAtomFromString(key), a);
    }
    return p;
  }
  // The test picture's samples as components of the given count.
  static std::string Samples(const Image& rgb, int32_t colors) {
    if (colors == 3) return rgb.samples;
    std::string out;
    for (size_t i = 0; i < rgb.samples.size(); i += 3) {
      if (colors == 1) out.push_back(rgb.samples[i + 1]);
      if (colors == 4) out += rgb.samples.substr(i, 3) + static_cast<char>(rgb.samples[i] ^ 0x55);
    }
    return out;
  }
  static double MeanDifference(const std::string& a, const std::string& b) {
    double sum = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); i++) sum += std::abs(static_cast<uint8_t>(a[i]) - static_cast<uint8_t>(b[i]));
    return sum / static_cast<double>(a.size());
  }
  // A smooth picture: lossy coding keeps it close.
  static Image Smooth(int32_t width, int32_t height) {
    Image image{width, height, 3, std::string(static_cast<size_t>(width) * height * 3, '\0')};
    for (int32_t y = 0; y < height; y++)
      for (int32_t x = 0; x < width; x++) {
        size_t at = (static_cast<size_t>(y) * width + x) * 3;
        image.samples[at] = static_cast<char>(x * 255 / width);
        image.samples[at + 1] = static_cast<char>(y * 255 / height);
        image.samples[at + 2] = static_cast<char>(128 + 100 * ((x + y) % 64 < 32 ? 1 : -1) * ((x + y) % 32) / 32);
      }
    return image;
  }
};

TEST_F(DCTEncodeTest, EncodedImagesDecodeInDjpegAndHereAlike) {
  Image smooth = Smooth(101, 67);
  struct Layout {
    const char* what;
    int32_t colors;
    std::initializer_list<std::pair<const char*, std::vector<int32_t>>> params;
    double mean;
    bool djpeg = true;  // libjpeg has no upsampling by 3/2
  } layouts[] = {
      {"rgb", 3, {}, 2.5},
      {"grey", 1, {}, 2.5},
      {"4:2:0", 3, {{"HSamples", {2, 1, 1}}, {"VSamples", {2, 1, 1}}}, 4},
      {"4:2:2", 3, {{"HSamples", {2, 1, 1}}}, 4},
      {"3x2 and 1x1", 3, {{"HSamples", {3, 1, 1}}, {"VSamples", {2, 1, 1}}}, 6},
      {"3, 2 and 1 across, 4, 3 and 1 down", 3, {{"HSamples", {3, 2, 1}}, {"VSamples", {1, 1, 1}}}, 6, false},
      {"4 and 3 down", 3, {{"HSamples", {1, 1, 1}}, {"VSamples", {4, 3, 1}}}, 6, false},
      {"cmyk", 4, {}, 2.5},
      {"rgb untransformed", 3, {{"ColorTransform", {0}}}, 2.5},
      {"best", 3, {{"QFactor", {0}}}, 2},
      {"grey 2x2", 1, {{"HSamples", {2}}, {"VSamples", {2}}}, 2.5},
  };
  for (const Layout& l : layouts) {
    std::string input = Samples(smooth, l.colors);
    std::string jpeg = Encode(Name("DCTDecode"), EncodeParams(smooth.width, smooth.height, l.colors, l.params), input);
    ASSERT_GT(jpeg.size(), 100u) << l.what;
    EXPECT_EQ(jpeg.substr(jpeg.size() - 2), "\xFF\xD9") << l.what;
    std::string ours;
    ASSERT_EQ(DecodeJpeg(jpeg, &ours), 0) << l.what;
    ASSERT_EQ(ours.size(), input.size()) << l.what;
    EXPECT_LT(MeanDifference(ours, input), l.mean) << l.what;
    if (!l.djpeg) continue;
    if (l.colors != 4) {
      Image theirs = Djpeg(jpeg);
      ASSERT_EQ(theirs.samples.size(), input.size()) << l.what;
      EXPECT_LE(MaxDifference(theirs.samples, ours), 1) << l.what;
    } else {
      int status = 0;
      std::string cmyk = Capture("convert " + Quote(Write("cmyk.jpg", jpeg)) + " -depth 8 cmyk:-", &status);
      EXPECT_EQ(status, 0);
      ASSERT_EQ(cmyk.size(), input.size());
      // ImageMagick reads the CMYK of a file with the Adobe marker as stored inverted, the way
      // Adobe's programs write it; this codec stores it as given, so its result is the inverse.
      for (char& c : cmyk) c = static_cast<char>(255 - static_cast<uint8_t>(c));
      EXPECT_LT(MeanDifference(cmyk, input), l.mean) << l.what;
    }
  }
}

TEST_F(DCTEncodeTest, StreamLayoutFollowsTheParameters) {
  auto segments = [](const std::string& jpeg) {
    std::vector<int> markers;
    for (size_t at = 2; at + 4 <= jpeg.size();) {
      int m = static_cast<uint8_t>(jpeg[at + 1]);
      markers.push_back(m);
      if (m == 0xDA) break;
      at += 2 + (static_cast<uint8_t>(jpeg[at + 2]) << 8 | static_cast<uint8_t>(jpeg[at + 3]));
    }
    return markers;
  };
  Image smooth = Smooth(10, 90);
  std::string grey = Encode(Name("DCTDecode"), EncodeParams(10, 90, 1), Samples(smooth, 1));
  EXPECT_EQ(segments(grey), (std::vector<int>{0xEE, 0xDB, 0xC0, 0xC4, 0xDD, 0xDA}));
  size_t dqt = grey.find("\xFF\xDB");
  EXPECT_EQ(static_cast<uint8_t>(grey[dqt + 3]), 2 + 65);  // one table
  size_t app14 = grey.find("\xFF\xEE");
  EXPECT_EQ(grey[app14 + 15], 0);  // no transform
  // Columns 10: a restart interval of 2 MCUs, one MCU row; 12 MCU rows give RST0..7, RST0..2.
  size_t dri = grey.find("\xFF\xDD");
  EXPECT_EQ(static_cast<uint8_t>(grey[dri + 5]), 2);
  std::vector<int> rst;
  for (size_t at = grey.find("\xFF\xDA"); (at = grey.find('\xFF', at + 1)) != std::string::npos;)
    if (static_cast<uint8_t>(grey[at + 1]) >= 0xD0 && static_cast<uint8_t>(grey[at + 1]) <= 0xD9) rst.push_back(grey[at + 1] & 0xFF);
  EXPECT_EQ(rst, (std::vector<int>{0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD0, 0xD1, 0xD2, 0xD9}));
  // Colors 3: transform 1, two quantisation tables.
  std::string rgb = Encode(Name("DCTDecode"), EncodeParams(10, 90, 3), smooth.samples);
  EXPECT_EQ(rgb[rgb.find("\xFF\xEE") + 15], 1);
  EXPECT_EQ(static_cast<uint8_t>(rgb[rgb.find("\xFF\xDB") + 3]), 2 + 2 * 65);
  // QFactor is held to its range: 2.0 codes like 1.4, 0.01 like 0.0966.
  auto tables = [&](int32_t q) {
    ObxObj p = EncodeParams(10, 90, 1);
    ObxDictPut(p, QKAtomFromString("QFactor"), ObxNewFixed(doc_, 0, q));
    std::string j = Encode(Name("DCTDecode"), p, Samples(smooth, 1));
    return j.substr(j.find("\xFF\xDB"), 69);
  };
  EXPECT_EQ(tables(2 << 16), tables(91750));
  EXPECT_EQ(tables(655), tables(6334));
  EXPECT_NE(tables(91750), tables(6334));
}

TEST_F(DCTEncodeTest, BadParametersAndExtraBytesFail) {
  std::string out;
  for (auto params : {EncodeParams(0, 5, 3), EncodeParams(5, 0, 3), EncodeParams(5, 5, 5),
                      EncodeParams(5, 5, 3, {{"HSamples", {5, 1, 1}}}), EncodeParams(5, 5, 3, {{"HSamples", {1, 1, 1, 1, 1}}}),
                      EncodeParams(5, 5, 3, {{"HSamples", {4, 2, 2}}, {"VSamples", {2, 1, 1}}}),
                      // Sizes a JPEG cannot declare are refused before any buffer is made for them.
                      EncodeParams(70000, 5, 3), EncodeParams(5, 1 << 30, 4), EncodeParams(1 << 30, 1 << 30, 4)}) {
    QKStm* base = QKProcStmWrOpen(Append, &out);
    EXPECT_EQ(CodeRaisedBy([&] { ObxOpenFilterList(Name("DCTDecode"), params, false, base); }), obxErrDCTError);
    QKStmClose(base);
  }
  // One byte more than the image fails; closing early leaves the data without EOI.
  Image smooth = Smooth(8, 8);
  QKStm* base = QKProcStmWrOpen(Append, &out);
  QKStm* top = ObxOpenFilterList(Name("DCTDecode"), EncodeParams(8, 8, 3), false, base);
  EXPECT_EQ(QKStmWrite(smooth.samples.data(), 1, 192, top), 192);
  EXPECT_EQ(QKStmWrite("x", 1, 1, top), 1);
  EXPECT_EQ(QKStmFlush(top), -1);
  QKStmClose(top);
  out.clear();
  base = QKProcStmWrOpen(Append, &out);
  top = ObxOpenFilterList(Name("DCTDecode"), EncodeParams(8, 16, 3), false, base);
  EXPECT_EQ(QKStmWrite(smooth.samples.data(), 1, 192, top), 192);
  QKStmClose(top);
  EXPECT_NE(out.substr(out.size() - 2), "\xFF\xD9");
}

// A PDF with an image stream encoded by the filter, saved by the library: qpdf decodes it.
TEST_F(DCTEncodeTest, QpdfDecodesTheImageOfASavedDocument) {
  Image smooth = Smooth(64, 48);
  ObxDoc* made = MadeWithPages();
  ObxObj dict = ObxNewDict(made, 0, 8);
  ObxDictPut(dict, QKAtomFromString("Type"), Name("XObject"));
  ObxDictPut(dict, QKAtomFromString("Subtype"), Name("Image"));
  ObxDictPut(dict, QKAtomFromString("Width"), ObxNewInteger(made, 0, 64));
  ObxDictPut(dict, QKAtomFromString("Height"), ObxNewInteger(made, 0, 48));
  ObxDictPut(dict, QKAtomFromString("ColorSpace"), Name("DeviceRGB"));
  ObxDictPut(dict, QKAtomFromString("BitsPerComponent"), ObxNewInteger(made, 0, 8));
  ObxDictPut(dict, QKAtomFromString("Filter"), Name("DCTDecode"));
  ObxObj parms = ObxNewDict(made, 0, 3);
  for (auto [key, value] : {std::pair<const char*, int32_t>{"Columns", 64}, {"Rows", 48}, {"Colors", 3}})
    ObxDictPut(parms, QKAtomFromString(key), ObxNewInteger(made, 0, value));
  QKStm* source = QKMemStmRdOpen(smooth.samples.data(), static_cast<int32_t>(smooth.samples.size()));
  ObxObj image = ObxNewStream(made, 1, source, 0, 1, dict, parms, static_cast<int32_t>(smooth.samples.size()));
  QKStmClose(source);
  int number = static_cast<int>(ObxObjGetNumber(image));
  ObxDictPut(ObxDocGetRoot(made), QKAtomFromString("Image"), image);
  std::string path = PathOf("image.pdf");
  ASSERT_EQ(SaveTo(made, path, kObxSaveFull), 0);
  ObxDocClose(made);
  std::string decoded = Capture("qpdf --decode-level=all --show-object=" + std::to_string(number) +
                                " --filtered-stream-data " + Quote(path));
  ASSERT_EQ(decoded.size(), smooth.samples.size());
  EXPECT_LT(MeanDifference(decoded, smooth.samples), 2.5);
}

}  // namespace
