/*
 * Tests page transitions, page display durations, the document-level transition kept in the
 * catalog, and the default and flipped page matrices. Make builds a two-page document whose root
 * gives both pages a 612 by 792 MediaBox. It inserts the given strings into each page dictionary
 * and into the catalog, then writes it under a new name and opens it. Durations are compared in
 * 16.16 fixed units.
 */
#include "doclib/include/pd_trans.h"

#include <gtest/gtest.h>

#include <string>

#include "doclib/support/core/atom_names.h"
#include "doclib/tests/document_files.h"
#include "testing/pdf_builder.h"

namespace {

class Transitions : public DocumentFiles {
 protected:
  // Page 0 carries `page0`, page 1 `page1`; the catalog `catalog`.
  PDDoc Make(const std::string& page0, const std::string& page1 = "", const std::string& catalog = "") {
    PdfBuilder b;
    b.Object(1, "<< /Type /Catalog /Pages 2 0 R " + catalog + " >>");
    b.Object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 612 792] >>");
    b.Object(3, "<< /Type /Page /Parent 2 0 R " + page0 + " >>");
    b.Object(4, "<< /Type /Page /Parent 2 0 R " + page1 + " >>");
    b.Section("/Root 1 0 R", true);
    // made_ gives each document its own file, so a second Make never overwrites the first.
    return Open(Put("t" + std::to_string(made_++) + ".pdf", b.Text()));
  }
  int made_ = 0;
};

TEST_F(Transitions, DurationsOfTransitionsAndPages) {
  PDDoc doc = Make("/Trans << /S /Wipe /D 3 >> /Dur 4", "/Trans << /D 2 >>");
  ASSERT_NE(doc, nullptr);
  PDPage first = PDDocAcquirePage(doc, 0), second = PDDocAcquirePage(doc, 1);
  PDTrans wipe = PDPageGetTransition(first);
  EXPECT_TRUE(PDPageHasTransition(first));
  EXPECT_EQ(PDTransGetSubtype(wipe), kQKAtomWipe);
  // The Trans D entry gives the transition's duration (3 seconds), and the page's Dur gives its
  // display time (4 seconds).
  EXPECT_EQ(PDTransGetDuration(wipe), 3 * fixedOne);
  EXPECT_EQ(PDPageGetDuration(first), 4 * fixedOne);
  // A Trans without S is none; the page has one all the same.
  EXPECT_TRUE(PDPageHasTransition(second));
  EXPECT_EQ(ObxObjGetType(PDPageGetTransition(second)), ObxTypeNull);
  EXPECT_EQ(PDTransGetSubtype(PDPageGetTransition(second)), kQKAtomUnknown);
  // A page without Dur reports -1 second.
  EXPECT_EQ(PDPageGetDuration(second), -fixedOne);
  // A null object is not a transition, so it raises pdErrBadBaseObj.
  EXPECT_EQ(CodeRaisedBy([&] { PDTransFromObxObj(ObxNewNull()); }), pdErrBadBaseObj);

  PDTrans plain = PDTransNew(doc, kQKAtomBlinds, fixedOne);
  PDTrans slow = PDTransNew(doc, kQKAtomSplit, 5 * fixedOne / 2);
  // A 1-second duration is stored without a D key, yet it still reads back as one second.
  EXPECT_FALSE(ObxDictKnown(plain, kQKAtomD));
  EXPECT_EQ(PDTransGetDuration(plain), fixedOne);
  EXPECT_EQ(PDTransGetDuration(slow), 5 * fixedOne / 2);
  // Two null transitions compare equal. A transition compares unequal to null and to one with a
  // different subtype and duration.
  EXPECT_TRUE(PDTransEqual(PDTransNull(), PDTransNull()));
  EXPECT_FALSE(PDTransEqual(plain, PDTransNull()));
  EXPECT_TRUE(PDTransEqual(plain, plain));
  EXPECT_FALSE(PDTransEqual(plain, slow));

  PDPageSetTransition(second, slow);
  EXPECT_EQ(PDTransGetSubtype(PDPageGetTransition(second)), kQKAtomSplit);
  // Setting the null transition removes the page's Trans, so the page no longer has a transition.
  PDPageSetTransition(second, PDTransNull());
  EXPECT_FALSE(PDPageHasTransition(second));
  // A duration of -1 second removes Dur instead of storing it.
  PDPageSetDuration(first, -fixedOne);
  EXPECT_FALSE(ObxDictKnown(PDPageGetObxObj(first), kQKAtomDur));
  PDPageSetDuration(second, fixedOne / 2);
  EXPECT_EQ(PDPageGetDuration(second), fixedOne / 2);

  EXPECT_FALSE(PDDocHasTransition(doc));
  // The document-level transition is set on, and read back from, the open document.
  PDDocSetTransition(doc, plain);
  EXPECT_TRUE(PDTransEqual(PDDocGetTransition(doc), plain));
  PDDocSetTransition(doc, PDTransNull());
  EXPECT_FALSE(PDDocHasTransition(doc));
  PDPageRelease(first);
  PDPageRelease(second);
  PDDocClose(doc);
  // After PDDocClose, the test expects the handle to report no transition and PDDocGetTransition
  // to raise genErrBadParm.
  EXPECT_FALSE(PDDocHasTransition(doc));
  EXPECT_EQ(CodeRaisedBy([&] { PDDocGetTransition(doc); }), genErrBadParm);
}

