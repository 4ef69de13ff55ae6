/*
 * Tests how destinations are made, read back, checked and resolved by name, on small two-page
 * files built in memory, and compares them with pdfinfo's list of destinations for built and
 * corpus files. The fixture writes each file under a new name, keeps its path for pdfinfo and
 * opens it; each test closes its own documents. Text renders a destination array as a short string
 * so that a whole layout can be compared at once. The cases trace rounding, page rotation, pages
 * of another document, damaged arrays, name trees steered by Limits, loops through Kids and nodes
 * without Limits.
 */
#include "doclib/include/pd_dest.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <sstream>
#include <string>
#include <vector>

#include "doclib/support/core/atom_names.h"
#include "doclib/tests/document_files.h"
#include "doclib/tests/qpdf_oracle.h"
#include "testing/command_output.h"
#include "testing/pdf_builder.h"

namespace {

constexpr Fixed kUnknown = PDViewDestUnknown;

// Converts to 16.16 fixed point, rounding to the nearest step: F(10.4) is 681574.
Fixed F(double v) { return static_cast<Fixed>(lround(v * 65536)); }

class Destinations : public DocumentFiles {
 protected:
  // Two pages, the second turned by `rotate`; `catalog` goes into the catalog, `extra` holds
  // further objects from number 10 on.
  PDDoc Make(const std::string& catalog = "", const std::vector<std::string>& extra = {}, int rotate = 0) {
    PdfBuilder b;
    b.Object(1, "<< /Type /Catalog /Pages 2 0 R " + catalog + " >>");
    b.Object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 612 792] >>");
    b.Object(3, "<< /Type /Page /Parent 2 0 R >>");
    b.Object(4, "<< /Type /Page /Parent 2 0 R /Rotate " + std::to_string(rotate) + " >>");
    for (size_t i = 0; i < extra.size(); i++) b.Object(10 + static_cast<int>(i), extra[i]);
    b.Section("/Root 1 0 R", true);
    // path_ is kept for pdfinfo; made_ gives each file its own name, d0.pdf, d1.pdf and so on.
    path_ = Put("d" + std::to_string(made_++) + ".pdf", b.Text());
    return Open(path_);
  }
  std::string path_;
  int made_ = 0;
};

// Each element is written with a space before it; a fixed value keeps its first four characters,
// so 2.0 shows as "f2.00", and a dictionary shows as "page".
std::string Text(ObxObj array) {
  std::string out;
  for (int32_t i = 0; i < ObxArrayLength(array); i++) {
    ObxObj e = ObxArrayGet(array, i);
    switch (ObxObjGetType(e)) {
      case ObxTypeNull: out += " null"; break;
      case ObxTypeInteger: out += " " + std::to_string(ObxIntegerValue(e)); break;
      case ObxTypeFixed: out += " f" + std::to_string(ObxFixedValue(e) / 65536.0).substr(0, 4); break;
      case ObxTypeName: out += std::string(" /") + QKAtomGetString(ObxNameValue(e)); break;
      case ObxTypeDict: out += " page"; break;
      default: out += " ?";
    }
  }
  return out;
}

