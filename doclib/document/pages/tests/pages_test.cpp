/*
 * Tests the page layer: acquiring and releasing page records through a document's page cache,
 * reading and setting rotation, media and crop boxes, adding and removing page resources and
 * contents, opening damaged page trees, and deleting pages. The fixture's Make builds a small PDF
 * with PdfBuilder, writes it to the scratch folder and opens it. Corpus files are turned into
 * classic form and compared page by page with what pdfinfo prints. Saved files are checked with
 * qpdf. Every acquired page is released before its document is closed, because several tests
 * assert the cache count and use counts.
 */
#include "doclib/include/pd_page.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "doclib/document/documents/doc_record.h"
#include "doclib/document/pages/page_record.h"
#include "doclib/include/obx_save.h"
#include "doclib/include/qk_atoms.h"
#include "doclib/include/qv_notifications.h"
#include "doclib/support/core/array.h"
#include "doclib/support/core/atom_names.h"
#include "doclib/tests/document_files.h"
#include "doclib/tests/qpdf_oracle.h"
#include "doclib/tests/started_library.h"
#include "doclib/tests/typeset_pdfs.h"
#include "testing/pdf_builder.h"
#include "testing/raised_code.h"

namespace {

// Make builds a catalog (object 1) and one Pages root (object 2) that holds the F1 font resource,
// a 612 by 792 MediaBox and `rootExtra`. Leaf pages are objects 10 onward, so every page inherits
// those keys unless `extra` overrides them. made_ gives each call a new file name, so a later Make
// never overwrites an earlier file.
class Pages : public DocumentFiles {
 protected:
  // Pages 10.. under a root that holds Resources and Rotate; `extra` goes into each page.
  PDDoc Make(int pages, const std::string& rootExtra = "", const std::map<int, std::string>& extra = {}) {
    PdfBuilder b;
    b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    // Kids lists the pages in order, so page index i is object 10 + i; with pages = 3 this gives
    // "10 0 R 11 0 R 12 0 R ".
    for (int i = 0; i < pages; i++) kids += std::to_string(10 + i) + " 0 R ";
    b.Object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) +
                    " /Resources << /Font << /F1 3 0 R >> >> /MediaBox [0 0 612 792] " + rootExtra + " >>");
    b.Object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    for (int i = 0; i < pages; i++) {
      auto e = extra.find(i);
      // Only indexes named in `extra` get additional keys; for example, {0, "/Rotate -90"} adds a
      // Rotate key to object 10 alone.
      b.Object(10 + i, "<< /Type /Page /Parent 2 0 R " + (e == extra.end() ? std::string() : e->second) + " >>");
    }
    b.Section("/Root 1 0 R", true);
    std::string path = folder_ + "/made" + std::to_string(made_++) + ".pdf";
    ScratchFolder::Put(path, b.Text());
    return Open(path);
  }
  int made_ = 0;
};

// Four values in PDF box order: left, bottom, right, top, in points.
struct Box {
  double v[4];
};
// Zero defaults mean a page for which pdfinfo prints nothing compares as rotation 0 with all-zero
// boxes.
struct PageInfo {
  int rotate = 0;
  Box media{}, crop{};
};

// pdfinfo -box: "Page    1 MediaBox:  0.00  0.00  612.00  792.00", "Page    1 rot:   0".
std::vector<PageInfo> PdfInfoPages(const std::string& path, int count) {
  // Results are indexed by page number minus one. Lines that do not parse, or that name a page
  // outside 1..count, are ignored.
  std::vector<PageInfo> pages(count);
  std::istringstream lines(
      Capture("pdfinfo -box -f 1 -l " + std::to_string(count) + " " + Quote(path) + " 2>/dev/null"));
  std::string line;
  while (std::getline(lines, line)) {
    int n = 0;
    char what[32];
    Box box;
    // %31[A-Za-z] reads the box name up to its colon. A line matches only when all six fields
    // convert, and only MediaBox and CropBox are kept; other boxes are parsed and then dropped.
    if (sscanf(line.c_str(), "Page %d %31[A-Za-z]: %lf %lf %lf %lf", &n, what, &box.v[0], &box.v[1], &box.v[2],
               &box.v[3]) == 6 &&
        n >= 1 && n <= count) {
      if (std::string(what) == "MediaBox") pages[n - 1].media = box;
      if (std::string(what) == "CropBox") pages[n - 1].crop = box;
    } else if (int rotate = 0; sscanf(line.c_str(), "Page %d rot: %d", &n, &rotate) == 2 && n >= 1 && n <= count) {
      pages[n - 1].rotate = rotate;
    }
  }
  return pages;
}

