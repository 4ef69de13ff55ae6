// CJK strings of Type 0 fonts decoded through the named CMaps to Unicode, against what
// pdftotext (with poppler-data) reads from a file that shows the same strings.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "doclib/document/documents/font_cache.h"
#include "doclib/fonts/cmaps/font_text.h"
#include "doclib/fonts/cmaps/mapper_text.h"
#include "doclib/fonts/cmaps/named_cmaps.h"
#include "doclib/support/objects/obx_storage.h"
#include "doclib/fonts/records/tests/real_fonts.h"
#include "testing/command_output.h"

namespace {

// encoding names the CMap to acquire and the font's /Encoding; ordering both picks the
// Adobe-<ordering>-UCS2 CMap and fills CIDSystemInfo; text is the raw code string.
struct Sample {
  const char* encoding;
  const char* ordering;
  std::vector<uint8_t> text;
};

// Big-endian: 0x3041 appends 0x30 then 0x41.
void Put16(std::vector<uint8_t>* text, uint32_t code) {
  text->push_back(uint8_t(code >> 8));
  text->push_back(uint8_t(code));
}

// Two-byte codes: leads from .. to, trails in the given runs, every step-th.
std::vector<uint8_t> Codes(uint32_t leadFrom, uint32_t leadTo, std::vector<std::pair<uint32_t, uint32_t>> trails,
                           uint32_t step) {
  std::vector<uint8_t> text;
  // n counts every candidate across all leads and trails, so step thins the whole sequence: leads
  // A1 to A1, trails A1 to A3, step 2 give A1A1 and A1A3.
  uint32_t n = 0;
  for (uint32_t lead = leadFrom; lead <= leadTo; lead++)
    for (auto [from, to] : trails)
      for (uint32_t trail = from; trail <= to; trail++)
        if (n++ % step == 0) text.insert(text.end(), {uint8_t(lead), uint8_t(trail)});
  return text;
}

// Unicode encodings: code points of the runs, every step-th.
std::vector<uint8_t> Unicode(std::vector<std::pair<uint32_t, uint32_t>> runs, uint32_t step) {
  std::vector<uint8_t> text;
  // Each run restarts at its own start: run 0x21 to 0x7E at step 37 gives 0x21, 0x46, 0x6B.
  for (auto [from, to] : runs)
    for (uint32_t u = from; u <= to; u += step) Put16(&text, u);
  return text;
}

std::vector<Sample> Samples() {
  std::vector<uint8_t> ascii;
  // Every third printable byte from 0x21 to 0x7E, 32 bytes, later put before the codes of each
  // sample whose name does not start with 'U'.
  for (uint8_t c = 0x21; c < 0x7F; c += 3) ascii.push_back(c);
  std::vector<Sample> samples = {
      {"UniJIS-UCS2-H", "Japan1", Unicode({{0x21, 0x7E}, {0x3041, 0x3093}, {0x30A1, 0x30F6}, {0x4E00, 0x9FA0}, {0xFF01, 0xFF9F}}, 37)},
      {"UniJIS-UCS2-V", "Japan1", Unicode({{0x3001, 0x3011}, {0x3041, 0x3093}, {0x4E00, 0x9FA0}}, 41)},
      {"90ms-RKSJ-H", "Japan1", Codes(0x81, 0x9F, {{0x40, 0x7E}, {0x80, 0xFC}}, 23)},
      {"EUC-H", "Japan1", Codes(0xA1, 0xF4, {{0xA1, 0xFE}}, 29)},
      {"UniGB-UCS2-H", "GB1", Unicode({{0x21, 0x7E}, {0x3001, 0x3011}, {0x4E00, 0x9FA0}}, 43)},
      {"GBK-EUC-H", "GB1", Codes(0xB0, 0xF7, {{0xA1, 0xFE}}, 31)},
      {"UniCNS-UCS2-H", "CNS1", Unicode({{0x21, 0x7E}, {0x4E00, 0x9FA0}}, 47)},
      {"ETen-B5-H", "CNS1", Codes(0xA4, 0xF9, {{0x40, 0x7E}, {0xA1, 0xFE}}, 37)},
      {"UniKS-UCS2-H", "Korea1", Unicode({{0x21, 0x7E}, {0xAC00, 0xD7A3}, {0x4E00, 0x9FA0}}, 53)},
      {"KSCms-UHC-H", "Korea1", Codes(0xB0, 0xC8, {{0xA1, 0xFE}}, 11)},
  };
  // One-byte codes of the host encodings beside their two-byte ones.
  for (Sample& s : samples)
    if (s.encoding[0] != 'U') s.text.insert(s.text.begin(), ascii.begin(), ascii.end());
  return samples;
}

std::string Hex(const std::vector<uint8_t>& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (uint8_t b : bytes) out += {kDigits[b >> 4], kDigits[b & 15]};
  return out;
}

// A page that shows the codes in lines of about 40 bytes (whole codes, by the mapper).
std::string PdfOf(const Sample& s, PDCodeMapper* mapper) {
  std::vector<std::string> lines;
  std::vector<uint8_t> line;
  // Steps by whole codes, so a line may pass 40 bytes by part of its last code (39 bytes plus a
  // two-byte code make 41); the last partial line is flushed when the text ends.
  for (size_t at = 0; at < s.text.size();) {
    int32_t n = PDMapperCodeLength(mapper, s.text.data() + at, int32_t(s.text.size() - at));
    line.insert(line.end(), s.text.begin() + long(at), s.text.begin() + long(at + size_t(n)));
    at += size_t(n);
    if (line.size() >= 40 || at == s.text.size()) {
      lines.push_back(Hex(line));
      line.clear();
    }
  }
  // 20 units a line plus a 40-unit margin: 10 lines give 240.
  int height = int(lines.size()) * 20 + 40;
  bool vertical = std::string(s.encoding).back() == 'V';
  std::string content = "BT /F1 10 Tf ";
  for (size_t i = 0; i < lines.size(); i++) {
    // Vertical text gets one column per line, 20 units apart from x 20, each starting 10 below the
    // computed height; horizontal lines step down by 20 from 20 below it.
    if (vertical) content += "1 0 0 1 " + std::to_string(20 + 20 * i) + " " + std::to_string(height - 10) + " Tm";
    else content += "1 0 0 1 10 " + std::to_string(height - 20 - 20 * int(i)) + " Tm";
    content += " <" + lines[i] + "> Tj\n";
  }
  content += "ET";
  // The 2000-unit page height is set after the Tm positions, which keep the line-based height.
  if (vertical) height = 2000;
  // Objects are numbered 1 to 7 in this order, which the references and the test's lookup of
  // object 5 as the Type 0 font rely on; /Length is the content's byte count.
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::string(vertical ? "2000 " : "600 ") +
          std::to_string(height) + "] /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
      std::string("<< /Type /Font /Subtype /Type0 /BaseFont /Sample /Encoding /") + s.encoding +
          " /DescendantFonts [6 0 R] >>",
      std::string("<< /Type /Font /Subtype /CIDFontType0 /BaseFont /Sample /CIDSystemInfo << /Registry (Adobe) "
                  "/Ordering (") + s.ordering + ") /Supplement 2 >> /FontDescriptor 7 0 R /DW 1000 >>",
      "<< /Type /FontDescriptor /FontName /Sample /Flags 4 /FontBBox [0 -120 1000 880] /ItalicAngle 0 "
      "/Ascent 880 /Descent -120 /CapHeight 700 /StemV 80 >>",
  };
  std::string file = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); i++) {
    offsets.push_back(file.size());
    file += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  size_t xref = file.size();
  // Each xref entry is exactly 20 bytes, as the fixed formats give: ten digits, space, five
  // digits, space, flag, space, newline.
  file += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t o : offsets) {
    char entry[32];
    snprintf(entry, sizeof entry, "%010zu 00000 n \n", o);
    file += entry;
  }
  file += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
          std::to_string(xref) + "\n%%EOF\n";
  return file;
}