// What each kind writes for the rectangle (left 10.4, top 700.5, right 300.6, bottom 100.2),
// on an upright and on a quarter-turned page, and what reads back.
TEST_F(Destinations, MadeFromAPageAFitKindAndARectangle) {
  PDDoc doc = Make("", {}, 90);
  ASSERT_NE(doc, nullptr);
  // The fields run left, top, right, bottom.
  FixedRect r{F(10.4), F(700.5), F(300.6), F(100.2)};
  struct Case {
    const char* kind;
    int page;
    const char* written;
    FixedRect read;
    Fixed zoom;
  } cases[] = {
      {"XYZ", 0, " page /XYZ 10 701 f2.00", {F(10), F(701), kUnknown, kUnknown}, 2 * fixedOne},
      {"XYZ", 1, " page /XYZ 10 100 f2.00", {F(10), F(100), kUnknown, kUnknown}, 2 * fixedOne},
      {"Fit", 0, " page /Fit", {kUnknown, kUnknown, kUnknown, kUnknown}, kUnknown},
      {"FitH", 0, " page /FitH 701", {kUnknown, F(701), kUnknown, kUnknown}, kUnknown},
      {"FitH", 1, " page /FitH 10", {kUnknown, F(10), kUnknown, kUnknown}, kUnknown},
      {"FitBV", 0, " page /FitBV 10", {F(10), kUnknown, kUnknown, kUnknown}, kUnknown},
      {"FitV", 1, " page /FitV 100", {F(100), kUnknown, kUnknown, kUnknown}, kUnknown},
      {"FitR", 0, " page /FitR 10 100 301 701", {F(10), F(701), F(301), F(100)}, kUnknown},
      {"FitB", 1, " page /FitB", {kUnknown, kUnknown, kUnknown, kUnknown}, kUnknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " on page " + std::to_string(c.page));
    PDPage page = PDDocAcquirePage(doc, c.page);
    PDViewDest dest = PDViewDestCreate(doc, page, QKAtomFromString(c.kind), &r, 2 * fixedOne);
    EXPECT_EQ(Text(dest), c.written);
    // A page of the same document is stored as its page object.
    EXPECT_TRUE(ObxObjEqual(ObxArrayGet(dest, 0), PDPageGetObxObj(page)));
    EXPECT_TRUE(PDViewDestIsValid(dest));
    int32_t number = -1;
    QKAtom kind = QKAtomNone;
    FixedRect back;
    Fixed zoom = 0;
    PDViewDestGetAttr(dest, &number, &kind, &back, &zoom);
    EXPECT_EQ(number, c.page);
    EXPECT_EQ(kind, QKAtomFromString(c.kind));
    EXPECT_EQ(back.left, c.read.left);
    EXPECT_EQ(back.top, c.read.top);
    EXPECT_EQ(back.right, c.read.right);
    EXPECT_EQ(back.bottom, c.read.bottom);
    EXPECT_EQ(zoom, c.zoom);
    PDViewDestDestroy(dest);
    PDPageRelease(page);
  }
  PDPage page = PDDocAcquirePage(doc, 0);
  // An unknown zoom is written as null and reads back as kUnknown.
  PDViewDest open = PDViewDestCreate(doc, page, kQKAtomXYZ, &r, kUnknown);
  EXPECT_EQ(Text(open), " page /XYZ 10 701 null");
  Fixed zoom = 0;
  PDViewDestGetAttr(open, nullptr, nullptr, nullptr, &zoom);
  EXPECT_EQ(zoom, kUnknown);
  // /Page is no fit kind, so creation raises pdErrBadAction.
  EXPECT_EQ(CodeRaisedBy([&] { PDViewDestCreate(doc, page, kQKAtomPage, &r, 0); }), pdErrBadAction);
  PDPageRelease(page);

  // A page of another document is named by its number.
  PDDoc other = Make();
  PDPage there = PDDocAcquirePage(other, 1);
  // The page belongs to another document, so it is written as its number 1.
  PDViewDest remote = PDViewDestCreate(doc, there, kQKAtomFit, &r, 0);
  EXPECT_EQ(Text(remote), " 1 /Fit");
  int32_t number = -1;
  PDViewDestGetAttr(remote, &number, nullptr, nullptr, nullptr);
  EXPECT_EQ(number, 1);
  PDPageRelease(there);
  PDDocClose(other);
  PDDocClose(doc);
}

