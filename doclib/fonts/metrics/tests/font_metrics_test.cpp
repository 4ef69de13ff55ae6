/*
 * Checks the metrics code against outside data and objects built from text. Each standard
 * resource's widths and metrics are compared with the URW base35 AFM files. Further tests cover
 * name and alias lookup, refusal of corrupted resources, repair of descriptor values with the
 * reported bits, the FD table, the Helvetica fallback for fonts without a descriptor, and writing
 * metrics back into a descriptor. CodeRaisedBy gives the error code a call raises, 0 when none.
 */
#include "doclib/fonts/metrics/font_metrics.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <map>
#include <sstream>
#include <tuple>
#include <string>
#include <vector>

#include "doclib/include/pd_doc.h"
#include "doclib/include/qk_atoms.h"
#include "doclib/include/qk_error_codes.h"
#include "doclib/include/qk_memory.h"
#include "doclib/support/core/resources.h"
#include "doclib/fonts/metrics/tests/urw_fonts.h"
#include "doclib/fonts/tests/object_documents.h"
#include "testing/raised_code.h"

namespace {

// The AFM file of the URW font metric-compatible with each standard font, read here on its own.
struct Afm {
  std::map<std::string, int> widths;  // glyph name to WX
  // FontBBox as llx, lly, urx, ury, the same order as a descriptor's FontBBox.
  int bbox[4] = {0, 0, 0, 0};
  int capHeight = 0, xHeight = 0;
  bool fixedPitch = false;
  double italicAngle = 0;
};

// Parses an AFM file line by line, keyed on the first word; a missing file fails the expectation
// and yields an empty Afm, which the caller's size assertion then stops on.
Afm ReadAfm(const std::string& file) {
  Afm afm;
  std::ifstream in("/usr/share/fonts/type1/urw-base35/" + file + ".afm");
  EXPECT_TRUE(in.good()) << file << " (fonts-urw-base35, which scripts/setup installs)";
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "FontBBox")
      words >> afm.bbox[0] >> afm.bbox[1] >> afm.bbox[2] >> afm.bbox[3];
    else if (key == "CapHeight")
      words >> afm.capHeight;
    else if (key == "XHeight")
      words >> afm.xHeight;
    else if (key == "IsFixedPitch")
      afm.fixedPitch = line.find("true") != std::string::npos;
    else if (key == "ItalicAngle")
      words >> afm.italicAngle;
    else if (key == "C") {
      // Character lines carry "WX width" and "; N name" fields, found by text search; a line
      // lacking either is skipped.
      const char* wx = strstr(line.c_str(), "WX ");
      const char* n = strstr(line.c_str(), "; N ");
      char name[128];
      // The width is rounded to an integer and the name capped at 127 characters; a repeated name
      // keeps the last width.
      if (wx && n && sscanf(n, "; N %127s", name) == 1) afm.widths[name] = static_cast<int>(lround(atof(wx + 3)));
    }
  }
  return afm;
}

// Thousandths times 65536, the Fixed value the code under test gives for a whole number of
// thousandths.
Fixed Th(int v) { return static_cast<Fixed>(v * 65536); }

using FontMetrics = ObjectDocuments;