std::u32string FromUtf8(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    uint8_t c = uint8_t(s[i]);
    // The lead byte sets the length and keeps its payload bits: 0xE3 gives n 3 and keeps 0x3F >>
    // 2, the low 4 bits; a sequence cut at the end uses the bytes there are.
    int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t u = n == 1 ? c : c & (0x3F >> (n - 1));
    for (int k = 1; k < n && i + size_t(k) < s.size(); k++) u = u << 6 | (uint8_t(s[i + size_t(k)]) & 0x3F);
    out += u;
    i += size_t(n);
  }
  return out;
}

std::u32string FromUtf16(const std::vector<uint8_t>& b) {
  std::u32string out;
  // Big-endian units; a high surrogate with a unit after it joins with it: D840 DC00 gives 0x10000
  // + (0x40 << 10) = 0x20000. An odd last byte is dropped.
  for (size_t i = 0; i + 1 < b.size(); i += 2) {
    char32_t u = char32_t(b[i] << 8 | b[i + 1]);
    if (u >= 0xD800 && u < 0xDC00 && i + 3 < b.size()) {
      char32_t low = char32_t(b[i + 2] << 8 | b[i + 3]);
      u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    }
    out += u;
  }
  return out;
}

// Layout aside: spaces, line ends and what stands for no character are left out of both.
std::u32string Visible(const std::u32string& text) {
  std::u32string out;
  for (char32_t u : text)
    if (u > 0x20 && u != 0x3000 && u != 0xA0 && u != 0xFFFD && !(u >= 0x2000 && u <= 0x200B)) out += u;
  return out;
}

// Put, Capture, Quote, Open, OpenWithObjects and doc_ used below come from RealFonts.
class CJKText : public real_fonts::RealFonts {};