TEST_F(Destinations, ReadBackAsWritten) {
  // D1 stores left 100, bottom 700, right 50, top 200; D2 has a number where the fit kind belongs;
  // D3 has a null page; D4 is a string.
  PDDoc doc = Make("/D1 [3 0 R /FitR 100 700 50 200] /D2 [3 0 R 7 8] /D3 [null /XYZ null null null] /D4 (x)");
  ASSERT_NE(doc, nullptr);
  ObxObj catalog = PDDocGetCatalog(doc);
  FixedRect r;
  QKAtom kind;
  int32_t number = -1;
  PDViewDestGetAttr(ObxDictGet(catalog, QKAtomFromString("D1")), &number, &kind, &r, nullptr);
  EXPECT_EQ(kind, kQKAtomFitR);
  EXPECT_EQ(number, 0);
  EXPECT_EQ(r.left, F(100));
  EXPECT_EQ(r.bottom, F(200));
  // Reading swaps top and bottom, 700 over 200, but leaves left 100 and right 50 as stored.
  EXPECT_EQ(r.right, F(50));
  EXPECT_EQ(r.top, F(700));
  PDViewDestGetAttr(ObxDictGet(catalog, QKAtomFromString("D2")), nullptr, &kind, &r, nullptr);
  EXPECT_EQ(kind, kQKAtomFitR);  // element 1 is no name
  PDViewDestGetAttr(ObxDictGet(catalog, QKAtomFromString("D3")), &number, &kind, &r, nullptr);
  // A null page reads as number 0, and the null XYZ parameters stay unknown.
  EXPECT_EQ(number, 0);
  EXPECT_EQ(r.left, kUnknown);
  // The null page makes D3 invalid even though it can be read.
  EXPECT_FALSE(PDViewDestIsValid(ObxDictGet(catalog, QKAtomFromString("D3"))));
  ObxObj notArray = ObxDictGet(catalog, QKAtomFromString("D4"));
  EXPECT_EQ(CodeRaisedBy([&] { PDViewDestGetAttr(notArray, nullptr, nullptr, nullptr, nullptr); }), pdErrBadAction);
  EXPECT_EQ(CodeRaisedBy([&] { PDViewDestFromObxObj(notArray); }), pdErrBadAction);
  EXPECT_EQ(ObxObjGetType(PDViewDestGetObxObj(notArray)), ObxTypeNull);
  PDDocClose(doc);
}

// The temporary name or string is destroyed after resolving; the result is taken from the
// document's own objects.
ObxObj Resolve(PDDoc doc, const std::string& key, bool asName) {
  ObxDoc* obx = PDDocGetObxDoc(doc);
  ObxObj named = asName ? ObxNewName(obx, 0, QKAtomFromString(key.c_str()))
                        : ObxNewString(obx, 0, key.data(), static_cast<int32_t>(key.size()));
  ObxObj found = PDViewDestResolve(named, doc);
  ObxObjDestroy(named);
  return found;
}

// A name tree of three levels, whose kids' Limits steer the search. Keys sort by their bytes, a
// key that begins a longer one first: "page.2" is before "page.25", so the middle kid of the
// second level, whose keys all begin with "page.2", is passed by.
const std::vector<std::string> kTree = {
    "<< /Kids [11 0 R 12 0 R] >>",
    "<< /Limits [(app) (melon)] /Kids [13 0 R 14 0 R] >>",
    "<< /Limits [(page.1) (zebra)] /Kids [16 0 R 17 0 R 18 0 R 19 0 R 20 0 R] >>",
    "<< /Limits [(app) (banana)] /Names [(app) [3 0 R /FitH 5] (apple) [3 0 R /Fit] (banana) [4 0 R /FitB]] >>",
    "<< /Limits [(kiwi) (melon)] /Names [(kiwi) [3 0 R /FitV 9] (melon) [4 0 R /XYZ 1 2 3]] >>",
    "<< /D [4 0 R /FitR 1 2 3 4] >>",
    "<< /Limits [(page.1) (page.19)] /Names [(page.1) [3 0 R /Fit] (page.19) [3 0 R /Fit]] >>",
    "<< /Limits [(page.2) (page.24)] /Names [(page.2) [4 0 R /FitBH 7] (page.24) [3 0 R /Fit]] >>",
    "<< /Limits [(page.25) (page.29)] /Names [(page.25) [3 0 R /Fit] (page.29) [3 0 R /Fit]] >>",
    "<< /Limits [(page.3) (pear)] /Names [(page.3) [3 0 R /Fit] (pear) [4 0 R /Fit]] >>",
    "<< /Limits [(zebra) (zebra)] /Names [(zebra) 15 0 R] >>",
};