void ExpectBox(const FixedRect& r, const Box& want, const char* what) {
  // FixedRect sides are 16.16 fixed values, so dividing by 65536 gives points; for example, 612 *
  // 65536 becomes 612.0.
  const double have[4] = {r.left / 65536.0, r.bottom / 65536.0, r.right / 65536.0, r.top / 65536.0};
  // Each side may differ from pdfinfo by up to half a point, plus a small floating margin.
  for (int i = 0; i < 4; i++) EXPECT_LE(fabs(have[i] - want.v[i]), 0.5 + 1e-6) << what << " side " << i;
}

TEST_F(Pages, CorpusPagesHavePdfinfosBoxesAndRotation) {
  std::vector<std::string> files = qpdf_oracle::CorpusFiles();
  REQUIRE_QPDF_AND_SAMPLES(files);
  ASSERT_TYPESETTING();
  // The three typeset man pages join the corpus, so the test also covers files this build
  // produced.
  std::vector<std::string> typeset = TypesetManPages(folder_);
  EXPECT_EQ(typeset.size(), 3u);
  files.insert(files.end(), typeset.begin(), typeset.end());
  ASSERT_EQ(system("pdfinfo -v > /dev/null 2>&1"), 0) << "pdfinfo is not installed (scripts/setup installs it)";
  int compared = 0;
  for (const std::string& original : files) {
    SCOPED_TRACE(original);
    std::string classic = folder_ + "/classic.pdf";
    std::filesystem::remove(classic);
    // Files that qpdf cannot rewrite in classic form, or that come out encrypted, are skipped. So
    // are files with no pages.
    if (!qpdf_oracle::MakeClassic(original, classic) || qpdf_oracle::IsEncrypted(classic)) continue;
    int count = qpdf_oracle::PageCount(classic);
    if (count == 0) continue;
    PDDoc doc = Open(classic);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(PDDocGetNumPages(doc), count);
    std::vector<PageInfo> want = PdfInfoPages(classic, count);
    for (int i = 0; i < count; i++) {
      SCOPED_TRACE("page " + std::to_string(i));
      PDPage page = PDDocAcquirePage(doc, i);
      // Both the page's own number and the lookup from its page object back to an index must give
      // i.
      EXPECT_EQ(PDPageGetNumber(page), i);
      EXPECT_EQ(PDPageNumFromObxObj(PDPageGetObxObj(page)), i);
      EXPECT_EQ(PDPageGetRotate(page), want[i].rotate);
      // Pages flagged bad carry default boxes rather than the file's, so only good pages are
      // compared with pdfinfo and counted.
      if ((PDPageGetFlags(page) & PDPageIsBad) == 0) {
        FixedRect box;
        PDPageGetMediaBox(page, &box);
        ExpectBox(box, want[i].media, "media box");
        PDPageGetCropBox(page, &box);
        ExpectBox(box, want[i].crop, "crop box");
        compared++;
      }
      PDPageRelease(page);
    }
    // After a page-by-page walk, the test expects the cache to hold at most five records, however
    // many pages the file has.
    EXPECT_LE(doc->pageCache->count, 5) << "walked page by page, the cache keeps five records";
    PDDocClose(doc);
  }
  // This fails the test if every file or page was skipped, so a missing corpus cannot pass
  // silently.
  EXPECT_GT(compared, 0);
}