// For every standard font and its AFM file, each named glyph except .notdef must have the AFM
// width, and the head's box, heights, angle and flags must match as well.
TEST_F(FontMetrics, StandardFontWidthsAndMetricsAreThoseOfTheAfmFiles) {
  for (auto [standard, file] : kStandard) {
    Afm afm = ReadAfm(file);
    ASSERT_GT(afm.widths.size(), 150u) << file;
    int32_t resource = PDFontFindStdResource(standard);
    ASSERT_GE(resource, 0) << standard;
    PDStdFontData* data = nullptr;
    ASSERT_EQ(CodeRaisedBy([&] { data = PDStdFontDataLoad(resource); }), 0) << standard;
    int checked = 0;
    for (const auto& [glyph, width] : afm.widths) {
      if (glyph == ".notdef") continue;
      EXPECT_EQ(PDStdFontDataWidth(data, glyph.c_str()), width) << standard << " " << glyph;
      checked++;
    }
    EXPECT_GT(checked, 150) << standard;
    // A fixed-pitch resource answers an unknown name with its first entry's width, expected to be
    // 600; proportional fonts give -1.
    EXPECT_EQ(PDStdFontDataWidth(data, "no-such-glyph"), afm.fixedPitch ? 600 : -1) << standard;
    PDFontMetrics m;
    PDStdFontDataMetrics(data, &m);
    EXPECT_EQ(m.left, Th(afm.bbox[0])) << standard;
    EXPECT_EQ(m.bottom, Th(afm.bbox[1])) << standard;
    EXPECT_EQ(m.right, Th(afm.bbox[2])) << standard;
    EXPECT_EQ(m.top, Th(afm.bbox[3])) << standard;
    EXPECT_EQ(m.capHeight, afm.capHeight) << standard;
    EXPECT_EQ(m.xHeight, afm.xHeight) << standard;
    EXPECT_EQ(m.italicAngle, lround(afm.italicAngle)) << standard;
    // Flag bits checked: 0x1 FixedPitch, 0x40 Italic, and exactly one of Symbolic (0x4) for Symbol
    // and ZapfDingbats or Nonsymbolic (0x20) for the rest.
    EXPECT_EQ((m.flags & 0x1) != 0, afm.fixedPitch) << standard;
    EXPECT_EQ((m.flags & 0x40) != 0, afm.italicAngle != 0) << standard;
    bool symbolic = strcmp(standard, "Symbol") == 0 || strcmp(standard, "ZapfDingbats") == 0;
    EXPECT_EQ(m.flags & (0x4 | 0x20), symbolic ? 0x4 : 0x20) << standard;
    EXPECT_GT(m.ascent, 0) << standard;
    EXPECT_LT(m.descent, 0) << standard;
    PDStdFontDataFree(data);
  }
}

// Each alias must resolve to the same resource as its standard name and load byte-identical
// metrics. The negative cases are a style suffix not in the list, a different case, a prefix with
// an unknown tail, and the empty name.
TEST_F(FontMetrics, StandardNamesAndTheirAliases) {
  struct Case {
    const char* name;
    const char* standard;  // null: no row
  } cases[] = {
      {"Helvetica", "Helvetica"},
      {"Arial", "Helvetica"},
      {"Arial,Italic", "Helvetica-Oblique"},
      {"Arial,Bold", "Helvetica-Bold"},
      {"CourierNew,BoldItalic", "Courier-BoldOblique"},
      {"TimesNewRoman", "Times-Roman"},
      {"TimesNewRoman,Italic", "Times-Italic"},
      {"ZapfDingbats", "ZapfDingbats"},
      {"Arial,Oblique", nullptr},
      {"helvetica", nullptr},
      {"ArialMT", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PDFontFindStdResource(c.name), c.standard ? PDFontFindStdResource(c.standard) : -1) << c.name;
    PDFontMetricsHolder* holder = PDFontLoadStdMetrics(c.name);
    EXPECT_EQ(holder != nullptr, c.standard != nullptr) << c.name;
    if (holder != nullptr) {
      PDFontMetricsHolder* standard = PDFontLoadStdMetrics(c.standard);
      // A byte comparison works because PDStdFontDataMetrics zeroes and then fills the whole
      // record for both holders.
      EXPECT_EQ(memcmp(&holder->metrics, &standard->metrics, sizeof(PDFontMetrics)), 0) << c.name;
      PDFontMetricsHolderFree(standard);
    }
    // Freeing a null holder is allowed, so the negative cases need no branch.
    PDFontMetricsHolderFree(holder);
  }
  // First and last of the 14 rows: resources 6 and 19.
  EXPECT_EQ(PDFontFindStdResource("Courier"), 6);
  EXPECT_EQ(PDFontFindStdResource("ZapfDingbats"), 19);
  EXPECT_TRUE(PDFontIsStdLatinName("Times-BoldItalic"));
  EXPECT_FALSE(PDFontIsStdLatinName("Symbol"));
  EXPECT_FALSE(PDFontIsStdLatinName("Arial"));
  EXPECT_EQ(PDFontNameHash("A"), 65);
  EXPECT_EQ(PDFontNameHash("AB"), 65 * 3 + 66);
}