// Only the codes that the encoding maps: poppler reads a code of an empty row of the code space
// as bytes of their own.
Sample Mapped(Sample s, PDCodeMapper* encoding) {
  std::vector<uint8_t> kept;
  const uint8_t* cursor = s.text.data();
  int32_t remaining = int32_t(s.text.size());
  PDDecodeResult r;
  // at marks where the current code began, so each kept slice is exactly one code's bytes; codes
  // decoding to CID 0 or to anything but a CID are dropped, and decoding ends at the first code
  // PDMapperDecode refuses.
  for (const uint8_t* at = cursor; PDMapperDecode(encoding, &cursor, &remaining, &r); at = cursor)
    if (r.kind == kDecodeCID && r.destination != 0) kept.insert(kept.end(), at, cursor);
  s.text = kept;
  return s;
}

TEST_F(CJKText, DecodesAsPdftotextReadsWithPopplerData) {
  for (const Sample& sample : Samples()) {
    PDCodeMapper* encoding = PDCMapAcquire(sample.encoding);
    Sample s = Mapped(sample, encoding);
    PDCodeMapper* toUnicode = PDCMapAcquire((std::string("Adobe-") + s.ordering + "-UCS2").c_str());
    std::string path = Put(std::string(s.encoding) + ".pdf", PdfOf(s, encoding));
    int status = 0;
    // Visible is applied to both sides, so only the order of visible characters is compared.
    std::u32string expected = Visible(FromUtf8(Capture("pdftotext -q -raw -enc UTF-8 " + Quote(path) + " -", &status)));
    ASSERT_EQ(status, 0) << s.encoding;

    // 16 output bytes per source byte; PDMapperXlate answers 0 for an undecodable code and a
    // negative total when the output did not fit, so ASSERT_GT catches both.
    std::vector<uint8_t> utf16(s.text.size() * 16);
    int32_t n = PDMapperXlate(encoding, toUnicode, s.text.data(), int32_t(s.text.size()), utf16.data(),
                              int32_t(utf16.size()));
    ASSERT_GT(n, 0) << s.encoding;
    utf16.resize(size_t(n));
    std::u32string decoded = Visible(FromUtf16(utf16));
    // Over 100 characters keeps two empty results from passing as equal.
    EXPECT_GT(decoded.size(), 100u) << s.encoding;
    EXPECT_EQ(decoded.size(), expected.size()) << s.encoding;
    size_t differ = 0;
    for (size_t i = 0; i < std::min(decoded.size(), expected.size()); i++) {
      if (decoded[i] == expected[i]) continue;
      // Every difference counts, but only the first five are reported.
      if (differ++ < 5)
        ADD_FAILURE() << s.encoding << " character " << i << ": " << std::hex << uint32_t(decoded[i])
                      << " where pdftotext reads " << uint32_t(expected[i]);
    }
    EXPECT_EQ(differ, 0u) << s.encoding;

    // The same through the file's Type 0 font: its record, its encoding record's mapper and
    // the -UCS2 CMap of its collection.
    PDDoc doc = Open(path);
    ASSERT_NE(doc, nullptr);
    auto* table = static_cast<PDFontCache*>(doc->fontCache);
    // Object 5 is the Type 0 font PdfOf wrote.
    PDFont font = PDFontCacheGetFont(table, PDFontFromObxObj(table, ObxDocGetIndirect(PDDocGetObxDoc(doc), 5), nullptr));
    std::vector<uint8_t> viaFont(s.text.size() * 16);
    int32_t m = PDFontXlateToUCS(font, s.text.data(), int32_t(s.text.size()), viaFont.data(), int32_t(viaFont.size()));
    // A zero or negative answer leaves an empty result.
    viaFont.resize(size_t(m > 0 ? m : 0));
    EXPECT_EQ(Visible(FromUtf16(viaFont)), expected) << s.encoding << " through the font";
    PDDocClose(doc);
    // Each destroy releases one PDCMapAcquire's use count.
    PDMapperDestroy(encoding);
    PDMapperDestroy(toUnicode);
  }
}

}  // namespace

namespace {

// An Identity ordering has no Adobe-Identity-UCS2 resource, so the translation raises
// pdErrBadCMap; the 0xEE fill shows no byte was written before it.
TEST_F(CJKText, ACollectionWithoutAUnicodeCMapWritesNothing) {
  OpenWithObjects("identity.pdf",
                  {{5, "<< /Type /Font /Subtype /Type0 /BaseFont /Embedded /Encoding /Identity-H /DescendantFonts [6 0 R] >>"},
                   {6, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Embedded /CIDSystemInfo << /Registry (Adobe) "
                       "/Ordering (Identity) /Supplement 0 >> >>"}});
  // doc_ is the document OpenWithObjects opened.
  PDDoc doc = doc_;
  auto* table = static_cast<PDFontCache*>(doc->fontCache);
  PDFont font = PDFontCacheGetFont(table, PDFontFromObxObj(table, ObxDocGetIndirect(PDDocGetObxDoc(doc), 5), nullptr));
  const uint8_t text[] = {0, 1, 0, 2};
  uint8_t out[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  EXPECT_EQ(CodeRaisedBy([&] { PDFontXlateToUCS(font, text, 4, out, 8); }), pdErrBadCMap) << "no Adobe-Identity-UCS2";
  for (uint8_t byte : out) EXPECT_EQ(byte, 0xEE);
}

}  // namespace