TEST_F(Pages, CountsThatDisagreeWithTheTreeOpenAndMarkTheMissingPagesBad) {
  struct Case {
    const char* count;
    QKErrorCode open;
  } cases[] = {{"3", 0}, {"32001", pdErrTooManyPagesForOpen}};
  for (const Case& c : cases) {
    PdfBuilder b;
    b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.Object(2, std::string("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count ") + c.count + " >>");
    b.Object(3, "<< /Type /Page /Parent 2 0 R >>");
    b.Object(4, "<< /Type /Page /Parent 2 0 R >>");
    b.Section("/Root 1 0 R", true);
    std::string path = folder_ + "/count.pdf";
    ScratchFolder::Put(path, b.Text());
    QKPathName p = QKPathFromPlatformPath(path.c_str());
    PDDoc doc = nullptr;
    EXPECT_EQ(CodeRaisedBy([&] { doc = PDDocOpen(p, nullptr, nullptr, 1); }), c.open) << c.count;
    QKFileSysReleasePathName(nullptr, p);
    // The refused case leaves doc null, so only the Count 3 case reaches the page checks.
    if (doc == nullptr) continue;
    EXPECT_EQ(PDDocGetNumPages(doc), 3);
    PDPage missing = PDDocAcquirePage(doc, 2);
    EXPECT_TRUE(PDPageGetFlags(missing) & PDPageIsBad);
    FixedRect box;
    PDPageGetMediaBox(missing, &box);
    // The file has no MediaBox, so 612 points is the default width; fixedOne is one point in fixed
    // form.
    EXPECT_EQ(box.right, 612 * fixedOne) << "a bad page has the default boxes";
    PDPageRelease(missing);
    PDPage present = PDDocAcquirePage(doc, 1);
    EXPECT_FALSE(PDPageGetFlags(present) & PDPageIsBad);
    PDPageRelease(present);
    PDDocClose(doc);
  }
}

TEST_F(Pages, TheCacheServesAgainAndReusesLeastHitRecords) {
  // Seven pages, indexes 0..6. The document's use count is 1 while no page is held.
  PDDoc doc = Make(7);
  PDPage third = PDDocAcquirePage(doc, 3);
  // Holding one page raises the document's use count from 1 to 2.
  EXPECT_EQ(doc->useCount, 2);
  PDPageRelease(third);
  // The released record is still cached, so acquiring the same index returns the same pointer and
  // counts one hit.
  EXPECT_EQ(PDDocAcquirePage(doc, 3), third);
  EXPECT_EQ(third->hitCount, 1);
  PDPageRelease(third);
  // Walking all seven pages makes the cache reuse records, and it ends with five. Each release
  // brings the use count back to 1.
  for (int i = 0; i < 7; i++) PDPageRelease(PDDocAcquirePage(doc, i));
  EXPECT_EQ(doc->pageCache->count, 5);
  EXPECT_EQ(doc->useCount, 1);
  // third was already released, so releasing it again raises genErrBadUnlock. Index 7 lies past
  // the last page (6), and a made-up pointer is not a page; both raise genErrBadParm.
  EXPECT_EQ(CodeRaisedBy([&] { PDPageRelease(third); }), genErrBadUnlock);
  EXPECT_EQ(CodeRaisedBy([&] { PDDocAcquirePage(doc, 7); }), genErrBadParm);
  EXPECT_EQ(CodeRaisedBy([&] { PDPageGetRotate(reinterpret_cast<PDPage>(0x1001)); }), genErrBadParm);
  PDDocClose(doc);
}

