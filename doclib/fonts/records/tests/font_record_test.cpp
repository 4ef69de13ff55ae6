/*
 * Checks font records two ways. FontRecords builds a record for every font that pdffonts lists in
 * real files and compares the name, the kind and whether the font is embedded. FontRecordRules
 * builds a one-page document from hand-written dictionaries 10 to 27. Its Build helper wraps
 * PDFontFromObxObj so that tests can build records directly and catch the error code a build
 * raises.
 */
#include "doclib/fonts/records/tests/real_fonts.h"

namespace {

using namespace real_fonts;

class FontRecords : public RealFonts {};

// Only a dictionary is looked up, so a chain of lookups through a missing descriptor ends in a
// null object at each step instead of reading a non-dictionary.
ObxObj Get(ObxObj dict, QKAtom key) { return ObxObjGetType(dict) == ObxTypeDict ? ObxDictGet(dict, key) : ObxNewNull(); }

// How pdffonts names the kind of a record: by its subtype, and for embedded programs by the
// kind of program the descriptor holds.
std::string KindOf(PDFont font) {
  // For a composite font, the kind comes from its first descendant only. For example, a Type0 over
  // a CIDFontType2 reads as "CID TrueType".
  PDFont f = PDFontIsComposite(font) ? PDFontGetDescendant(font, 0) : font;
  QKAtom subtype = PDFontGetSubtype(f);
  ObxObj descriptor = Get(PDFontGetObxObj(f), kQKAtomFontDescriptor);
  ObxObj program = Get(descriptor, kQKAtomFontFile3);
  std::string programKind;
  if (ObxObjGetType(program) == ObxTypeStream) {
    ObxObj kind = Get(ObxStreamDict(program), kQKAtomSubtype);
    if (ObxObjGetType(kind) == ObxTypeName) programKind = QKAtomGetString(ObxNameValue(kind));
  }
  // A FontFile3 program whose Subtype is OpenType adds " (OT)". For example, a TrueType font with
  // one reads "TrueType (OT)".
  std::string opentype = programKind == "OpenType" ? " (OT)" : "";
  if (subtype == kQKAtomType3) return "Type 3";
  if (subtype == kQKAtomTrueType) return "TrueType" + opentype;
  if (subtype == kQKAtomCIDFontType2) return "CID TrueType" + opentype;
  // A CIDFontType0C program gives "CID Type 0C" with no suffix. Any other program gives "CID Type
  // 0" plus the optional " (OT)".
  if (subtype == kQKAtomCIDFontType0) return programKind == "CIDFontType0C" ? "CID Type 0C" : "CID Type 0" + opentype;
  // Every other subtype, MMType1 included, is named as Type 1 or Type 1C.
  return programKind == "Type1C" ? "Type 1C" : "Type 1" + opentype;
}


TEST_F(FontRecords, AgreeWithPdffontsOnRealFiles) {
  SKIP_WITHOUT_CORPUS();
  int listed = 0, checked = 0, unnamed = 0;
  ForEachFont([&](const std::string& path, PDDoc, const Listed& row, PDFont font, QKErrorCode code) {
    listed++;
    // A Type 3 row that pdffonts shows as "[none]" and that raises pdErrBadFont is counted apart
    // rather than failed. The total at the end still requires every row to be either checked or
    // counted here.
    if (row.type == "Type 3" && row.name == "[none]" && code == pdErrBadFont) {  // no Name to read
      unnamed++;
      return;
    }
    EXPECT_EQ(code, 0) << path << " object " << row.number;
    // A build that raised leaves font null, so there is nothing further to compare.
    if (font == nullptr) return;
    char name[80];
    PDFontGetName(font, name, sizeof name);
    // Names are compared only when pdffonts shows one.
    if (row.name != "[none]") EXPECT_EQ(name, row.name) << path << " object " << row.number;
    EXPECT_EQ(KindOf(font), row.type) << path << " object " << row.number;
    EXPECT_EQ(PDFontIsEmbedded(font) ? "yes" : "no", row.embedded) << path << " object " << row.number;
    checked++;
  });
  EXPECT_EQ(checked + unnamed, listed);
  // Requiring more than 130 checked fonts keeps a missing or mostly unreadable corpus from
  // passing.
  EXPECT_GT(checked, 130);
}


}  // namespace