TEST_F(Destinations, NamesResolveThroughDestsAndTheNameTree) {
  PDDoc doc = Make("/Dests << /Chapter [3 0 R /Fit] /Boxed << /D [4 0 R /FitB] >> >> /Names << /Dests 10 0 R >>",
                   kTree);
  ASSERT_NE(doc, nullptr);
  struct Case {
    const char* key;
    bool asName;
    int page;  // -1: not found
    const char* kind;
  } cases[] = {{"page.2", false, 1, "FitBH"}, {"page.25", false, 0, "Fit"}, {"page.29x", false, -1, ""},
               {"app", false, 0, "FitH"},    {"apple", false, 0, "Fit"}, {"banana", false, 1, "FitB"},
               {"kiwi", false, 0, "FitV"},   {"melon", false, 1, "XYZ"}, {"pear", false, 1, "Fit"},
               {"zebra", false, 1, "FitR"},  {"cherry", false, -1, ""},  {"ap", false, -1, ""},
               {"zz", false, -1, ""},        {"Chapter", true, 0, "Fit"}, {"Boxed", true, 1, "FitB"},
               {"Chapter", false, -1, ""},   {"apple", true, -1, ""}};
  // The kids' Limits steer a binary search. "page.25" goes through root kid 12 (page.1 to zebra)
  // straight to 18, whose low limit it equals. "page.2" sorts before "page.25", so 18 is passed,
  // 16 (page.1 to page.19) is passed, and 17 is found. "page.29x" is above 18 and below 19, so the
  // search ends with nothing, and "ap" sorts before "app" and ends at once.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    ObxObj dest = Resolve(doc, c.key, c.asName);
    if (c.page < 0) {
      EXPECT_EQ(ObxObjGetType(dest), ObxTypeNull);
      continue;
    }
    ASSERT_TRUE(PDViewDestIsValid(dest));
    int32_t number = -1;
    QKAtom kind;
    PDViewDestGetAttr(dest, &number, &kind, nullptr, nullptr);
    EXPECT_EQ(number, c.page);
    EXPECT_STREQ(QKAtomGetString(kind), c.kind);
  }
  ObxObj array = ObxDictGet(ObxDictGet(PDDocGetCatalog(doc), kQKAtomPages), kQKAtomKids);
  // An array is no name and no string, so it comes back unchanged.
  EXPECT_TRUE(ObxObjEqual(PDViewDestResolve(array, doc), array));
  PDDocClose(doc);

  // Without Names a string names nothing; without Dests a name names nothing.
  PDDoc bare = Make();
  // The bare file has neither Names nor Dests, so both kinds of key resolve to null.
  EXPECT_EQ(ObxObjGetType(Resolve(bare, "apple", false)), ObxTypeNull);
  EXPECT_EQ(ObxObjGetType(Resolve(bare, "Chapter", true)), ObxTypeNull);
  PDDocClose(bare);
}

// A kid that leads back to the root is a loop: the look-up ends without finding anything. A
// kid without Limits raises.
TEST_F(Destinations, ALoopThroughKidsEndsTheLookUp) {
  PDDoc doc = Make("/Names << /Dests 10 0 R /AP 12 0 R >>",
                   {"<< /Limits [(a) (z)] /Kids [11 0 R] >>", "<< /Limits [(a) (z)] /Kids [10 0 R] >>",
                    "<< /Kids [13 0 R] >>", "<< /Names [(zz) 1] >>"});
  ASSERT_NE(doc, nullptr);
  // Objects 10 and 11 name each other as kids and both take "m" within their Limits, so the
  // look-up goes round until the depth limit and returns null without raising.
  EXPECT_EQ(CodeRaisedBy([&] { EXPECT_EQ(ObxObjGetType(Resolve(doc, "m", false)), ObxTypeNull); }), 0);
  // Kid 13 has no Limits, so reading its limits raises obxErrExpectedArray.
  EXPECT_EQ(CodeRaisedBy([&] { PDNameTreeLookup(ObxDictGet(ObxDictGet(PDDocGetCatalog(doc), kQKAtomNames),
                                                           kQKAtomAP), "zz", 2); }),
            obxErrExpectedArray);
  PDDocClose(doc);
}

struct ListedDest {
  int page;  // 1-based
  std::string kind;
  std::vector<std::string> values;  // numbers or "null"
  std::string name;
};

// pdfinfo -dests: "   1 [ XYZ  125  716 null      ] \"Doc-Start\"".
std::vector<ListedDest> PdfinfoDests(const std::string& path) {
  std::vector<ListedDest> out;
  std::istringstream lines(Capture("pdfinfo -dests " + Quote(path) + " 2>/dev/null"));
  std::string line;
  // The first line is a heading and is skipped.
  std::getline(lines, line);  // heading
  while (std::getline(lines, line)) {
    size_t open = line.find('['), close = line.find(']'), quote = line.find('"');
    // Lines without brackets or quotes are skipped.
    if (open == std::string::npos || close == std::string::npos || quote == std::string::npos) continue;
    ListedDest d;
    d.page = atoi(line.substr(0, open).c_str());
    std::istringstream parts(line.substr(open + 1, close - open - 1));
    parts >> d.kind;
    for (std::string v; parts >> v;) d.values.push_back(v);
    d.name = line.substr(quote + 1, line.rfind('"') - quote - 1);
    out.push_back(d);
  }
  return out;
}