struct Point {
  double x, y;
};

// Converts the point to 16.16 fixed, transforms it by m, and converts it back to points.
Point Apply(const FixedMatrix& m, double x, double y) {
  FixedPoint p{static_cast<Fixed>(x * 65536), static_cast<Fixed>(y * 65536)}, q;
  FixedMatrixTransform(&q, &m, &p);
  return {q.h / 65536.0, q.v / 65536.0};
}

// Each corner of the crop box lands where the page, turned as it is shown, puts it: the default
// matrix has y up from the lower left, the flipped one y down from the upper left.
TEST_F(Transitions, PageMatricesTurnTheCropBox) {
  struct Case {
    int rotate;
    // Rotate 90 sends the box's lower-left corner (10, 20) to (0, 612) and its upper-right corner
    // to (792, 0).
    Point lowerLeft, upperRight;  // under the default matrix, crop box [10 20 622 812]
  } cases[] = {{0, {0, 0}, {612, 792}},
               {90, {0, 612}, {792, 0}},
               {180, {612, 792}, {0, 0}},
               {270, {792, 0}, {0, 612}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rotate);
    // With no CropBox given, the crop box is read from the MediaBox, so the corners are (10, 20)
    // and (622, 812).
    PDDoc doc = Make("/MediaBox [10 20 622 812] /Rotate " + std::to_string(c.rotate));
    ASSERT_NE(doc, nullptr);
    PDPage page = PDDocAcquirePage(doc, 0);
    FixedMatrix m, flipped;
    PDPageGetDefaultMatrix(page, &m);
    PDPageGetFlippedMatrix(page, &flipped);
    Point ll = Apply(m, 10, 20), ur = Apply(m, 622, 812);
    EXPECT_DOUBLE_EQ(ll.x, c.lowerLeft.x);
    EXPECT_DOUBLE_EQ(ll.y, c.lowerLeft.y);
    EXPECT_DOUBLE_EQ(ur.x, c.upperRight.x);
    EXPECT_DOUBLE_EQ(ur.y, c.upperRight.y);
    // At 90 and 270 degrees, the shown page is 612 points high; otherwise it is 792.
    double shownHeight = c.rotate % 180 ? 612 : 792;
    Point fll = Apply(flipped, 10, 20);
    EXPECT_DOUBLE_EQ(fll.x, ll.x);
    // The flipped matrix keeps x and measures y down from the top: shown height minus the default
    // y.
    EXPECT_DOUBLE_EQ(fll.y, shownHeight - ll.y);
    PDPageRelease(page);
    PDDocClose(doc);
  }
}

}  // namespace
