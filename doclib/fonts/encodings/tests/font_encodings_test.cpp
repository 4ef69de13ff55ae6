/*
 * Tests font encoding records against outside references: the URW base fonts' AFM files for the
 * Standard, Symbol and Dingbats encodings, and the Adobe glyph lists for the mapping from glyph
 * names to Unicode. The FontEncodings fixture builds on ObjectDocuments, which reads PDF objects.
 * For each test it makes a fresh PDDocEncodings set, turns off code mappers while the test runs
 * and reinstalls them at teardown. Further tests check the host and PDFDocEncoding tables of the
 * built-in records, where Differences arrays stop, how encoding objects are matched to indexes,
 * the reuse of free records by least recent use, and translation of codes and widths through a
 * record.
 */
#include "doclib/fonts/encodings/font_encodings.h"

#include <gtest/gtest.h>
#include <string.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "doclib/fonts/cmaps/named_cmaps.h"
#include "doclib/fonts/encodings/glyph_tables.h"
#include "doclib/include/pd_doc.h"
#include "doclib/include/qk_atoms.h"
#include "doclib/resources/font_data.h"
#include "doclib/support/core/array.h"
#include "doclib/support/core/atom_names.h"
#include "doclib/fonts/tests/object_documents.h"

namespace {

// Where the fonts-urw-base35 package puts its AFM files; the tests read them directly.
const char kAfmFolder[] = "/usr/share/fonts/type1/urw-base35/";

// The encoded glyphs of an AFM file: code to name, read here on its own.
std::map<int, std::string> AfmEncoding(const std::string& file) {
  // AFM character metric lines have the form "C 65 ; WX 667 ; N A ; ...", which gives codes[65] =
  // "A". Unencoded glyphs carry C -1 and are skipped by the code >= 0 check.
  std::ifstream in(kAfmFolder + file);
  EXPECT_TRUE(in.good()) << file << " (fonts-urw-base35, which scripts/setup installs)";
  std::map<int, std::string> codes;
  for (std::string line; std::getline(in, line);) {
    int code = -1;
    char name[128];
    // The name field is found anywhere in the line, since other fields come before it; names are
    // limited to 127 characters.
    const char* n = strstr(line.c_str(), "; N ");
    if (sscanf(line.c_str(), "C %d ;", &code) == 1 && code >= 0 && n && sscanf(n, "; N %127s", name) == 1)
      codes[code] = name;
  }
  return codes;
}

// Turns a missing name into "(none)" so that EXPECT_EQ can compare it and print it.
std::string Name(const char* name) { return name ? name : "(none)"; }

class FontEncodings : public ObjectDocuments {
 protected:
  // The records filled here are the tests' own, on the stack: they get no code mappers, which
  // nothing here would release.
  void SetUp() override {
    ObjectDocuments::SetUp();
    PDFontEncodingSetMapperProcs(nullptr);
    // Every test gets an empty set of document encodings, destroyed in TearDown.
    encodings_ = PDDocEncodingsNew();
  }
  void TearDown() override {
    PDDocEncodingsDestroy(encodings_);
    PDEncodingMappersInstall();  // the library's shut-down releases the built-in records' mappers
    ObjectDocuments::TearDown();
  }
  // Fills a stack record from an encoding object as the encoding of a font with the given name and
  // character set; by default a StandardLatin font named F.
  PDFontEncoding Filled(ObxObj encoding, int16_t charSet = kPDCharSetStandardLatin, const char* name = "F") {
    PDFontEncoding r{};
    PDFontEncodingFill(&r, PDFontEncodingSource{ObxNewNull(), encoding, name, charSet, false, true});
    return r;
  }
  PDDocEncodings* encodings_ = nullptr;
};

TEST_F(FontEncodings, StandardSymbolAndDingbatsEncodingsAreThoseOfTheAfmFiles) {
  // The Latin URW fonts are encoded with StandardEncoding: where the record names no glyph the
  // code keeps its standard meaning, which is StandardEncoding's own name there.
  const PDFontEncoding* standard = PDFontBuiltInEncoding(kPDEncStandard);
  ASSERT_NE(standard, nullptr);
  std::map<int, std::string> afm = AfmEncoding("NimbusSans-Regular.afm");
  // A guard that the AFM file was really read; an empty map would otherwise make every code expect
  // .notdef.
  ASSERT_GT(afm.size(), 140u);
  const char** fullNames = PDLoadEncodingVector(kPDResFullStandardVector);
  ASSERT_NE(fullNames, nullptr);
  for (int c = 0; c < 256; c++) {
    // The full Standard vector must match the AFM exactly, with .notdef at each code the font
    // leaves unencoded.
    std::string expected = afm.count(c) ? afm[c] : ".notdef";
    EXPECT_EQ(Name(fullNames[c]), expected) << c;
    // The built-in record may leave a code unnamed only below 127, and never at 39 or 96, where
    // the test cases show Standard's glyph differs from the ASCII one.
    if (standard->glyphNames[c] != nullptr)
      EXPECT_EQ(Name(standard->glyphNames[c]), expected) << c;
    else
      EXPECT_TRUE(c <= 126 && c != 39 && c != 96) << c;
  }
  QKfree(fullNames);
  for (auto [file, table] :
       {std::pair{"StandardSymbolsPS.afm", kPDSymbolEncoding}, {"D050000L.afm", kPDDingbatsEncoding}}) {
    std::map<int, std::string> codes = AfmEncoding(file);
    // The Symbol and Dingbats tables have no entry at an unencoded code, so null is expected there
    // rather than .notdef.
    for (int c = 0; c < 256; c++) EXPECT_EQ(Name(table[c]), codes.count(c) ? codes[c] : "(none)") << file << " " << c;
  }
}

TEST_F(FontEncodings, BuiltInRecordsTranslateTheirGlyphs) {
  // Each case gives a built-in record's glyph name at a code and the host and PDFDocEncoding codes
  // it translates to, where -1 means none. For example, WinAnsi's 0x81 is a second bullet, so it
  // translates like 0x95: host 0x95, PDFDocEncoding 0x80.
  struct Case {
    uint16_t index;
    int code;
    const char* name;
    int host, pdfDoc;
  } cases[] = {
      {kPDEncWinAnsi, 0x80, "Euro", 0x80, 0xA0},
      {kPDEncWinAnsi, 0x95, "bullet", 0x95, 0x80},
      {kPDEncWinAnsi, 0x81, "bullet", 0x95, 0x80},
      {kPDEncWinAnsi, 1, "dotlessi", -1, 0x9A},
      {kPDEncWinAnsi, 2, "caron", -1, 0x19},
      {kPDEncWinAnsi, 'A', nullptr, 'A', 'A'},
      {kPDEncStandard, 39, "quoteright", 0x92, 0x90},
      {kPDEncStandard, 0xAE, "fi", -1, 0x93},
      {kPDEncStandard, 0x80, ".notdef", -1, -1},
      {kPDEncMacRoman, 0x8E, "eacute", 0xE9, 0xE9},
      // The PDFDocEncoding record's own codes stand in its host table.
      {kPDEncPDFDoc, 0x80, "bullet", 0x80, 0x80},
      {kPDEncPDFDoc, 0x18, "breve", 0x18, 0x18},
      {kPDEncMacExpert, 0x61, "Asmall", 0x61, 0x61},
  };
  for (const auto& c : cases) {
    const PDFontEncoding* r = PDFontBuiltInEncoding(c.index);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Name(r->glyphNames[c.code]), Name(c.name)) << c.index << " " << c.code;
    EXPECT_EQ(r->toHost[c.code], c.host) << c.index << " " << c.code;
    EXPECT_EQ(r->toPDFDoc[c.code], c.pdfDoc) << c.index << " " << c.code;
  }
  // The PDFDocEncoding names offered to callers are the built-in record's own array, not a copy.
  EXPECT_EQ(PDGetPDFDocEncoding(), PDFontBuiltInEncoding(kPDEncPDFDoc)->glyphNames);
  // Every WinAnsiEncoding font shares the one record.
  PDFontEncodingSource font{ObxNewNull(), ObxNewName(nullptr, 0, kQKAtomWinAnsiEncoding), "TT", 1, false, true};
  // Acquiring the same built-in index twice returns the one shared record, and its host table is
  // the built-in one. Each acquire is paired with a release.
  PDFontEncoding* a = PDDocEncodingsAcquire(encodings_, kPDEncWinAnsi, font);
  PDFontEncoding* b = PDDocEncodingsAcquire(encodings_, kPDEncWinAnsi, font);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->toHost, PDFontBuiltInEncoding(kPDEncWinAnsi)->toHost);
  PDFontEncodingRecordRelease(a);
  PDFontEncodingRecordRelease(b);
}