// Starts from Symbol's valid resource and corrupts copies of it; each copy must raise
// pdErrBadResMetrics. The copies go into library memory because PDStdFontDataFromBytes takes
// ownership and frees the bytes it refuses; freeing the null result of a refusal is allowed.
TEST_F(FontMetrics, ABrokenResourceIsRefusedWithoutReadingPastIt) {
  int32_t length = 0;
  char* symbol = QKLoadResource(PDFontFindStdResource("Symbol"), &length);
  ASSERT_NE(symbol, nullptr);
  std::string good(symbol, size_t(length));
  QKfree(symbol);
  auto load = [](std::string bytes) {
    auto* copy = static_cast<uint8_t*>(QKmalloc(bytes.size() + 1));
    memcpy(copy, bytes.data(), bytes.size());
    PDStdFontData* data = nullptr;
    QKErrorCode code = CodeRaisedBy([&] { data = PDStdFontDataFromBytes(copy, int32_t(bytes.size())); });
    PDStdFontDataFree(data);
    return code;
  };
  EXPECT_EQ(load(good), 0);
  std::string count = good, format = good, name = good;
  // A count of 65535 needs 262140 bytes of entries, far more than the resource holds.
  count[100] = count[101] = '\xFF';
  // A format whose low byte is 7 is neither 0 nor 1, whatever the high byte.
  format[102] = 7;
  name[104 + 4] = name[104 + 5] = '\xFF';  // the first named entry's name runs past the end
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"no head", good.substr(0, 50)},
      {"head alone", good.substr(0, 104)},
      {"cut in the entries", good.substr(0, good.size() - 3)},
      {"a count beyond the data", count},
      {"an unknown format", format},
      {"a name longer than the data", name},
  };
  // The head alone fails the 4-bytes-per-entry bound because Symbol's count is not 0; a cut entry
  // list fails either that bound or the walk over the names.
  for (const auto& c : cases) EXPECT_EQ(load(c.bytes), pdErrBadResMetrics) << c.what;
}

// Builds holders from descriptor text and keeps the Default metrics, plus a copy of the F1 FD
// entry in fd1_ when there is one; otherwise fd1_ stays zeroed.
class DescriptorMetrics : public ObjectDocuments {
 protected:
  // The metrics of a FontDescriptor read from a file.
  PDFontMetrics Read(const std::string& descriptor, uint32_t* reports, bool cidFontType2 = false) {
    PDFontMetricsHolder* holder =
        PDFontMetricsHolderFromDescriptor(ObjectDocuments::Read(descriptor), cidFontType2, reports);
    PDFontMetrics m = holder->metrics;
    if (const PDFontMetrics* f1 = PDFontMetricsHolderFD(holder, QKAtomFromString("F1"))) fd1_ = *f1;
    PDFontMetricsHolderFree(holder);
    return m;
  }
  PDFontMetrics fd1_{};
};

