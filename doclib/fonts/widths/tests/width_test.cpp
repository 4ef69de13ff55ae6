/*
 * Checks font records' width tables and width iterators against three sources: the widths a qpdf
 * JSON dump of each corpus file lists, the AFM files of the URW fonts that stand for the standard
 * fonts, and small hand-built fonts whose expected advances follow from their own arrays. Advances
 * come back as 16.16 fixed values in em units, so a width of 250 reads back as 16384, which is
 * 0.25 after dividing by 65536. Widths parses the JSON once per file path and shares it across all
 * fonts of that file. WidthRules builds one document per test in SetUp, and its fonts are
 * addressed there by object number.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>

#include "doclib/fonts/encodings/font_encodings.h"
#include "doclib/fonts/metrics/tests/urw_fonts.h"
#include "doclib/fonts/records/tests/real_fonts.h"
#include "doclib/fonts/widths/width_cache.h"
#include "doclib/fonts/widths/width_tables.h"
#include "doclib/support/core/ptr_list.h"
#include "doclib/tests/qpdf_oracle.h"

namespace {

using namespace real_fonts;
using qpdf_oracle::Json;

// A missing or non-number value gives NAN, so an expectation against it fails instead of passing
// on zero, and a `!= 0` test on it is true.
double Number(const Json* j) { return j != nullptr && j->kind == Json::Number ? std::stod(j->text) : NAN; }

// The value of an object's JSON, references followed.
const Json* Resolve(const Json& objects, const Json* j) {
  // qpdf's JSON shows a reference as a string such as "12 0 R", stored under the key "obj:12 0 R".
  // At most four hops are followed, so a longer or circular chain stops on a string instead of
  // looping.
  for (int depth = 0; j != nullptr && j->kind == Json::String && depth < 4; depth++) {
    const Json* entry = objects.Get("obj:" + j->text);
    j = entry != nullptr ? entry->Get("value") : nullptr;
  }
  return j;
}

class Widths : public RealFonts {
 protected:
  // Each path is parsed once, and every font of that file reuses the same object map. A failed
  // read is reported, and what was read is still cached, so the file is not parsed again.
  const Json& ObjectsOf(const std::string& path) {
    auto found = objects_.find(path);
    if (found == objects_.end()) {
      Json objects;
      EXPECT_TRUE(qpdf_oracle::ReadObjects(path, objects)) << path;
      found = objects_.emplace(path, objects).first;
    }
    return found->second;
  }
  std::map<std::string, Json> objects_;
};

TEST_F(Widths, EqualTheFilesWidths) {
  SKIP_WITHOUT_CORPUS();
  int simple = 0, cid = 0;
  // Fonts the corpus lists but the library could not build arrive with a null record and are
  // skipped; their error code is not checked here.
  ForEachFont([&](const std::string& path, PDDoc, const Listed& row, PDFont font, QKErrorCode) {
    if (font == nullptr) return;
    const Json& objects = ObjectsOf(path);
    const Json* entry = objects.Get("obj:" + std::to_string(row.number) + " 0 R");
    const Json* dict = entry != nullptr ? entry->Get("value") : nullptr;
    if (dict == nullptr) return;
    // Composite fonts are compared only under Identity-H, where a two-byte code is its CID, so a W
    // entry's CID can be fed straight to the iterator.
    if (PDFontIsComposite(font)) {
      const Json* descendants = Resolve(objects, dict->Get("/DescendantFonts"));
      const Json* encoding = dict->Get("/Encoding");
      if (descendants == nullptr || descendants->items.empty() || encoding == nullptr || encoding->text != "/Identity-H")
        return;
      // The descendant, its W and the array itself may each be references, hence the resolve at
      // each step.
      const Json* w = Resolve(objects, Resolve(objects, &descendants->items[0])->Get("/W"));
      if (w == nullptr) return;
      PDWidthEntry* iterator = PDFontAcquireWidthIterator(font);
      auto expect = [&](int cidValue, double width) {
        // The high byte comes first: CID 300 becomes bytes 1 and 44.
        uint8_t code[2] = {uint8_t(cidValue >> 8), uint8_t(cidValue)};
        const uint8_t* cursor = code;
        int32_t remaining = 2;
        // Multiplying by 1000 gives the glyph-space width W lists: 500 reads back as 32768, then
        // as 500.
        double ours = iterator->widths->advance(iterator, &cursor, &remaining) / 65536.0 * 1000;
        EXPECT_NEAR(ours, width, 0.05) << path << " object " << row.number << " CID " << cidValue;
        cid++;
      };
      // W mixes two forms. In c [w1 w2 ...], consecutive CIDs from c take the listed widths; in c1
      // c2 w, one width covers the whole range. The kind of the element after the first number
      // tells them apart.
      for (size_t i = 0; i + 1 < w->items.size();) {
        int first = int(Number(&w->items[i]));
        const Json* next = Resolve(objects, &w->items[i + 1]);
        if (next->kind == Json::Array) {
          for (size_t k = 0; k < next->items.size(); k++) expect(first + int(k), Number(&next->items[k]));
          i += 2;
        } else {
          // The range is inclusive: 10 20 1000 checks eleven CIDs.
          for (int c = first; c <= int(Number(next)); c++) expect(c, Number(&w->items[i + 2]));
          i += 3;
        }
      }
      PDWidthIteratorRelease(iterator);
      return;
    }
    const Json* widths = Resolve(objects, dict->Get("/Widths"));
    if (widths == nullptr || widths->kind != Json::Array) return;
    // Type 3 widths are in glyph space, and the record's advance is the width times the matrix's
    // first entry. Scale is that entry times 1000, so a 0.01 matrix turns a width of 70 into 700
    // thousandths, and the tolerance widens with it.
    double scale = 1;
    if (PDFontGetSubtype(font) == kQKAtomType3) {
      const Json* m = Resolve(objects, dict->Get("/FontMatrix"));
      // Skewed or short matrices are skipped, and so are non-number entries, since NAN compares
      // unequal to 0.
      if (m == nullptr || m->items.size() < 6 || Number(&m->items[1]) != 0 || Number(&m->items[2]) != 0) return;
      scale = Number(&m->items[0]) * 1000;
    }
    int first = int(Number(dict->Get("/FirstChar")));
    uint16_t tableFirst = 0, tableLast = 0;
    const Fixed* advances = PDFontGetWidthTable(font, &tableFirst, &tableLast);
    // The table must start at the file's FirstChar. Codes past the table's last are not compared,
    // even when Widths runs longer.
    EXPECT_EQ(tableFirst, first) << path << " object " << row.number;
    for (size_t i = 0; i < widths->items.size() && first + int(i) <= tableLast; i++) {
      double ours = advances[first + int(i)] / 65536.0 * 1000;
      EXPECT_NEAR(ours, Number(Resolve(objects, &widths->items[i])) * scale, 0.05 * std::max(1.0, scale))
          << path << " object " << row.number << " code " << first + int(i);
    }
    simple++;
  });
  // simple counts whole fonts, while cid counts single CIDs, hence the two different floors.
  EXPECT_GT(simple, 80);
  EXPECT_GT(cid, 100);
}

// The AFM widths by glyph name of the URW font that stands for a standard font.
// byCode gets the widths of the AFM's own encoding.
std::map<std::string, int> AfmWidths(const std::string& standardName, std::map<int, int>* byCode = nullptr) {
  std::map<std::string, int> widths;
  const char* file = nullptr;
  for (const auto& [standard, urw] : kStandard)
    if (standardName == standard) file = urw;
  if (file == nullptr) return widths;
  std::ifstream afm(std::string(kUrwAfmFolder) + file + ".afm");
  for (std::string line; std::getline(afm, line);) {
    // AFM character lines read "C code ; WX width ; N name ; ..."; other lines, and C lines
    // without a width or a name, are passed over.
    size_t wx = line.find("WX "), n = line.find("; N ");
    if (line.rfind("C ", 0) != 0 || wx == std::string::npos || n == std::string::npos) continue;
    // The name runs from after "; N " up to the next space.
    std::string name = line.substr(n + 4, line.find(' ', n + 4) - (n + 4));
    widths[name] = std::stoi(line.substr(wx + 3));
    // Unencoded glyphs carry code -1 and stay out of byCode, though their names still get widths.
    int code = std::stoi(line.substr(2));
    if (byCode != nullptr && code >= 0) (*byCode)[code] = widths[name];
  }
  return widths;
}

TEST_F(Widths, StandardFontsTakeTheAfmWidths) {
  int compared = 0;
  std::map<int, std::string> objects;
  const char* names[] = {"Times-Roman", "Helvetica-Bold", "Courier-Oblique", "Symbol", "ZapfDingbats", "Times-BoldItalic"};
  // The cases cover two named encodings, fonts with no /Encoding (Courier-Oblique and both symbol
  // fonts), and a Differences array with no base.
  const char* encodings[] = {"/Encoding /WinAnsiEncoding", "/Encoding /MacRomanEncoding", "", "", "",
                             "/Encoding << /Differences [65 /Aring /ccedilla] >>"};
  for (int i = 0; i < 6; i++)
    objects[10 + i] = std::string("<< /Type /Font /Subtype /Type1 /BaseFont /") + names[i] + " " + encodings[i] + " >>";
  OpenWithObjects("standard.pdf", objects);
  for (int i = 0; i < 6; i++) {
    PDFontCache* table = TableOf(doc_);
    PDFont font = PDFontCacheGetFont(table, PDFontFromObxObj(table, ObxDocGetIndirect(PDDocGetObxDoc(doc_), 10 + i), nullptr));
    std::map<int, int> byCode;
    std::map<std::string, int> afm = AfmWidths(names[i], &byCode);
    ASSERT_FALSE(afm.empty()) << names[i];
    PDFontEncoding* encoding = PDFontAcquireEncoding(font);
    const char* const* glyphs = encoding != nullptr ? encoding->glyphNames : nullptr;
    const char* const* standard = PDFontBuiltInEncoding(kPDEncStandard)->glyphNames;
    uint16_t first, last;
    const Fixed* advances = PDFontGetWidthTable(font, &first, &last);
    // Runs only when the font has no encoding record; the table is then expected to follow the
    // AFM's own code order.
    for (int c = 0; c < 256 && glyphs == nullptr; c++) {
      if (byCode.count(c) == 0) continue;
      EXPECT_NEAR(advances[c] / 65536.0 * 1000, byCode[c], 0.05) << names[i] << " code " << c;
      compared++;
    }
    for (int c = 0; c < 256; c++) {
      // A code the encoding leaves unnamed is expected to keep its StandardEncoding glyph. Without
      // any encoding record, this loop compares nothing.
      const char* glyph = glyphs != nullptr && glyphs[c] != nullptr ? glyphs[c] : glyphs != nullptr ? standard[c] : nullptr;
      if (glyph == nullptr || afm.count(glyph) == 0) continue;
      EXPECT_NEAR(advances[c] / 65536.0 * 1000, afm[glyph], 0.05) << names[i] << " code " << c << " " << glyph;
      compared++;
    }
    if (encoding != nullptr) PDFontEncodingRecordRelease(encoding);
  }
  EXPECT_GT(compared, 900);
}

// Fonts of their own for the rules and the faults.
class WidthRules : public RealFonts {
 protected:
  // Each test gets its own document built here, so the error counts a test checks are its own.
  void SetUp() override {
    RealFonts::SetUp();
    std::map<int, std::string> objects;
    std::string fill127;
    // 278, then 127 widths of 500, then 0 make 129 widths for font 16: exactly codes 32 to 160.
    for (int i = 0; i < 127; i++) fill127 += " 500";
    std::string widths95;
    // Font 10's widths run from 300 at code 32 up to 394 at code 126.
    for (int i = 0; i < 95; i++) widths95 += " " + std::to_string(300 + i);
    const std::vector<std::string> fonts = {
        /*10*/ "<< /Type /Font /Subtype /TrueType /BaseFont /Range /FirstChar 32 /LastChar 126 /Widths [" + widths95 +
                   "] /FontDescriptor << /Flags 32 /MissingWidth 250 /FontBBox [0 0 1000 1000] >> >>",
        /*11*/ "<< /Type /Font /Subtype /TrueType /BaseFont /Short /FirstChar 32 /LastChar 40 /Widths [500 600] "
               "/FontDescriptor << /Flags 32 /MissingWidth 111 /FontBBox [0 0 1000 1000] >> >>",
        /*12*/ "<< /Type /Font /Subtype /TrueType /BaseFont /Long /FirstChar 65 /LastChar 66 /Widths [500 600 700 800] "
               "/FontDescriptor << /Flags 32 /FontBBox [0 0 1000 1000] >> >>",
        /*13*/ "<< /Type /Font /Subtype /TrueType /BaseFont /Backwards /FirstChar 90 /LastChar 40 /Widths [500] "
               "/FontDescriptor << /Flags 32 /FontBBox [0 0 1000 1000] >> >>",
        /*14*/ "<< /Type /Font /Subtype /TrueType /BaseFont /Negative /FirstChar -5 /LastChar 300 /Widths [500] "
               "/FontDescriptor << /Flags 32 /FontBBox [0 0 1000 1000] >> >>",
        /*15*/ "<< /Type /Font /Subtype /Type3 /Name /T3 /FontBBox [0 0 1 1] /FontMatrix [0.01 0 0 0.01 0 0] "
               "/CharProcs << >> /Encoding << /Differences [] >> /FirstChar 0 /LastChar 1 /Widths [50 70] >>",
        /*16*/ "<< /Type /Font /Subtype /TrueType /BaseFont /WinSpace /Encoding /WinAnsiEncoding /FirstChar 32 "
               "/LastChar 160 /Widths [278" + fill127 + " 0] /FontDescriptor << /Flags 32 /FontBBox [0 0 1000 1000] >> >>",
        /*17*/ "<< /Type /Font /Subtype /Type0 /BaseFont /CID /Encoding /Identity-H /DescendantFonts [18 0 R] >>",
        /*18*/ "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /CID /CIDSystemInfo << /Registry (Adobe) /Ordering "
               "(Identity) /Supplement 0 >> /FontDescriptor << /Flags 4 /FontBBox [0 0 1000 1000] >> "
               "/W [1 [500 600] 10 20 1000] /DW2 [880 -1000] >>",
        /*19*/ "<< /Type /Font /Subtype /Type0 /BaseFont /HugeW /Encoding /Identity-H /DescendantFonts [20 0 R] >>",
        /*20*/ "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /HugeW /CIDSystemInfo << /Registry (Adobe) /Ordering "
               "(Identity) /Supplement 0 >> /DW 700 /W [0 2000000000 400 0 2000000000 500 0 2000000000 600 0 2000000000 "
               "700 0 2000000000 800 0 2000000000 900 0 2000000000 100 0 2000000000 200 0 2000000000 300 0 2000000000 "
               "350 0 2000000000 450 0 2000000000 550 0 2000000000 650 0 2000000000 750 0 2000000000 850 0 2000000000 "
               "950 0 2000000000 150 5] >>",
        /*21*/ "<< /Type /Font /Subtype /Type0 /BaseFont /BadW /Encoding /Identity-H /DescendantFonts [22 0 R] >>",
        /*22*/ "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /BadW /CIDSystemInfo << /Registry (Adobe) /Ordering "
               "(Identity) /Supplement 0 >> /W 5 /DW2 [1 2 3] >>",
        /*23*/ "<< /Type /Font /Subtype /Type0 /BaseFont /Japanese /Encoding /90ms-RKSJ-H /DescendantFonts [24 0 R] >>",
        /*24*/ "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /Japanese /CIDSystemInfo << /Registry (Adobe) /Ordering "
               "(Japan1) /Supplement 2 >> /W [231 [500 510 520] 326 [600]] >>",
    };
    for (size_t i = 0; i < fonts.size(); i++) objects[int(10 + i)] = fonts[i];
    // Thirteen fonts, objects 40 to 52, each with one width at code 65: 100 plus its index, so the
    // advance there tells which font was built.
    for (int i = 0; i < 13; i++)
      objects[40 + i] = ("<< /Type /Font /Subtype /TrueType /BaseFont /Turn" + std::to_string(i) +
                           " /FirstChar 65 /LastChar 65 /Widths [" + std::to_string(100 + i) +
                           "] /FontDescriptor << /Flags 32 /FontBBox [0 0 1000 1000] >> >>");
    OpenWithObjects("widths.pdf", objects);
  }
  PDFont Font(uint32_t number) {
    PDFontCache* table = TableOf(doc_);
    return PDFontCacheGetFont(table, PDFontFromObxObj(table, ObxDocGetIndirect(PDDocGetObxDoc(doc_), number), nullptr));
  }
  double Advance(PDFont font, int code) {
    uint16_t first, last;
    // The table is indexed by the raw code, and its bounds are ignored, so tests read codes
    // outside FirstChar to LastChar from the same array.
    return PDFontGetWidthTable(font, &first, &last)[code] / 65536.0;
  }
  double CidAdvance(PDWidthEntry* e, int cid, FixedPoint* origin = nullptr) {
    uint8_t code[2] = {uint8_t(cid >> 8), uint8_t(cid)};
    const uint8_t* cursor = code;
    int32_t remaining = 2;
    FixedPoint o;
    // The call also moves cursor and remaining past the code it read, as the measuring loops
    // elsewhere rely on.
    double advance = e->widths->advanceAndOrigin(e, &cursor, &remaining, &o) / 65536.0;
    if (origin != nullptr) *origin = o;
    return advance;
  }
};