TEST_F(FontEncodings, EveryVectorResourceLoads) {
  struct Case {
    int32_t resource;
    int code;
    const char* name;
  } cases[] = {
      {kPDResPDFDocVector, 0x18, "breve"},          {kPDResMacRomanVector, 0x8E, "eacute"},
      {kPDResMacExpertVector, 0x21, "exclamsmall"}, {kPDResWinAnsiVector, 0x80, "Euro"},
      {kPDResStandardVector, 0x27, "quoteright"},   {kPDResHostVector, 0x95, "bullet"},
      {kPDResFullStandardVector, 'A', "A"},         {kPDResExpertVector, 0x22, "Hungarumlautsmall"},
  };
  for (const auto& c : cases) {
    // Each vector resource is an allocated array that the caller frees with QKfree.
    const char** names = PDLoadEncodingVector(c.resource);
    ASSERT_NE(names, nullptr) << c.resource;
    EXPECT_EQ(Name(names[c.code]), c.name) << c.resource;
    QKfree(names);
  }
}

// The hash tables' check byte is 8 bits: a name the table does not hold may meet another name's
// entry. Every name of the glyph list is looked up: none gets a code whose glyph is another.
TEST_F(FontEncodings, GlyphNamesNeverTakeAnotherGlyphsCode) {
  const char** host = PDLoadEncodingVector(kPDResHostVector);
  ASSERT_NE(host, nullptr);
  PDGlyphHash* hash = PDGlyphHashOpen(kPDResHostNames, host);
  ASSERT_NE(hash, nullptr);
  int found = 0;
  for (int32_t i = 0; i < kPDGlyphListCount; i++) {
    const char* name = kPDGlyphList[i].name;
    int32_t code = PDGlyphHashLookup(hash, name);
    // A negative code means the name is not in the host set.
    if (code < 0) continue;
    found++;
    // A hit must be the very name stored at that code, which catches a check-byte collision.
    EXPECT_STREQ(host[code], name);
  }
  EXPECT_GT(found, 200);
  // The reverse check: each named host code is found again. .notdef is left out because it may
  // stand at many codes.
  for (int c = 0; c < 256; c++)
    if (host[c] != nullptr && strcmp(host[c], ".notdef") != 0)
      EXPECT_EQ(PDGlyphHashLookup(hash, host[c]), c) << host[c];
  PDGlyphHashClose(hash);
  QKfree(host);
}