// Every destination pdfinfo lists resolves here to the same page, kind and parameters.
void ExpectAgreement(PDDoc doc, const std::string& path, size_t* compared) {
  std::vector<ListedDest> listed = PdfinfoDests(path);
  for (const ListedDest& d : listed) {
    SCOPED_TRACE(d.name);
    bool plain = true;
    // Only names made of printable ASCII bytes are compared.
    for (unsigned char ch : d.name) plain = plain && ch >= 0x20 && ch < 0x7F;
    if (!plain) continue;  // pdfinfo shows other bytes in its own way
    // The name tree is tried first with a string key; when that finds nothing, the same text is
    // tried as a name in the Dests dictionary.
    ObxObj dest = Resolve(doc, d.name, false);
    if (ObxObjGetType(dest) == ObxTypeNull) dest = Resolve(doc, d.name, true);
    ASSERT_TRUE(PDViewDestIsValid(dest));
    int32_t number = -1;
    QKAtom kind;
    FixedRect r;
    Fixed zoom;
    PDViewDestGetAttr(dest, &number, &kind, &r, &zoom);
    EXPECT_EQ(number + 1, d.page);
    EXPECT_EQ(QKAtomGetString(kind), d.kind);
    std::vector<Fixed> mine;
    // The parameters are gathered in the order pdfinfo prints them for each kind; Fit and FitB
    // have none.
    if (d.kind == "XYZ") mine = {r.left, r.top, zoom};
    else if (d.kind == "FitH" || d.kind == "FitBH") mine = {r.top};
    else if (d.kind == "FitV" || d.kind == "FitBV") mine = {r.left};
    else if (d.kind == "FitR") mine = {r.left, r.bottom, r.right, r.top};
    ASSERT_EQ(mine.size(), d.values.size());
    for (size_t i = 0; i < mine.size(); i++) {
      if (d.values[i] == "null") {
        // pdfinfo shows a zoom of 0, which keeps the zoom, as null too.
        if (!(d.kind == "XYZ" && i == 2 && mine[i] == 0)) {
          EXPECT_EQ(mine[i], kUnknown) << i;
        }
      } else {
        ASSERT_NE(mine[i], kUnknown) << i;
        // Values read here may differ from pdfinfo's by up to one unit.
        EXPECT_NEAR(mine[i] / 65536.0, atof(d.values[i].c_str()), 1.0) << i;
      }
    }
    ++*compared;
  }
}

TEST_F(Destinations, AgreeWithPdfinfoOnMadeAndCorpusFiles) {
  size_t compared = 0;
  PDDoc made = Make("/Dests << /Chapter [3 0 R /Fit] /Boxed << /D [4 0 R /FitR 10 20 30 40] >> >> "
                    "/Names << /Dests 10 0 R >>",
                    kTree);
  ASSERT_NE(made, nullptr);
  ExpectAgreement(made, path_, &compared);
  PDDocClose(made);
  // Sixteen destinations are expected: the fourteen keys in kTree's leaves plus Chapter and Boxed.
  EXPECT_EQ(compared, 16u) << "pdfinfo comes with poppler-utils, which scripts/setup installs";

  std::vector<std::string> files = qpdf_oracle::CorpusFiles();
  REQUIRE_QPDF_AND_SAMPLES(files);
  size_t before = compared;
  for (const std::string& original : files) {
    std::string classic = folder_ + "/classic.pdf";
    // Removing the earlier file keeps a failed conversion from leaving the previous sample behind
    // to be read again.
    std::remove(classic.c_str());
    if (!qpdf_oracle::MakeClassic(original, classic) || qpdf_oracle::IsEncrypted(classic)) continue;
    // Files for which pdfinfo lists no destinations are skipped.
    if (PdfinfoDests(classic).empty()) continue;
    SCOPED_TRACE(original);
    PDDoc doc = Open(classic);
    if (doc == nullptr) continue;
    ExpectAgreement(doc, classic, &compared);
    PDDocClose(doc);
  }
  // The corpus has to add more than 100 comparisons beyond those from the built file.
  EXPECT_GT(compared, before + 100);
}

}  // namespace
