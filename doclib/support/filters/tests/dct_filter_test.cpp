// The DCT filters against libjpeg-turbo's tools: cjpeg makes the data and djpeg decodes it with
// the same scaled transform family (-dct fast) and box upsampling (-nosmooth); the decoder must
// come within one step per sample. Bad data gives its good rows, then the filter's error.

#include <algorithm>
#include <string>
#include <vector>

#include "doclib/support/filters/dct_filter.h"
#include "doclib/support/filters/jpeg_decoder.h"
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

class DCTTest : public FilterTest {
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
    // A failed stream stays failed.
    if (code) {
      EXPECT_LT(QKStmGetByte(top), 0);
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
                           "-rgb", "-sample 2x2 -optimize"};
  for (const char* options : layouts) ExpectClose(Cjpeg(picture, options), options);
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
}

}  // namespace