TEST_F(FontEncodings, DifferencesStopAtTheFirstElementOutOfPlace) {
  // Trace: in "[65 /x 300 /y]" the number 300 is above 255, so only x is named. In "[254 /x /y
  // /z]" z would fall at 256, so it is dropped. In "[65 /A 66 67 /C]" two numbers in a row end the
  // array after A. A negative, fractional, overlong or string element ends it before any name.
  struct Case {
    const char* differences;
    std::map<int, std::string> named;  // codes the array names (others keep StandardEncoding's)
  } cases[] = {
      {"[1 /a /b]", {{1, "a"}, {2, "b"}}},
      {"[/a]", {{1, "a"}}},
      {"[300 /x]", {}},
      {"[65 /x 300 /y]", {{65, "x"}}},
      {"[65 /A 66 67 /C]", {{65, "A"}}},
      {"[-5 /x]", {}},
      {"[254 /x /y /z]", {{254, "x"}, {255, "y"}}},
      {"[4294967296 /x]", {}},
      {"[99999999999999999999 /x 70 /y]", {}},
      {"[65.5 /x]", {}},
      {"[65 (x) /y]", {}},
      {"[32 /space 33]", {{32, "space"}}},
  };
  // Codes the array does not name keep the StandardEncoding names of a non-symbolic font.
  const PDFontEncoding* standard = PDFontBuiltInEncoding(kPDEncStandard);
  for (const auto& c : cases) {
    ObxObj encoding = Read(std::string("<< /Type /Encoding /Differences ") + c.differences + " >>");
    PDFontEncoding r = Filled(encoding);
    for (int code = 0; code < 256; code++) {
      auto it = c.named.find(code);
      std::string expected = it != c.named.end() ? it->second : Name(standard->glyphNames[code]);
      EXPECT_EQ(Name(r.glyphNames[code]), expected) << c.differences << " " << code;
    }
  }
}