TEST_F(WidthRules, SimpleFontsTakeTheMissingWidthOutsideTheirRange) {
  PDFont f = Font(10);
  // Font 10's MissingWidth of 250 covers codes 0 to 31 and 127 to 255. Code 126 takes the 95th
  // width: 300 + 94 = 394.
  EXPECT_NEAR(Advance(f, 0), 0.25, 1e-4);
  EXPECT_NEAR(Advance(f, 31), 0.25, 1e-4);
  EXPECT_NEAR(Advance(f, 32), 0.300, 1e-4);
  EXPECT_NEAR(Advance(f, 126), 0.394, 1e-4);
  EXPECT_NEAR(Advance(f, 127), 0.25, 1e-4);
  EXPECT_NEAR(Advance(f, 255), 0.25, 1e-4);
  EXPECT_EQ(doc_->errorCount, 0) << std::hex << (doc_->errorCount ? uint32_t(doc_->errors[0].code) : 0u);
  // The 0.01 FontMatrix turns width 70 into 0.7.
  PDFont t3 = Font(15);
  EXPECT_NEAR(Advance(t3, 1), 0.7, 1e-3) << "a Type 3 font's widths through its FontMatrix";
}

TEST_F(WidthRules, WidthsOfTheWrongLengthAreRepairedAndReportedOnce) {
  struct Case {
    uint32_t number;
    int code;
    double advance;
  } cases[] = {
      {11, 33, 0.6},   {11, 34, 0.111}, {11, 40, 0.111}, {12, 66, 0.6}, {12, 67, 0.0},
      {13, 65, 0.667}, {14, 65, 0.667},  // no usable Widths: Helvetica's
  };
  // Font 11 lists two widths for nine codes: 32 and 33 take 500 and 600, and the rest take
  // MissingWidth 111. Font 12 lists four widths for two codes, so the extras are dropped and 67
  // reads 0. Fonts 13 and 14 have a backwards and an out-of-range span, and code 65 reads 0.667.
  for (const Case& c : cases) EXPECT_NEAR(Advance(Font(c.number), c.code), c.advance, 1e-3) << c.number;
  ASSERT_EQ(doc_->errorCount, 1) << "one report a document";
  // The report's code is 0x20030000 with the width error's low 16 bits, and its text is the base
  // font name of the first bad font.
  EXPECT_EQ(uint32_t(doc_->errors[0].code), 0x20030000u | (uint32_t(pdErrBadFontWidths) & 0xFFFF));
  EXPECT_STREQ(doc_->errors[0].text, "Short");
}