namespace {

using namespace real_fonts;

class FontRecordRules : public RealFonts {
 protected:
  void SetUp() override {
    RealFonts::SetUp();
    std::map<int, std::string> objects;
    // Object 18 uses this 63-character BaseFont, and the test below expects it to raise
    // pdErrBadFont.
    std::string big(63, 'N');
    std::string descendants;
    // Object 20 gets 257 references to object 12 as descendants, which is also expected to raise.
    for (int i = 0; i < 257; i++) descendants += " 12 0 R";
    // Position i becomes object 10 + i, so the order of this list fixes the object numbers the
    // tests use.
    const std::vector<std::string> fonts = {
        /*10*/ "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>",
        /*11*/ "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>",
        /*12*/ "<< /Type /Font /Subtype /TrueType /BaseFont /Arial,Bold >>",
        /*13*/ "<< /Type /Font /Subtype /MMType1 /BaseFont /MyriadMM >>",
        /*14*/ "<< /Type /Font /Subtype /MMType1 /BaseFont /MyriadMM_400_600 >>",
        /*15*/ "<< /Type /Font /Subtype /Type3 /Name /T3 /FontBBox [0 0 0 0] /FontMatrix [0.001 0 0 0.001 0 0] "
               "/CharProcs << >> /Encoding << /Differences [] >> >>",
        /*16*/ "<< /Type /Font /BaseFont /NoSubtype >>",
        /*17*/ "<< /Type /Font /Subtype /Type1 >>",
        /*18*/ "<< /Type /Font /Subtype /Type1 /BaseFont /" + big + " >>",
        /*19*/ "<< /Type /Font /Subtype /Type0 /BaseFont /Empty /Encoding /Identity-H /DescendantFonts [] >>",
        /*20*/ "<< /Type /Font /Subtype /Type0 /BaseFont /Many /Encoding /Identity-H /DescendantFonts [" + descendants +
                   "] >>",
        /*21*/ "<< /Type /Font /Subtype /Type0 /BaseFont /Loop /Encoding /Identity-H /DescendantFonts [21 0 R] >>",
        /*22*/ "<< /Type /Font /Subtype /TrueType /BaseFont /BadBox /FontDescriptor << /Flags 32 /FontBBox [0 0] >> >>",
        /*23*/ "<< /Type /Font /Subtype /TrueType /BaseFont /BadFlags /FontDescriptor << /Flags 0 /FontBBox [0 -200 "
               "1000 900] >> >>",
        /*24*/ "<< /Type /Font /Subtype /Type0 /BaseFont /Ryumin-Light /Encoding /UniJIS-UCS2-V /DescendantFonts [25 0 R] >>",
        /*25*/ "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /Ryumin-Light /CIDSystemInfo << /Registry (Adobe) "
               "/Ordering (Japan1) /Supplement 2 >> /FontDescriptor << /Flags 4 /FontBBox [0 -120 1000 880] >> >>",
        /*26*/ "<< /Type /Font /Subtype /Type3 /Name /Huge /FontBBox [-2147483647 0 2147483647 2147483647] "
               "/FontMatrix [2147483647 0 0 1 0 0] /CharProcs << >> /Encoding << /Differences [] >> >>",
        /*27*/ "<< /Type /Font /Subtype /TrueType /BaseFont /HugeBox /FontDescriptor << /Flags 32 /FontBBox "
               "[-2147483647 -2147483647 2147483647 2147483647] >> >>",
    };
    for (size_t i = 0; i < fonts.size(); i++) objects[int(10 + i)] = fonts[i];
    OpenWithObjects("rules.pdf", objects);
  }
  // Given a code pointer, Build hands the raised code to the caller. Otherwise any raise fails the
  // test. After a raise it returns kPDFontNone, because index is never assigned.
  uint16_t Build(uint32_t number, QKErrorCode* code = nullptr) {
    uint16_t index = kPDFontNone;
    QKErrorCode raised = CodeRaisedBy([&] {
      index = PDFontFromObxObj(TableOf(doc_), ObxDocGetIndirect(PDDocGetObxDoc(doc_), number), nullptr);
    });
    if (code != nullptr) *code = raised;
    else EXPECT_EQ(raised, 0) << number;
    return index;
  }
  PDFont Font(uint16_t index) { return PDFontCacheGetFont(TableOf(doc_), index); }
  std::string Name(uint16_t index) {
    char name[80];
    PDFontGetName(Font(index), name, sizeof name);
    return name;
  }
};

TEST_F(FontRecordRules, BadFontDictionariesRaiseBadFont) {
  // The cases are 16 without Subtype, 17 without BaseFont, 18 with the long name, 19 with no
  // descendants, 20 with 257 descendants and 21 naming itself as its descendant.
  for (uint32_t number : {16u, 17u, 18u, 19u, 20u, 21u}) {
    QKErrorCode code = 0;
    EXPECT_EQ(Build(number, &code), kPDFontNone) << number;
    EXPECT_EQ(code, pdErrBadFont) << number;
  }
}

TEST_F(FontRecordRules, RecordsAreSharedAndNamed) {
  uint16_t times = Build(10);
  EXPECT_EQ(Build(10), times) << "the same dictionary";
  // Objects 10 and 11 are distinct objects with equal contents, and they share one record.
  EXPECT_EQ(Build(11), times) << "an equal dictionary";
  PDFont t = Font(times);
  EXPECT_EQ(t->charSet, kPDFontStandardLatin);
  EXPECT_EQ(t->encodingIndex, 3);
  // 0x67 is the CR, LF, space, tab and NUL standard bits: 0x1 + 0x2 + 0x4 + 0x20 + 0x40.
  EXPECT_EQ(t->flags, 0x67u);
  EXPECT_EQ(Font(Build(12))->style, 2) << "Arial,Bold";
  EXPECT_EQ(Name(Build(13)), "MyriadMM");
  EXPECT_EQ(Name(Build(14)), "MyriadMM_400_600_");
  EXPECT_TRUE(Font(Build(15))->flags & kPDFontEmptyType3Box);
  // A null dictionary builds the record from the name alone. The name loses its leading
  // underscore, and the flags 0x83 are CR, LF and kPDFontMadeByName.
  uint16_t byName = PDFontFromObxObj(TableOf(doc_), ObxNewNull(), "_Helvetica");
  EXPECT_EQ(Name(byName), "Helvetica");
  EXPECT_EQ(Font(byName)->flags, 0x83u);
}

TEST_F(FontRecordRules, CompositeFontsTakeTheirDescendantsCollection) {
  PDFont f = Font(Build(24));
  EXPECT_STREQ(QKAtomGetString(PDFontGetCIDSystemInfo(f)), "Adobe-Japan1");
  // The V encoding UniJIS-UCS2-V gives writing mode 1 and two bytes per code.
  EXPECT_EQ(PDFontGetWMode(f), 1);
  EXPECT_EQ(PDFontGetBytesPerCode(f), 2);
  EXPECT_EQ(PDFontGetCIDSystemSupplement(f), 2);
  ASSERT_EQ(PDFontGetDescendantCount(f), 1);
  EXPECT_TRUE(PDFontIsCID(PDFontGetDescendant(f, 0)));
  // The descendant's FontDescriptor has no FontFile stream, so the composite is not embedded.
  EXPECT_FALSE(PDFontIsEmbedded(f));
}

TEST_F(FontRecordRules, NumbersBeyondFixedAreClamped) {
  PDFont huge = Font(Build(27));
  // Box values beyond 32767 are clamped before the division by 1000. For example, -2147483647
  // becomes -32767/1000 in Fixed.
  EXPECT_EQ(huge->box.left, FixedDiv(-32767 * 65536, 1000 * 65536));
  EXPECT_EQ(huge->box.top, FixedDiv(32767 * 65536, 1000 * 65536));
  // Object 26, with its huge FontBBox and FontMatrix, must build without raising, since Build
  // checks for a zero code.
  Build(26);
}

TEST_F(FontRecordRules, BoxAndFlagProblemsAreRepairedAndReportedOnce) {
  PDFont bad = Font(Build(22));
  EXPECT_EQ(bad->box.left, 0);
  // The two-number FontBBox is replaced by a box running from -0.5 to 1.5 in text space.
  EXPECT_EQ(bad->box.top, 0x18000) << "1.5";
  EXPECT_EQ(bad->box.bottom, -0x8000) << "-0.5";
  EXPECT_EQ(doc_->errorCount, 1);
  // The report carries 0x2003 in the high half and the low half of pdErrBadFontBBox.
  EXPECT_EQ(uint32_t(doc_->errors[0].code), 0x20030000u | (uint32_t(pdErrBadFontBBox) & 0xFFFF)) << "as a warning";
  EXPECT_STREQ(doc_->errors[0].text, "BadBox");
  Build(23);
  // Object 23, with Flags 0, adds no second entry: only the document's first font report is kept.
  EXPECT_EQ(doc_->errorCount, 1) << "one report a document";
}

}  // namespace