// In "out of range", StemV 5000 and CapHeight -3 are zeroed by the range checks and then become
// 100 and 900, Ascent 99999 clamps to 32767, is zeroed and becomes 1000, Descent 2000 becomes
// -4000 and Leading 3000 becomes 0. In "short box", [1 2] is an inverted box that is reported,
// while a box of names reads as all zeros, an empty box that is not reported.
TEST_F(DescriptorMetrics, BadValuesAreRepairedAndReported) {
  const std::string good = "/FontBBox [-100 -200 900 800] /StemV 80 /Ascent 700 /Descent -200 /CapHeight 650";
  struct Case {
    const char* what;
    std::string descriptor;
    uint32_t reports;
    int32_t flags;
    int box[4];  // left, bottom, right, top
    int16_t stemV, ascent, descent, capHeight, leading;
    // clang-format off
  } cases[] = {
      {"good", "<< /Flags 32 " + good + " >>", 0, 32, {-100, -200, 900, 800}, 80, 700, -200, 650, 0},
      {"flags 0", "<< /Flags 0 " + good + " >>", kPDMetricsBadFlags, 0x22, {-100, -200, 900, 800}, 80, 700, -200, 650, 0},
      {"no flags", "<< " + good + " >>", kPDMetricsBadFlags, 0x22, {-100, -200, 900, 800}, 80, 700, -200, 650, 0},
      {"empty box", "<< /Flags 4 /FontBBox [0 0 0 0] /StemV 80 /CapHeight 650 >>", 0, 4, {-500, -800, 1500, 1500},
       80, 1000, -800, 650, 0},
      {"inverted box", "<< /Flags 4 /FontBBox [100 0 50 700] /StemV 80 /Ascent 700 /Descent -200 /CapHeight 650 >>",
       kPDMetricsBadBBox, 4, {-500, -800, 1500, 1500}, 80, 700, -200, 650, 0},
      {"slanted", "<< /Flags 32 /ItalicAngle -12 " + good + " >>", 0, 0x60, {-100, -200, 900, 800}, 80, 700, -200, 650, 0},
      {"out of range", "<< /Flags 32 /FontBBox [-100 -200 900 800] /StemV 5000 /Ascent 99999 /Descent 2000 "
       "/CapHeight -3 /Leading 3000 >>", 0, 32, {-100, -200, 900, 800}, 100, 1000, -4000, 900, 0},
      {"missing values", "<< /Flags 32 /FontBBox [-100 -200 900 800] >>", 0, 32, {-100, -200, 900, 800}, 100, 1000, 0,
       900, 0},
      {"short box", "<< /Flags 32 /FontBBox [1 2] /StemV 80 /Ascent 700 >>", kPDMetricsBadBBox, 32,
       {-500, -800, 1500, 1500}, 80, 700, -800, 900, 0},
      {"box of names", "<< /Flags 32 /FontBBox [/a /b /c /d] /StemV 80 /Ascent 700 >>", 0, 32,
       {-500, -800, 1500, 1500}, 80, 700, -800, 900, 0},
  };
  // clang-format on
  for (const auto& c : cases) {
    // 99 is a sentinel: every case, the clean one included, must overwrite it.
    uint32_t reports = 99;
    PDFontMetrics m = Read(c.descriptor, &reports);
    EXPECT_EQ(reports, c.reports) << c.what;
    EXPECT_EQ(m.flags, c.flags) << c.what;
    EXPECT_EQ(m.left, Th(c.box[0])) << c.what;
    EXPECT_EQ(m.bottom, Th(c.box[1])) << c.what;
    EXPECT_EQ(m.right, Th(c.box[2])) << c.what;
    EXPECT_EQ(m.top, Th(c.box[3])) << c.what;
    EXPECT_EQ(m.stemV, c.stemV) << c.what;
    EXPECT_EQ(m.ascent, c.ascent) << c.what;
    EXPECT_EQ(m.descent, c.descent) << c.what;
    EXPECT_EQ(m.capHeight, c.capHeight) << c.what;
    EXPECT_EQ(m.leading, c.leading) << c.what;
  }
}

// Reads with cidFontType2 set, so cidAscent is 880 - round(0.88 * (880 + 120)) = 0. Panose keeps
// the first six of eight bytes. /F2 7 is skipped because its value is not a dictionary, while F1
// is read and repaired on its own.
TEST_F(DescriptorMetrics, OptionalKeysPanoseAndTheFDTable) {
  uint32_t reports = 0;
  PDFontMetrics m = Read(
      "<< /Flags 4 /FontBBox [0 -100 1000 900] /StemV 90 /Ascent 880 /Descent -120 /CapHeight 700 "
      "/MissingWidth 250 /AvgWidth 500 /MaxWidth 1000 /XHeight 450 /StemH 40 "
      "/Style << /Panose <0801020304050607> >> /FD << /F1 << /StemV 50 /Flags 32 >> /F2 7 >> >>",
      &reports, true);
  // No bits: F1's empty box is replaced silently and its Flags 32 are valid.
  EXPECT_EQ(reports, 0u);
  EXPECT_EQ(m.missingWidth, 250);
  EXPECT_EQ(m.avgWidth, 500);
  EXPECT_EQ(m.maxWidth, 1000);
  EXPECT_EQ(m.xHeight, 450);
  EXPECT_EQ(m.stemH, 40);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(m.panose), 6), std::string("\x08\x01\x02\x03\x04\x05", 6));
  EXPECT_EQ(m.cidAscent, 880 - lround(0.88 * 1000));
  // The FD entry starts from nothing: only its own keys, then the repair.
  EXPECT_EQ(fd1_.stemV, 50);
  EXPECT_EQ(fd1_.flags, 32);
  EXPECT_EQ(fd1_.missingWidth, 0);
  EXPECT_EQ(fd1_.left, Th(-500));
  EXPECT_EQ(fd1_.capHeight, 900);
}

}  // namespace