TEST_F(WidthRules, CidWidthsComeFromWAndDW2) {
  PDWidthEntry* e = PDFontAcquireWidthIterator(Font(17));
  // W [1 [500 600] 10 20 1000] gives CID 1 a width of 500, CID 2 600, and CIDs 10 to 20 1000. CID
  // 5 lies in neither and takes the default.
  EXPECT_NEAR(CidAdvance(e, 2), 0.6, 1e-4);
  EXPECT_NEAR(CidAdvance(e, 15), 1.0, 1e-4);
  EXPECT_NEAR(CidAdvance(e, 5), 1.0, 1e-4) << "DW missing: 1.0";
  FixedPoint origin;
  CidAdvance(e, 1, &origin);
  EXPECT_EQ(origin.h, 0) << "horizontal text has no vertical origin";
  PDWidthIteratorRelease(e);
  // Font 20's W repeats the range 0 to 2000000000, with 400 listed first. CID 70000 folded to 16
  // bits is 4464, which still falls in that range.
  e = PDFontAcquireWidthIterator(Font(19));
  EXPECT_NEAR(CidAdvance(e, 7), 0.4, 1e-4) << "the first value of a CID wins";
  EXPECT_NEAR(CidAdvance(e, 70000 & 0xFFFF), 0.4, 1e-4);
  PDWidthIteratorRelease(e);
  e = PDFontAcquireWidthIterator(Font(21));
  EXPECT_NEAR(CidAdvance(e, 3), 1.0, 1e-4) << "a bad W leaves the defaults";
  PDWidthIteratorRelease(e);
  // Font 22's W and DW2 are both malformed, yet the document holds a single report.
  EXPECT_EQ(doc_->errorCount, 1);
  int16_t widths[256];
  EXPECT_TRUE(PDFontGetWidths(Font(17), widths)) << "Identity has no code-range table: codes 32-126 are CIDs 1-95";
  EXPECT_EQ(widths[32], 500);
  EXPECT_EQ(widths[33], 600);
  // Code 41 is CID 10, the first of the 1000 range.
  EXPECT_EQ(widths[41], 1000);
  ASSERT_TRUE(PDFontGetWidths(Font(23), widths)) << "Japan1's code-range table: 0x20 on are CIDs 231 on";
  // 0x22 is CID 233, the third width of the run from 231; 0x23 would be CID 234, past that run.
  EXPECT_EQ(widths[0x20], 500);
  EXPECT_EQ(widths[0x22], 520);
  EXPECT_EQ(widths[0xA0], 600) << "half-width katakana from CID 326";
  EXPECT_EQ(widths[0x23], 0) << "a CID that W does not hold";
}