TEST_F(FontEncodings, DifferencesSetTheTablesAndTheCharacterSet) {
  // Each case gives the host and PDFDocEncoding codes of one code after the Differences, and the
  // character-set class the record ends with.
  struct Case {
    const char* differences;
    const char* font;
    int16_t charSet;
    int code, host, pdfDoc;
    int16_t classAfter;
  } cases[] = {
      {"[65 /Eacute]", "F", kPDCharSetStandardLatin, 65, 0xC9, 0xC9, kPDCharSetStandardLatin},
      {"[65 /fi]", "F", kPDCharSetStandardLatin, 65, -1, 0x93, kPDCharSetStandardLatin},
      {"[65 /Asmall]", "F", kPDCharSetStandardLatin, 65, -1, -1, kPDCharSetExpert},
      {"[65 /alpha]", "F", kPDCharSetStandardLatin, 65, -1, -1, kPDCharSetSymbolic},
      {"[65 /.notdef]", "F", kPDCharSetStandardLatin, 65, -1, -1, kPDCharSetStandardLatin},
      // The Symbol font's host codes are its own codes of the glyphs.
      {"[65 /alpha]", "Symbol", kPDCharSetSymbolic, 65, 0x61, -1, kPDCharSetSymbolic},
      {"[65 /notaglyph]", "Symbol", kPDCharSetSymbolic, 65, -1, -1, kPDCharSetSymbolic},
      {"[65 /alpha]", "Symbol", kPDCharSetSymbolic, 66, 66, 66, kPDCharSetSymbolic},
  };
  for (const auto& c : cases) {
    ObxObj encoding = Read(std::string("<< /Differences ") + c.differences + " >>");
    PDFontEncoding r = Filled(encoding, c.charSet, c.font);
    EXPECT_EQ(r.toHost[c.code], c.host) << c.differences << " " << c.font;
    EXPECT_EQ(r.toPDFDoc[c.code], c.pdfDoc) << c.differences << " " << c.font;
    EXPECT_EQ(r.charSetClass, c.classAfter) << c.differences << " " << c.font;
  }
  // A base of its own: MacRomanEncoding's eacute at 0x8E, WinAnsiEncoding's bullet at 0x81.
  PDFontEncoding mac = Filled(Read("<< /BaseEncoding /MacRomanEncoding /Differences [65 /B] >>"));
  EXPECT_EQ(mac.toHost[0x8E], 0xE9);
  EXPECT_EQ(Name(mac.glyphNames[65]), "B");
  PDFontEncoding win = Filled(Read("<< /BaseEncoding /WinAnsiEncoding /Differences [] >>"), kPDCharSetSymbolic);
  EXPECT_EQ(win.toHost[0x81], 0x95);
  // A symbolic font without a standard base starts from no glyphs at all.
  PDFontEncoding none = Filled(Read("<< /Differences [65 /B] >>"), kPDCharSetSymbolic);
  EXPECT_EQ(none.toHost[0x81], 0x81);
  EXPECT_EQ(none.glyphNames[39], nullptr);
}