TEST_F(Pages, RotationIsReducedAndSetOnlyWhereItDiffers) {
  // Rotate values are reduced modulo 360 into 0..270: -90 becomes 270 and 450 becomes 90. Page 2
  // has no key of its own and inherits the root's 90.
  PDDoc doc = Make(3, "/Rotate 90", {{0, "/Rotate -90"}, {1, "/Rotate 450"}});
  struct Case {
    int page;
    int rotate;
  } cases[] = {{0, 270}, {1, 90}, {2, 90}};
  for (const Case& c : cases) {
    PDPage page = PDDocAcquirePage(doc, c.page);
    EXPECT_EQ(PDPageGetRotate(page), c.rotate) << c.page;
    PDPageRelease(page);
  }
  PDPage page = PDDocAcquirePage(doc, 0);
  PDPageSetRotate(page, 90);
  // Setting 90 on page 0 equals the inherited value, so the page's own Rotate key is removed
  // rather than written.
  EXPECT_FALSE(ObxDictKnown(PDPageGetObxObj(page), kQKAtomRotate)) << "the parent's Rotate is the same";
  // Under a 90 degree turn the page's width is the media height, 792; at 180 it is back to 612.
  EXPECT_EQ(page->width, 792);
  PDPageSetRotate(page, 180);
  EXPECT_EQ(ObxIntegerValue(ObxDictGet(PDPageGetObxObj(page), kQKAtomRotate)), 180);
  EXPECT_EQ(page->width, 612);
  // A rotation that is not a multiple of 90 raises genErrBadParm.
  EXPECT_EQ(CodeRaisedBy([&] { PDPageSetRotate(page, 45); }), genErrBadParm);
  PDPageRelease(page);
  PDDocClose(doc);
}

// Counters that the two notification procs bump. The test resets them before the calls it
// measures.
int gWill;
int gDid;
void Will(PDDoc, int32_t, int32_t, int32_t, void*) { gWill++; }
void Did(PDDoc, int32_t, int32_t, int32_t, QKErrorCode, void*) { gDid++; }

TEST_F(Pages, BoxesAreClampedAndChangedWithTheirNotices) {
  // The procs are cast to the common notification type; their own parameter lists match the
  // will-change and did-change notices.
  QVExtensionMgrRegisterNotification(QVNotifyPagesWillChange, nullptr, reinterpret_cast<QVNotificationProc>(Will),
                                     nullptr);
  QVExtensionMgrRegisterNotification(QVNotifyPagesDidChange, nullptr, reinterpret_cast<QVNotificationProc>(Did),
                                     nullptr);
  // Page 0's CropBox is only 50 points wide.
  PDDoc doc = Make(2, "", {{0, "/CropBox [0 0 50 792]"}});
  PDPage narrow = PDDocAcquirePage(doc, 0);
  // The test expects the narrow page to be flagged bad and its crop box widened to 72 points.
  EXPECT_TRUE(PDPageGetFlags(narrow) & PDPageIsBad);
  FixedRect box;
  PDPageGetCropBox(narrow, &box);
  EXPECT_EQ(box.right - box.left, 72 * fixedOne);
  // A bad page can still be turned, and it reports the new rotation.
  PDPageSetRotate(narrow, 90);
  EXPECT_EQ(PDPageGetRotate(narrow), 90);
  PDPageRelease(narrow);

  PDPage page = PDDocAcquirePage(doc, 1);
  gWill = gDid = 0;
  FixedRect media{0, 792 * fixedOne, 612 * fixedOne, 0};
  // This equals the inherited 612 by 792 media box, so no will or did notice fires.
  PDPageSetMediaBox(page, &media);
  EXPECT_EQ(gWill + gDid, 0) << "the same media box changes nothing";
  FixedRect thin{10 * fixedOne, 700 * fixedOne, 70 * fixedOne, 10 * fixedOne};
  // The thin box is 60 points wide (10 to 70). The test expects no CropBox key on the page, yet
  // one will and one did notice.
  PDPageSetCropBox(page, &thin);
  EXPECT_FALSE(ObxDictKnown(PDPageGetObxObj(page), kQKAtomCropBox));
  EXPECT_EQ(gWill, 1);
  EXPECT_EQ(gDid, 1);
  // A left edge of 10.5 points reads back as 11, while the whole-point right edge stays at 300.
  FixedRect crop{10 * fixedOne + fixedOne / 2, 700 * fixedOne, 300 * fixedOne, 10 * fixedOne};
  PDPageSetCropBox(page, &crop);
  PDPageGetCropBox(page, &box);
  EXPECT_EQ(box.left, 11 * fixedOne);
  EXPECT_EQ(box.right, 300 * fixedOne);
  FixedRect wide{0, 900 * fixedOne, 700 * fixedOne, 0};
  // A media box larger than the inherited one is accepted: its right side reads 700.
  PDPageSetMediaBox(page, &wide);
  PDPageGetMediaBox(page, &box);
  EXPECT_EQ(box.right, 700 * fixedOne);
  PDPageRelease(page);
  PDDocClose(doc);
}