namespace {

// Expected metrics for a font without a descriptor: the standard resource's metrics, repaired as
// PDFontMetricsHolderBuild repairs them with cidFontType2 false. A missing holder fails the
// expectation and gives a zeroed record instead of a null dereference.
PDFontMetrics StdMetrics(const char* name) {
  PDFontMetricsHolder* holder = PDFontLoadStdMetrics(name);
  EXPECT_NE(holder, nullptr) << name;
  PDFontMetrics m = holder ? holder->metrics : PDFontMetrics{};
  PDFontMetricsHolderFree(holder);
  PDFontMetricsRepair(&m, false);
  return m;
}

// A null descriptor sends each name to its standard resource. NoSuchFont and a null name have no
// row, so Own raises pdErrBadFont and the build returns Helvetica's metrics, with no error raised
// to the caller.
TEST_F(FontMetrics, AFontWithoutDescriptorTakesItsStandardMetricsOrHelveticas) {
  struct Case {
    const char* name;
    const char* standard;
  } cases[] = {{"Arial,Italic", "Helvetica-Oblique"},
               {"Times-Bold", "Times-Bold"},
               {"NoSuchFont", "Helvetica"},
               {nullptr, "Helvetica"},
               {"Symbol", "Symbol"}};
  for (const auto& c : cases) {
    uint32_t reports = 99;
    PDFontMetricsHolder* holder = nullptr;
    ASSERT_EQ(CodeRaisedBy([&] { holder = PDFontMetricsHolderBuild(ObxNewNull(), c.name, false, &reports); }), 0);
    PDFontMetrics expected = StdMetrics(c.standard);
    EXPECT_EQ(memcmp(&holder->metrics, &expected, sizeof expected), 0) << (c.name ? c.name : "(none)");
    // Zero bits: the resources' flags and boxes pass the repair unreported.
    EXPECT_EQ(reports, 0u);
    EXPECT_EQ(holder->metrics.stemV, 100) << "the AFM files give no stems: the repair gives one";
    PDFontMetricsHolderFree(holder);
  }
}

// Size 51 is refused, a Type 3 font is refused even with a full 52 bytes, and size 80 is accepted
// with only 52 read. The font has no descriptor, so one is created; reading it back with allKeys
// must return the eleven shorts and the flags that were written.
TEST_F(DescriptorMetrics, MetricsAreWrittenIntoTheFontDescriptor) {
  std::vector<ObxObj> fonts =
      ReadAll({"<< /Type /Font /Subtype /Type1 /BaseFont /F >>", "<< /Type /Font /Subtype /Type3 >>"});
  ObxObj font = fonts[0], type3 = fonts[1];
  PDFontMetrics m{};
  m.flags = 0x20;
  m.ascent = 720, m.descent = -210, m.capHeight = 700, m.italicAngle = -9, m.stemV = 88, m.stemH = 30;
  m.avgWidth = 500, m.leading = 100, m.maxWidth = 1100, m.missingWidth = 250, m.xHeight = 500;
  EXPECT_EQ(CodeRaisedBy([&] { PDFontMetricsWriteDescriptor(font, &m, 51); }), genErrBadParm);
  EXPECT_EQ(CodeRaisedBy([&] { PDFontMetricsWriteDescriptor(type3, &m, 52); }), genErrBadParm);
  ASSERT_EQ(CodeRaisedBy([&] { PDFontMetricsWriteDescriptor(font, &m, 80); }), 0);
  ObxObj fd = ObxDictGet(font, QKAtomFromString("FontDescriptor"));
  EXPECT_TRUE(ObxObjIsIndirect(fd));
  EXPECT_EQ(ObxNameValue(ObxDictGet(fd, QKAtomFromString("Type"))), QKAtomFromString("FontDescriptor"));
  PDFontMetrics back{};
  PDFontMetricsReadDescriptor(fd, &back, true);
  // The box, panose and cidAscent are not compared because they are not written.
  for (auto [key, mine, theirs] : {std::tuple{"Ascent", m.ascent, back.ascent},
                                   {"Descent", m.descent, back.descent},
                                   {"CapHeight", m.capHeight, back.capHeight},
                                   {"ItalicAngle", m.italicAngle, back.italicAngle},
                                   {"StemV", m.stemV, back.stemV},
                                   {"StemH", m.stemH, back.stemH},
                                   {"AvgWidth", m.avgWidth, back.avgWidth},
                                   {"Leading", m.leading, back.leading},
                                   {"MaxWidth", m.maxWidth, back.maxWidth},
                                   {"MissingWidth", m.missingWidth, back.missingWidth},
                                   {"XHeight", m.xHeight, back.xHeight}})
    EXPECT_EQ(mine, theirs) << key;
  EXPECT_EQ(back.flags, 0x20);
}

}  // namespace