TEST_F(FontEncodings, EncodingObjectsMatchTheirIndexes) {
  // PDFontMatchEncoding returns -1 for no match. Otherwise the case table shows 0 for a MacRoman
  // base, 1 for MacExpert, 2 for WinAnsi and 5 for Identity-H in a composite font. Objects needing
  // a record of their own get new indexes from 6 upward in the order they are first seen.
  struct Case {
    const char* object;
    bool standardLatin, composite;
    int index;
  } cases[] = {
      {"/WinAnsiEncoding", true, false, 2},
      {"/MacExpertEncoding", false, false, 1},
      {"/Identity-H", false, false, -1},
      {"/Identity-H", false, true, 5},
      {"<< /BaseEncoding /MacRomanEncoding >>", true, false, 0},
      {"<< /BaseEncoding /MacRomanEncoding /Differences [1 /a] >>", false, false, 6},
      {"<< /Differences [1 /a] >>", false, false, 7},
      {"<< /Differences [] >>", false, false, -1},
      {"<< /BaseEncoding /StandardEncoding >>", true, false, -1},
      {"<< /Type /Encoding >>", true, false, 8},
      {"<< /Type /CMap /CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 2 >> /Length 0 >>"
       "\nstream\n\nendstream",
       false, true, 9},
      {"<< /Type /CMap /Length 0 >>\nstream\n\nendstream", false, true, -1},
      {"12", true, false, -1},
  };
  std::vector<std::string> bodies;
  for (const auto& c : cases) bodies.push_back(c.object);
  // One extra object, read in the same document after the cases, which is matched after them.
  bodies.push_back("<< /Differences [1 /a] >>");
  std::vector<ObxObj> objects = ReadAll(bodies);
  ASSERT_EQ(objects.size(), bodies.size());
  for (size_t i = 0; i < std::size(cases); i++) {
    const auto& c = cases[i];
    EXPECT_EQ(PDFontMatchEncoding(encodings_, objects[i], c.standardLatin, c.composite), c.index) << c.object;
  }
  // An indirect object seen before keeps its index.
  int32_t first = PDFontMatchEncoding(encodings_, objects.back(), false, false);
  EXPECT_EQ(first, 10);
  EXPECT_EQ(PDFontMatchEncoding(encodings_, objects.back(), false, false), first);
  // objects[6] was matched once already, so it gets its earlier index back rather than a new one.
  EXPECT_EQ(PDFontMatchEncoding(encodings_, objects[6], false, false), 7);
}

TEST_F(FontEncodings, TheLeastRecentlyUsedFreeRecordIsReused) {
  std::vector<ObxObj> objects;
  std::vector<uint16_t> indexes;
  // Five distinct name objects, each given its own document index starting at kPDEncFirstDocument.
  for (int i = 0; i < 5; i++) {
    // Objects of the one document: the last Read closes the others' document.
    objects.push_back(ObxNewName(nullptr, 0, kQKAtomWinAnsiEncoding));
    indexes.push_back(uint16_t(kPDEncFirstDocument + i));
  }
  auto source = [&](int i) {
    return PDFontEncodingSource{ObxNewNull(), objects[size_t(i)], "F", kPDCharSetStandardLatin, false, true};
  };
  std::vector<PDFontEncoding*> records;
  // Four records are made and released at once, so all of them stay in the set as free records.
  for (int i = 0; i < 4; i++) {
    records.push_back(PDDocEncodingsAcquire(encodings_, indexes[size_t(i)], source(i)));
    PDFontEncodingRecordRelease(records.back());
  }
  // Use the first again: the second is now the least recently used.
  PDFontEncoding* first = PDDocEncodingsAcquire(encodings_, indexes[0], source(0));
  EXPECT_EQ(first, records[0]);
  // With the first record held again, the second is the least recently used free one, so it is
  // reused and relabelled with the new index.
  PDFontEncoding* fifth = PDDocEncodingsAcquire(encodings_, indexes[4], source(4));
  EXPECT_EQ(fifth, records[1]);
  EXPECT_EQ(fifth->encodingIndex, indexes[4]);
  // While every record is held a new one is made.
  std::vector<PDFontEncoding*> held = {first, fifth};
  held.push_back(PDDocEncodingsAcquire(encodings_, indexes[2], source(2)));
  held.push_back(PDDocEncodingsAcquire(encodings_, indexes[3], source(3)));
  PDFontEncoding* sixth = PDDocEncodingsAcquire(encodings_, indexes[1], source(1));
  for (PDFontEncoding* r : held) EXPECT_NE(sixth, r);
  EXPECT_EQ(encodings_->records->count, 5);
  for (PDFontEncoding* r : held) PDFontEncodingRecordRelease(r);
  PDFontEncodingRecordRelease(sixth);
}