TEST_F(Pages, AnAddedResourceLeavesTheInheritedOnesAlone) {
  PDDoc doc = Make(2);
  PDPage page = PDDocAcquirePage(doc, 0);
  ObxObj root = doc->pagesRoot;
  ObxObj image = ObxNewDict(doc->obxDoc, 1, 2);
  // Adding an XObject gives the page its own Resources dictionary.
  PDPageAddObxResource(page, "XObject", "Im1", image);
  ObxObj own = ObxDictGet(PDPageGetObxObj(page), kQKAtomResources);
  ObxObj inherited = ObxDictGet(root, kQKAtomResources);
  // The root's inherited Resources stay without XObject, while the page's new dictionary still
  // holds the inherited F1 entry.
  EXPECT_FALSE(ObxDictKnown(inherited, kQKAtomXObject));
  EXPECT_TRUE(ObxObjEqual(ObxDictGet(ObxDictGet(own, kQKAtomFont), QKAtomFromString("F1")),
                          ObxDictGet(ObxDictGet(inherited, kQKAtomFont), QKAtomFromString("F1"))));
  EXPECT_TRUE(ObxObjEqual(ObxDictGet(ObxDictGet(own, kQKAtomXObject), QKAtomFromString("Im1")), image));
  // The first removal finds Im1 and returns true; the second finds nothing and returns false.
  EXPECT_TRUE(PDPageRemoveObxResource(page, "XObject", "Im1"));
  EXPECT_FALSE(PDPageRemoveObxResource(page, "XObject", "Im1"));
  // The page starts without Contents, so removal returns false. Once an empty array is added,
  // removal returns true.
  EXPECT_FALSE(PDPageRemoveObxContents(page));
  PDPageAddObxContents(page, ObxNewArray(doc->obxDoc, 0, 0));
  EXPECT_TRUE(PDPageRemoveObxContents(page));
  PDPageNotifyContentsDidChange(page);
  PDPageRelease(page);
  PDDocClose(doc);
}

