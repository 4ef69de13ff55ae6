/*
 * Tests the outline (bookmark) calls on small one-page files built in memory, and compares
 * outlines in a sample corpus with what qpdf reports. The fixture writes each file under a new
 * name, opens it and keeps the latest document for TearDown to close. Helpers read a title, read
 * the raw Count entry, and walk the tree in pre-order while remembering object numbers, so files
 * whose Next or First entries loop still finish. The tests cover how the root is made, how Count
 * entries follow every add, close, unlink and destroy, titles and actions, the limit on open
 * items, damaged outlines and a full save afterwards.
 */
#include "doclib/include/pd_bookmark.h"

#include <gtest/gtest.h>
#include <string.h>

#include <set>
#include <string>
#include <vector>

#include "doclib/include/pd_dest.h"
#include "doclib/include/qk_atoms.h"
#include "doclib/support/core/atom_names.h"
#include "doclib/support/objects/obx_document.h"
#include "doclib/support/objects/obx_values.h"
#include "doclib/tests/document_files.h"
#include "doclib/tests/qpdf_oracle.h"
#include "testing/command_output.h"
#include "testing/pdf_builder.h"

namespace {

class Bookmarks : public DocumentFiles {
 protected:
  // One page; the catalog's Outlines is object 10 when `outline` holds objects 10 on.
  PDDoc Make(const std::vector<std::string>& outline) {
    PdfBuilder b;
    // The Outlines reference is written only when outline objects are given, so Make({}) yields a
    // catalog with no outline and the library has to make the root itself.
    b.Object(1, "<< /Type /Catalog /Pages 2 0 R " + std::string(outline.empty() ? "" : "/Outlines 10 0 R") + " >>");
    b.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
    for (size_t i = 0; i < outline.size(); i++) b.Object(10 + static_cast<int>(i), outline[i]);
    b.Section("/Root 1 0 R", true);
    // made_ numbers the files b0.pdf, b1.pdf and so on, so a second Make in one test does not
    // overwrite the first file; doc_ keeps the latest document for TearDown.
    doc_ = Open(Put("b" + std::to_string(made_++) + ".pdf", b.Text()));
    return doc_;
  }
  void TearDown() override {
    // doc_ stays null when Make was never called or the file did not open.
    if (doc_) PDDocClose(doc_);
    DocumentFiles::TearDown();
  }
  PDDoc doc_ = nullptr;
  int made_ = 0;
};

// The buffer holds 63 title bytes plus the terminator; a longer title comes back cut, as the
// three-byte case in TitlesActionsAndTheLimitOfOpenItems shows ("Big" read as "Bi").
std::string Title(PDBookmark b) {
  char text[64] = {};
  PDBookmarkGetTitle(b, text, sizeof text);
  return text;
}

// Reads the Count entry itself, so a closed item shows its negative hidden count; a missing Count
// reads as 0.
int32_t RawCount(PDBookmark b) {
  ObxObj c = ObxDictGet(b, kQKAtomCount);
  return ObxObjGetType(c) == ObxTypeNull ? 0 : ObxIntegerValue(c);
}

// The titles of the tree in pre-order, each item once: a careful walker remembers what it met.
std::string Walk(PDBookmark root) {
  std::string out;
  std::set<uint32_t> met;
  // The walk starts at the root's first child, so the root's own title is never part of the
  // result.
  std::vector<PDBookmark> stack{PDBookmarkGetFirstChild(root)};
  while (!stack.empty()) {
    PDBookmark b = stack.back();
    stack.pop_back();
    // A null Next or First ends a branch; an object number met before is skipped, which ends loops
    // through Next or through First.
    if (!PDBookmarkIsValid(b) || !met.insert(ObxObjGetNumber(b)).second) continue;
    // Each item is prefixed with one dot per level, e.g. "..A11" for an item two levels below the
    // top.
    out += (out.empty() ? "" : " ") + std::string(PDBookmarkGetIndent(b), '.') + Title(b);
    // Next is pushed before FirstChild, so the children pop first: A, then A's subtree, then B.
    stack.push_back(PDBookmarkGetNext(b));
    stack.push_back(PDBookmarkGetFirstChild(b));
  }
  return out;
}

TEST_F(Bookmarks, ARootIsMadeWithoutNeedingASave) {
  ASSERT_NE(Make({}), nullptr);
  // Clearing the dirty flag first lets the check below show that fetching the root does not mark
  // the document as changed.
  ObxDocSetDirty(PDDocGetObxDoc(doc_), 0);
  PDBookmark root = PDDocGetBookmarkRoot(doc_);
  EXPECT_FALSE(ObxDocIsDirty(PDDocGetObxDoc(doc_)));
  // A second request returns the same object, so the root is made only once.
  EXPECT_TRUE(ObxObjEqual(PDDocGetBookmarkRoot(doc_), root));
  EXPECT_EQ(ObxNameValue(ObxDictGet(root, kQKAtomType)), kQKAtomOutlines);
  EXPECT_EQ(RawCount(root), 0);
  EXPECT_FALSE(PDBookmarkHasChildren(root));
  // A null handle yields null from GetNext, but PDBookmarkFromObxObj raises pdErrBadBookmark for
  // it.
  EXPECT_EQ(ObxObjGetType(PDBookmarkGetNext(ObxNewNull())), ObxTypeNull);
  EXPECT_EQ(CodeRaisedBy([&] { PDBookmarkFromObxObj(ObxNewNull()); }), pdErrBadBookmark);
}

// Counts: a leaf gaining a child opens with Count 1; closing hides the visible count from the
// open ancestors; a closed ancestor takes a change into its hidden count and ends the walk.
TEST_F(Bookmarks, CountsFollowEveryChange) {
  ASSERT_NE(Make({}), nullptr);
  PDBookmark root = PDDocGetBookmarkRoot(doc_);
  PDBookmark a = PDBookmarkAddNewChild(root, "A");
  PDBookmark b = PDBookmarkAddNewSibling(a, "B");
  PDBookmark a1 = PDBookmarkAddNewChild(a, "A1");
  EXPECT_EQ(RawCount(a), 1);
  // The root counts A, B and A1: three visible items.
  EXPECT_EQ(RawCount(root), 3);
  PDBookmark a11 = PDBookmarkAddNewChild(a1, "A11");
  PDBookmarkAddNewSibling(a11, "A12");
  // A0 is a bare dictionary holding only a Title; AddPrev links it into the chain before A1.
  PDBookmark a0 = ObxNewDict(PDDocGetObxDoc(doc_), 1, 2);
  ObxDictPut(a0, kQKAtomTitle, ObxNewString(PDDocGetObxDoc(doc_), 0, "A0", 2));
  PDBookmarkAddPrev(a1, a0);
  EXPECT_EQ(Walk(root), "A .A0 .A1 ..A11 ..A12 B");
  // Six visible items: A, A0, A1, A11, A12, B.
  EXPECT_EQ(RawCount(root), 6);
  EXPECT_EQ(PDBookmarkGetIndent(a11), 2);
  EXPECT_EQ(PDBookmarkGetIndent(a), 0);
  EXPECT_EQ(PDBookmarkGetIndent(root), 0);

  // Closing A1 sets its Count to -2, its two hidden kids, and takes 2 off each open ancestor: A
  // goes from 4 to 2, the root from 6 to 4.
  PDBookmarkSetOpen(a1, 0);
  EXPECT_EQ(RawCount(a1), -2);
  EXPECT_EQ(RawCount(a), 2);
  EXPECT_EQ(RawCount(root), 4);
  // Closing A sets its Count to -2 (A0 and A1) and takes 2 off the root: 4 to 2.
  PDBookmarkSetOpen(a, 0);
  EXPECT_EQ(RawCount(a), -2);
  EXPECT_EQ(RawCount(root), 2);
  PDBookmarkAddNewSibling(a11, "A13");  // inside two closed items
  // A1 is closed, so the new kid only changes A1's hidden count (-2 to -3), and A and the root
  // stay as they were.
  EXPECT_EQ(RawCount(a1), -3);
  EXPECT_EQ(RawCount(a), -2);
  EXPECT_EQ(RawCount(root), 2);
  ObxDocSetDirty(PDDocGetObxDoc(doc_), 0);
  // Opening A shows A0 and A1 again, so the root goes from 2 to 4; the test expects the dirty flag
  // to stay cleared.
  PDBookmarkSetOpen(a, 1);
  EXPECT_EQ(RawCount(root), 4);
  EXPECT_FALSE(ObxDocIsDirty(PDDocGetObxDoc(doc_)));

  PDBookmarkUnlink(a1);
  EXPECT_EQ(Walk(root), "A .A0 B");
  // After A1 is unlinked, A counts only A0 and the root counts A, A0 and B.
  EXPECT_EQ(RawCount(a), 1);
  EXPECT_EQ(RawCount(root), 3);
  // A1 is detached now: with 0 as the last argument the search does not reach A1's kid A13, with
  // -1 it does, and A1 itself matches by its own title.
  EXPECT_EQ(PDBookmarkGetByTitle(a1, "A13", 3, 0).a, ObxNewNull().a);
  EXPECT_EQ(Title(PDBookmarkGetByTitle(a1, "A13", 3, -1)), "A13");
  EXPECT_EQ(Title(PDBookmarkGetByTitle(a1, "A1", 2, 0)), "A1");
  // A1 comes back at the top level after B, still closed, so its three kids stay hidden and the
  // root counts A, A0, B, A1.
  PDBookmarkAddNext(b, a1);
  EXPECT_EQ(Walk(root), "A .A0 B A1 .A11 .A13 .A12");
  EXPECT_EQ(RawCount(root), 4);  // A1 came back closed
  // With A0 gone, A has no kids and its Count is 0.
  PDBookmarkUnlink(a0);
  EXPECT_TRUE(ObxObjEqual(PDBookmarkGetFirstChild(a), ObxNewNull()) ||
              ObxObjGetType(PDBookmarkGetFirstChild(a)) == ObxTypeNull);
  EXPECT_EQ(RawCount(a), 0);
  // Destroying A1 removes it together with its kids, leaving A and B visible.
  PDBookmarkDestroy(a1);
  EXPECT_EQ(Walk(root), "A B");
  EXPECT_EQ(RawCount(root), 2);
}

TEST_F(Bookmarks, TitlesActionsAndTheLimitOfOpenItems) {
  // The root already counts 31990 items; Big is closed with 20 hidden kids and has both a Dest and
  // an A entry.
  ASSERT_NE(Make({"<< /Type /Outlines /First 11 0 R /Last 11 0 R /Count 31990 >>",
                  "<< /Title (Big) /Parent 10 0 R /Count -20 /Dest [3 0 R /Fit] /A << /S /URI >> >>"}),
            nullptr);
  PDBookmark root = PDDocGetBookmarkRoot(doc_);
  PDBookmark big = PDBookmarkGetFirstChild(root);
  // With both entries present, the action read back is the Dest array.
  EXPECT_EQ(ObxObjGetType(PDBookmarkGetAction(big)), ObxTypeArray);
  // Opening Big would show its 20 hidden items on top of 31990; the call raises and the Count
  // stays -20.
  EXPECT_EQ(CodeRaisedBy([&] { PDBookmarkSetOpen(big, 1); }), pdErrCannotOpenMoreBkMark);
  EXPECT_EQ(RawCount(big), -20);
  // A closed item reports 0 through PDBookmarkGetCount, while its raw Count stays negative.
  EXPECT_EQ(PDBookmarkGetCount(big), 0);
  EXPECT_FALSE(PDBookmarkIsOpen(big));
  char title[3];
  // Two bytes and a terminator fit in three; the return is the count of bytes copied.
  EXPECT_EQ(PDBookmarkGetTitle(big, title, sizeof title), 2);
  EXPECT_STREQ(title, "Bi");
  // Without a buffer the call returns the full title length, 3 for "Big".
  EXPECT_EQ(PDBookmarkGetTitle(big, nullptr, 0), 3);
  PDBookmarkSetTitle(big, "Bigger", 6);
  EXPECT_EQ(Title(big), "Bigger");
  PDAction go = PDActionNew(doc_, kQKAtomGoTo);
  // Setting an action removes the Dest entry, so only the new action is left.
  PDBookmarkSetAction(big, go);
  EXPECT_FALSE(ObxDictKnown(big, kQKAtomDest));
  EXPECT_TRUE(PDActionEqual(PDBookmarkGetAction(big), go));

  // A subtree without visible items, and one that would show too many, are refused.
  ObxDoc* obx = PDDocGetObxDoc(doc_);
  PDBookmark tree = ObxNewDict(obx, 1, 2);
  ObxDictPut(tree, kQKAtomCount, ObxNewInteger(obx, 0, 0));
  // A subtree with Count 0 shows nothing and is refused with pdErrBookmarksError.
  EXPECT_EQ(CodeRaisedBy([&] { PDBookmarkAddSubtree(root, tree, "Copied"); }), pdErrBookmarksError);
  ObxDictPut(tree, kQKAtomCount, ObxNewInteger(obx, 0, 10));
  EXPECT_EQ(CodeRaisedBy([&] { PDBookmarkAddSubtree(root, tree, "Copied"); }), pdErrCannotOpenMoreBkMark);
  ObxDictPut(tree, kQKAtomCount, ObxNewInteger(obx, 0, 2));
  // With Count 2 the new item adds itself and two visible kids: 31990 + 3 = 31993.
  PDBookmarkAddSubtree(root, tree, "Copied");
  EXPECT_EQ(Title(PDBookmarkGetLastChild(root)), "Copied");
  EXPECT_EQ(RawCount(root), 31993);
  EXPECT_EQ(ObxArrayLength(ObxDictGet(tree, kQKAtomDest)), 4);
}

// A loop through Next, a loop back up through First, wrong counts and missing parents: the
// library's walks end, and the tree can still be walked, changed and cut down.
TEST_F(Bookmarks, DamagedOutlinesWalkWithoutHanging) {
  // The damage: Three's Next leads back to One, Deep's First leads back up to One, Deep's Parent
  // is Deep itself, Two has no Parent, and both the root's Count and One's Count are wrong.
  ASSERT_NE(Make({"<< /Type /Outlines /First 11 0 R /Last 13 0 R /Count 99 >>",
                  "<< /Title (One) /Parent 10 0 R /Next 12 0 R /First 14 0 R /Last 14 0 R /Count -7 >>",
                  "<< /Title (Two) /Next 13 0 R /Prev 11 0 R >>",
                  "<< /Title (Three) /Parent 10 0 R /Next 11 0 R /Prev 12 0 R >>",
                  "<< /Title (Deep) /Parent 14 0 R /First 11 0 R /Last 11 0 R /Count 3 >>"}),
            nullptr);
  PDBookmark root = PDDocGetBookmarkRoot(doc_);
  // One is met a second time through Deep's First and through Three's Next, and the walk skips it
  // both times.
  EXPECT_EQ(Walk(root), "One Deep Two Three");  // Deep's Parent is itself: one item above it
  PDBookmark one = PDBookmarkGetFirstChild(root);
  PDBookmark deep = PDBookmarkGetFirstChild(one);
  EXPECT_EQ(Title(deep), "Deep");
  EXPECT_EQ(ObxObjGetType(PDBookmarkGetByTitle(root, "Nowhere", 7, -1)), ObxTypeNull);
  EXPECT_EQ(Title(PDBookmarkGetByTitle(root, "Three", 5, -1)), "Three");
  // Each change on the damaged tree must finish without raising (code 0).
  EXPECT_EQ(CodeRaisedBy([&] { PDBookmarkSetOpen(deep, 0); }), 0);
  EXPECT_EQ(CodeRaisedBy([&] { PDBookmarkSetOpen(one, 1); }), 0);
  EXPECT_EQ(CodeRaisedBy([&] { PDBookmarkAddNewChild(deep, "Added"); }), 0);
  PDBookmark two = PDBookmarkGetNext(one);
  EXPECT_EQ(CodeRaisedBy([&] { PDBookmarkAddNewSibling(two, "Beside"); }), 0);
  EXPECT_EQ(CodeRaisedBy([&] { PDBookmarkDestroy(one); }), 0);
  // Destroying One takes it out of the root's chain, so the walk no longer meets it anywhere.
  EXPECT_EQ(Walk(root).find("One"), std::string::npos);
  std::string saved = folder_ + "/damaged-saved.pdf";
  ASSERT_EQ(SaveFull(doc_, saved), 0);
}

// The outline as qpdf reports it: each item's title, its kids, and the page of an explicit
// destination.
void ExpectSameOutline(PDDoc doc, PDBookmark parent, const qpdf_oracle::Json& items, int* compared) {
  // The library's items are walked in step with qpdf's list; each JSON item needs a matching
  // bookmark at the same place.
  PDBookmark b = PDBookmarkGetFirstChild(parent);
  for (const qpdf_oracle::Json& item : items.items) {
    ASSERT_TRUE(PDBookmarkIsValid(b));
    const std::string& title = item.Get("title")->text;
    SCOPED_TRACE(title);
    char bytes[512];
    int32_t n = PDBookmarkGetTitle(b, bytes, sizeof bytes);
    // The title bytes are matched against qpdf's text form of the same title.
    EXPECT_TRUE(qpdf_oracle::TextMatches(reinterpret_cast<uint8_t*>(bytes), n, title));
    const qpdf_oracle::Json* page = item.Get("destpageposfrom1");
    // Only explicit destinations with a page number are compared; items with other targets are
    // checked by title alone.
    if (page != nullptr && page->kind == qpdf_oracle::Json::Number) {
      PDAction action = PDBookmarkGetAction(b);
      EXPECT_EQ(PDActionGetSubtype(action), kQKAtomGoTo);
      int32_t number = -1;
      // The page index read here counts from 0, qpdf's position counts from 1, hence number + 1.
      PDViewDestGetAttr(PDViewDestResolve(PDActionGetDest(action), doc), &number, nullptr, nullptr, nullptr);
      EXPECT_EQ(number + 1, atoi(page->text.c_str()));
    }
    // Kids are compared before the item is counted and before moving on to its next sibling.
    ExpectSameOutline(doc, b, *item.Get("kids"), compared);
    ++*compared;
    b = PDBookmarkGetNext(b);
  }
  // A bookmark left over after qpdf's list ends means the library sees more items than qpdf.
  EXPECT_FALSE(PDBookmarkIsValid(b)) << "more items than qpdf reports";
}

TEST_F(Bookmarks, CorpusOutlinesWalkAsQpdfReportsThem) {
  std::vector<std::string> files = qpdf_oracle::CorpusFiles();
  REQUIRE_QPDF_AND_SAMPLES(files);
  int compared = 0;
  for (const std::string& original : files) {
    std::string classic = folder_ + "/classic.pdf";
    // Removing the earlier file keeps a failed conversion from leaving the previous sample behind
    // to be read again.
    std::remove(classic.c_str());
    if (!qpdf_oracle::MakeClassic(original, classic) || qpdf_oracle::IsEncrypted(classic)) continue;
    qpdf_oracle::Json report;
    if (!qpdf_oracle::JsonReader(Capture("qpdf --json --json-key=outlines " + Quote(classic) + " 2>/dev/null"))
             .Read(report))
      continue;
    const qpdf_oracle::Json* outlines = report.Get("outlines");
    // Files without any outline items are skipped.
    if (outlines == nullptr || outlines->items.empty()) continue;
    SCOPED_TRACE(original);
    PDDoc doc = Open(classic);
    ASSERT_NE(doc, nullptr);
    ExpectSameOutline(doc, PDDocGetBookmarkRoot(doc), *outlines, &compared);
    PDDocClose(doc);
  }
  // Across the corpus more than 50 items have to be compared, so a corpus that yields almost
  // nothing fails.
  EXPECT_GT(compared, 50);
}

}  // namespace