TEST_F(WidthRules, NoBreakSpaceSharesTheSpaceWidth) {
  int16_t widths[256];
  ASSERT_TRUE(PDFontGetWidths(Font(16), widths));
  EXPECT_EQ(widths[32], 278);
  // The file gives code 160 a width of 0, yet it reads the space's 278.
  EXPECT_EQ(widths[160], 278);
}

TEST_F(WidthRules, TheThirteenthFontEvictsTheLeastUsed) {
  std::vector<PDFont> fonts;
  for (uint32_t i = 0; i < 13; i++) fonts.push_back(Font(40 + i));
  // Fonts 1 to 11 are measured three times each, and font 0 once and last. Font 0 is therefore
  // least used though most recently used, and the slot check below tells counting apart from
  // recency.
  for (int round = 0; round < 3; round++)
    for (int i = 1; i < 12; i++) Advance(fonts[size_t(i)], 65);
  Advance(fonts[0], 65);
  PDFontCache* table = TableOf(doc_);
  EXPECT_EQ(QKPtrListCount(table->mappers), 12);
  // Font 12 needs an entry while all twelve are taken.
  Advance(fonts[12], 65);
  EXPECT_EQ(QKPtrListCount(table->mappers), 12) << "the thirteenth reuses an entry";
  EXPECT_EQ(fonts[12]->widthSlot, fonts[0]->widthSlot) << "the first font was used least";
  PDWidthCacheStats before = PDWidthCacheGetStats();
  EXPECT_NEAR(Advance(fonts[5], 65), 0.105, 1e-4);
  // One Advance on a font still holding its entry adds exactly one hit; font 5 reads 100 + 5 = 105
  // thousandths.
  EXPECT_EQ(PDWidthCacheGetStats().hits, before.hits + 1);
  EXPECT_NEAR(Advance(fonts[0], 65), 0.1, 1e-4) << "an evicted font is built again";
}

}  // namespace