TEST_F(Pages, DamagedTreesOpenAndTheirUnreachablePagesAreBad) {
  struct Case {
    const char* name;
    std::vector<std::string> objects;  // from object 2, the root
    QKErrorCode open;
    std::vector<bool> bad;  // by page, when it opens
  } cases[] = {
      {"a page that is its own parent",
       {"<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>", "<< /Type /Page /Parent 3 0 R >>",
        "<< /Type /Page /Parent 2 0 R >>"},
       0, {true, false}},
      {"a cycle through Kids under a counted root",
       {"<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 3 >>", "<< /Type /Pages /Kids [2 0 R] /Parent 2 0 R /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R >>"},
       0, {true, true, false}},
      {"a cycle through Parent",
       {"<< /Type /Pages /Kids [3 0 R] /Count 1 >>", "<< /Type /Page /Parent 4 0 R >>",
        "<< /Type /Pages /Kids [5 0 R] /Parent 3 0 R /Count 1 >>", "<< /Type /Page /Parent 4 0 R >>"},
       0, {true}},
      {"pages and nodes without Type",
       {"<< /Kids [3 0 R 4 0 R] /Count 2 >>", "<< /Parent 2 0 R >>", "<< /Kids [5 0 R] /Parent 2 0 R /Count 1 >>",
        "<< /Parent 4 0 R >>"},
       0, {false, false}},
      {"a count too low", {"<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 1 >>", "<< /Type /Page /Parent 2 0 R >>",
                           "<< /Type /Page /Parent 2 0 R >>"}, 0, {false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PdfBuilder b;
    b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    // Case objects are numbered from 2, the page tree root, so "Parent 3 0 R" in the first case
    // points at the page itself.
    for (size_t i = 0; i < c.objects.size(); i++) b.Object(static_cast<int>(2 + i), c.objects[i]);
    b.Section("/Root 1 0 R", true);
    std::string path = folder_ + "/damaged.pdf";
    ScratchFolder::Put(path, b.Text());
    QKPathName p = QKPathFromPlatformPath(path.c_str());
    PDDoc doc = nullptr;
    // Every case opens. A page the walk cannot reach through a sound Kids and Parent chain is
    // flagged bad, and a Count that is too low caps the page count at 1.
    EXPECT_EQ(CodeRaisedBy([&] { doc = PDDocOpen(p, nullptr, nullptr, 1); }), c.open);
    QKFileSysReleasePathName(nullptr, p);
    if (doc == nullptr) continue;
    // The number of pages equals the length of the case's bad list; for example, the Kids cycle
    // under Count 3 gives three pages.
    ASSERT_EQ(PDDocGetNumPages(doc), static_cast<int32_t>(c.bad.size()));
    for (size_t i = 0; i < c.bad.size(); i++) {
      PDPage page = PDDocAcquirePage(doc, static_cast<int32_t>(i));
      EXPECT_EQ((PDPageGetFlags(page) & PDPageIsBad) != 0, c.bad[i]) << "page " << i;
      PDPageRelease(page);
    }
    PDDocClose(doc);
  }
}

TEST_F(Pages, DeletedPagesLeaveAFileThatQpdfChecks) {
  ASSERT_QPDF();
  PDDoc doc = Make(6);
  std::vector<ObxObj> kept;
  // These object handles are the pages expected to survive deleting indexes 1..3.
  for (int i : {0, 4, 5}) {
    PDPage page = PDDocAcquirePage(doc, i);
    kept.push_back(PDPageGetObxObj(page));
    PDPageRelease(page);
  }
  PDPage held = PDDocAcquirePage(doc, 2);
  // Page 2 is held, so deleting 2..4 raises pdErrPagesLockedNotDeleted. The test expects nothing
  // in the range to be deleted.
  EXPECT_EQ(CodeRaisedBy([&] { PDDocDeletePages(doc, 2, 4, nullptr, nullptr); }), pdErrPagesLockedNotDeleted);
  EXPECT_EQ(PDDocGetNumPages(doc), 6) << "a held page at the front keeps the whole range";
  PDPageRelease(held);
  // The range is inclusive: 1..3 removes three pages, so 6 becomes 3, leaving the old pages 0, 4
  // and 5 in order.
  PDDocDeletePages(doc, 1, 3, nullptr, nullptr);
  ASSERT_EQ(PDDocGetNumPages(doc), 3);
  for (int i = 0; i < 3; i++) {
    PDPage page = PDDocAcquirePage(doc, i);
    EXPECT_TRUE(ObxObjEqual(PDPageGetObxObj(page), kept[i])) << i;
    PDPageRelease(page);
  }
  std::string saved = folder_ + "/deleted.pdf";
  EXPECT_EQ(SaveFull(doc, saved), 0);
  int status = 0;
  // qpdf --check must accept the saved file, and qpdf must count the same three pages.
  std::string report = Capture("qpdf --check " + Quote(saved) + " 2>&1", &status);
  EXPECT_EQ(status, 0) << report;
  EXPECT_EQ(qpdf_oracle::PageCount(saved), 3);
  PDDocClose(doc);
}

}  // namespace