TEST_F(FontEncodings, CodesTranslateThroughARecord) {
  const PDFontEncoding* win = PDFontBuiltInEncoding(kPDEncWinAnsi);
  uint8_t out[8];
  // "AB" gives 00 41 00 42, 4 bytes. A null output returns the size needed, and a 3-byte buffer
  // takes only one whole pair, so 2 is returned.
  EXPECT_EQ(PDFontEncodingXlateToUCS(win, reinterpret_cast<const uint8_t*>("AB"), 2, out, sizeof out), 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 4), std::string("\0A\0B", 4));
  EXPECT_EQ(PDFontEncodingXlateToUCS(win, reinterpret_cast<const uint8_t*>("AB"), 2, nullptr, 0), 4);
  EXPECT_EQ(PDFontEncodingXlateToUCS(win, reinterpret_cast<const uint8_t*>("AB"), 2, out, 3), 2);
  // Code 1 is dotlessi, which has no host code and becomes a space; 0x80 is the Euro at host 0x80.
  const uint8_t codes[] = {1, 'a', 0x80};
  uint8_t host[3];
  EXPECT_TRUE(PDFontEncodingXlateString(win, codes, host, 3));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(host), 3), " a\x80");
  EXPECT_FALSE(PDFontEncodingXlateString(nullptr, codes, host, 3));
  // A null output gives the count needed; a 2-byte buffer takes two codes and leaves the third
  // byte untouched.
  EXPECT_EQ(PDFontEncodingXlateToHost(win, codes, 3, nullptr, 0), 3);
  memset(host, 0, sizeof host);
  EXPECT_EQ(PDFontEncodingXlateToHost(win, codes, 3, host, 2), 2);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(host), 3), std::string(" a\0", 3));
  EXPECT_EQ(PDFontEncodingXlateToHost(nullptr, codes, 3, host, 3), 0);
  int16_t widths[256], moved[256];
  for (int i = 0; i < 256; i++) widths[i] = int16_t(i);
  // moved is indexed by host code and holds the width of the Standard code for the same glyph; a
  // host code with no Standard glyph gets 0.
  PDFontEncodingXlateWidths(PDFontBuiltInEncoding(kPDEncStandard), widths, moved);
  EXPECT_EQ(moved[0x92], 39);    // quoteright: Standard 39, host 0x92
  EXPECT_EQ(moved[0x27], 0xA9);  // quotesingle: Standard 0xA9, host 0x27
  EXPECT_EQ(moved[0x80], 0);     // the Euro has no Standard code
  EXPECT_EQ(moved['A'], 'A');
}

}  // namespace

namespace {

// Every name of the Adobe Glyph List (and its ZapfDingbats list), read here on its own, gives
// its first code point.
TEST(GlyphNames, EveryNameOfTheGlyphListsGivesItsUnicodeValue) {
  // The two files of the aglfn package; the dingbats flag selects the ZapfDingbats names for the
  // second.
  for (auto [file, dingbats] : {std::pair{"glyphlist.txt", false}, {"zapfdingbats.txt", true}}) {
    std::ifstream in(std::string("/usr/share/aglfn/") + file);
    ASSERT_TRUE(in.good()) << file << " (aglfn, which scripts/setup installs)";
    int rows = 0;
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '#') continue;
      size_t semicolon = line.find(';');
      ASSERT_NE(semicolon, std::string::npos) << line;
      std::string name = line.substr(0, semicolon);
      // A line may list several code points; strtol stops at the first space, so only the first is
      // compared.
      long value = strtol(line.c_str() + semicolon + 1, nullptr, 16);
      EXPECT_EQ(PDGlyphNameToUnicode(name.c_str(), dingbats), value) << file << " " << name;
      rows++;
    }
    // A guard that the file held real data, not just comments.
    EXPECT_GT(rows, dingbats ? 200 : 4000) << file;
  }
  struct Case {
    const char* name;
    int32_t unicode;
  } cases[] = {{"uni20AC", 0x20AC}, {"u20AC", 0x20AC}, {"u1F600", -1}, {"uni20ac", -1},
               {"uniXYZW", -1},     {"notaglyph", -1}, {"a1", -1},     {"", -1}};
  for (const auto& c : cases) EXPECT_EQ(PDGlyphNameToUnicode(c.name), c.unicode) << c.name;
  EXPECT_EQ(PDGlyphNameToUnicode("a1", true), 0x2701);
  EXPECT_EQ(PDGlyphNameToUnicode(nullptr), -1);
}

}  // namespace
