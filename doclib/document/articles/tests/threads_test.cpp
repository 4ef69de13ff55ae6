/*
 * Exercises the thread and bead layer on small two-page files written with PdfBuilder into the
 * fixture's scratch folder and opened through PDDocOpen. One test builds a three-bead ring by
 * hand, orders threads in the catalog, destroys beads and removes threads, and checks an
 * incremental save with qpdf; one feeds hand-written broken rings to the walks; one confirms that
 * without edit permission the editing calls raise and leave the document unchanged.
 */
#include "doclib/include/pd_thread.h"

#include <gtest/gtest.h>

#include <string>

#include "doclib/document/articles/bead_walk.h"
#include "doclib/document/documents/doc_record.h"
#include "doclib/include/pd_save.h"
#include "doclib/include/qk_atoms.h"
#include "doclib/support/core/atom_names.h"
#include "doclib/support/objects/obx_storage.h"
#include "doclib/tests/qpdf_oracle.h"
#include "doclib/tests/started_library.h"
#include "testing/pdf_builder.h"
#include "testing/raised_code.h"

namespace {

class Threads : public StartedLibrary {
 protected:
  // Two pages, and the objects given after them.
  PDDoc Make(const std::string& catalogExtra = "", const std::vector<std::string>& objects = {}) {
    PdfBuilder b;
    b.Object(1, "<< /Type /Catalog /Pages 2 0 R " + catalogExtra + " >>");
    b.Object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 612 792] >>");
    b.Object(3, "<< /Type /Page /Parent 2 0 R >>");
    b.Object(4, "<< /Type /Page /Parent 2 0 R >>");
    // Extra objects are numbered from 10, which the cases below rely on; made_ gives each document
    // its own file name.
    for (size_t i = 0; i < objects.size(); i++) b.Object(static_cast<int>(10 + i), objects[i]);
    b.Section("/Root 1 0 R", true);
    path_ = folder_ + "/threads" + std::to_string(made_++) + ".pdf";
    ScratchFolder::Put(path_, b.Text());
    QKPathName p = QKPathFromPlatformPath(path_.c_str());
    PDDoc doc = nullptr;
    // A failed open leaves doc null, so callers assert on it.
    EXPECT_EQ(CodeRaisedBy([&] { doc = PDDocOpen(p, nullptr, nullptr, 0); }), 0);
    QKFileSysReleasePathName(nullptr, p);
    return doc;
  }
  static FixedRect Rect(int left, int bottom, int right, int top) {
    // Whole units scaled by fixedOne; the braces take top before right and bottom last, unlike the
    // parameter order.
    return FixedRect{left * fixedOne, top * fixedOne, right * fixedOne, bottom * fixedOne};
  }
  std::string path_;
  int made_ = 0;
};

}  // namespace

TEST_F(Threads, BeadsFormARingThatThreadsListAndRemoveWithThem) {
  // The file written later is checked with qpdf.
  ASSERT_QPDF();
  PDDoc doc = Make();
  ASSERT_NE(doc, nullptr);
  PDPage first = PDDocAcquirePage(doc, 0);
  PDPage second = PDDocAcquirePage(doc, 1);
  FixedRect r = Rect(10, 20, 300, 400);
  PDBead a = PDBeadNew(first, &r);
  // A new bead is a ring of one.
  EXPECT_TRUE(PDBeadEqual(PDBeadGetNext(a), a));
  EXPECT_TRUE(PDBeadEqual(PDBeadGetPrev(a), a));
  PDThread thread = PDThreadNew(doc);
  PDThreadSetFirstBead(thread, a);
  // As the thread's F, a is at index 0.
  EXPECT_EQ(PDBeadGetIndex(a), 0);
  PDBead b = PDBeadNew(first, &r);
  PDBead c = PDBeadNew(second, &r);
  PDBeadInsert(a, b);
  // The ring is now a→b→c→a; only a carries T, so c's thread and index come from walking c→a.
  PDBeadInsert(b, c);
  EXPECT_EQ(PDBeadGetIndex(c), 2);
  EXPECT_TRUE(PDBeadEqual(PDBeadGetNext(c), a));
  EXPECT_TRUE(PDBeadEqual(PDBeadGetPrev(a), c));
  EXPECT_TRUE(ObxObjEqual(PDBeadGetThread(c), thread));
  // a and b sit on the first page, c on the second.
  EXPECT_EQ(ObxArrayLength(ObxDictGet(PDPageGetObxObj(first), kQKAtomB)), 2);
  FixedRect back;
  PDBeadGetRect(c, &back);
  EXPECT_EQ(back.right, r.right);
  EXPECT_EQ(back.top, r.top);
  PDPage onPage = PDBeadAcquirePage(c, doc);
  ASSERT_NE(onPage, nullptr);
  // Page number 1 is the second page.
  EXPECT_EQ(PDPageGetNumber(onPage), 1);
  PDPageRelease(onPage);
  PDThreadSetInfo(thread, "Title", "Story", 5);
  char title[16];
  // Five bytes come back, and the buffer holds them as a terminated string.
  EXPECT_EQ(PDThreadGetInfo(thread, "Title", title, sizeof title), 5);
  EXPECT_STREQ(title, "Story");

  PDThread other = PDThreadNew(doc);
  PDThread third = PDThreadNew(doc);
  // Empty list, -2 puts thread at 0; one entry, other goes to 1; third, after index 0, goes to 1
  // and pushes other to 2.
  PDDocAddThread(doc, -2, thread);
  PDDocAddThread(doc, -2, other);
  PDDocAddThread(doc, 0, third);
  EXPECT_EQ(PDDocGetNumThreads(doc), 3);
  EXPECT_EQ(PDDocGetThreadIndex(doc, thread), 0);
  EXPECT_EQ(PDDocGetThreadIndex(doc, third), 1) << "after index 0 is the second place";
  EXPECT_EQ(PDDocGetThreadIndex(doc, other), 2);

  // The first bead destroyed hands the thread its next one.
  PDBeadDestroy(a);
  // Unlink handed F from a to b, so c moves up to index 1 and the first page lists only b.
  EXPECT_TRUE(ObxObjEqual(PDThreadGetFirstBead(thread), b));
  EXPECT_EQ(PDBeadGetIndex(c), 1);
  EXPECT_EQ(ObxArrayLength(ObxDictGet(PDPageGetObxObj(first), kQKAtomB)), 1);
  // Flags 0 make an incremental save appended to the file at path_, which qpdf then checks.
  ASSERT_EQ(CodeRaisedBy([&] { PDDocSave(doc, 0, nullptr, nullptr, nullptr, nullptr); }), 0);
  int status = -1;
  std::string report = Capture("qpdf --check " + Quote(path_) + " 2>&1", &status);
  EXPECT_EQ(status, 0) << report;

  PDDocRemoveThread(doc, 0);
  // Destroyed beads read as null objects, and c also left the second page's B.
  EXPECT_EQ(ObxObjGetType(b), ObxTypeNull) << "its beads went with it";
  EXPECT_EQ(ObxArrayLength(ObxDictGet(PDPageGetObxObj(second), kQKAtomB)), 0);
  // The two threads left have no beads; with the last gone the catalog loses Threads.
  PDDocRemoveThread(doc, 0);
  PDDocRemoveThread(doc, 0);
  EXPECT_FALSE(ObxDictKnown(PDDocGetCatalog(doc), kQKAtomThreads));
  EXPECT_EQ(PDDocGetNumThreads(doc), 0);

  // The only bead destroyed leaves the thread without one.
  PDThread lone = PDThreadNew(doc);
  PDBead only = PDBeadNew(second, &r);
  // Destroying the only bead takes the alone path in Unlink and leaves F null.
  PDThreadSetFirstBead(lone, only);
  PDBeadDestroy(only);
  EXPECT_EQ(ObxObjGetType(PDThreadGetFirstBead(lone)), ObxTypeNull);
  PDPageRelease(first);
  PDPageRelease(second);
  PDDocClose(doc);
}

TEST_F(Threads, WalksEndOnABrokenOrTooLongRing) {
  const struct Case {
    const char* name;
    std::vector<std::string> objects;  // 10 is the thread, 11.. its beads
    // Whether bead 11 carries T naming thread 10.
    bool firstNamesThread;
  } cases[] = {
      {"N missing", {"<< /F 11 0 R >>", "<< /T 10 0 R /R [0 0 1 1] /N 12 0 R >>", "<< /R [0 0 1 1] /N 13 0 R >>",
                     "<< /R [0 0 1 1] >>"}, true},
      {"N not a bead", {"<< /F 11 0 R >>", "<< /T 10 0 R /R [0 0 1 1] /N 12 0 R >>", "<< /R [0 0 1 1] /N 13 0 R >>",
                        "<< /R [0 0 1 1] /N [1 2] >>"}, true},
      {"a loop that misses the start", {"<< /F 11 0 R >>", "<< /T 10 0 R /R [0 0 1 1] /N 12 0 R >>",
                                        "<< /R [0 0 1 1] /N 13 0 R >>", "<< /R [0 0 1 1] /N 12 0 R >>"}, true},
      {"a loop without the thread", {"<< /F 11 0 R >>", "<< /R [0 0 1 1] /N 12 0 R >>", "<< /R [0 0 1 1] /N 13 0 R >>",
                                     "<< /R [0 0 1 1] /N 12 0 R >>"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // N missing: 13 ends the ring. Not a bead: 13's N is an array. Misses the start: 13 returns to
    // 12, so a walk from 13 runs to the object-count limit.
    PDDoc doc = Make("/Threads [10 0 R]", c.objects);
    ASSERT_NE(doc, nullptr);
    ObxObj thread = PDDocGetThread(doc, 0);
    ObxObj last = ObxDocGetIndirect(PDDocGetObxDoc(doc), 13);
    // No bead from the last one on names the thread; from the first, a loop never comes back.
    EXPECT_EQ(ObxObjGetType(PDBeadGetThread(last)), ObxTypeNull);
    EXPECT_EQ(PDBeadGetIndex(last), -1);
    ObxObj start = ObxDocGetIndirect(PDDocGetObxDoc(doc), 11);
    // From 11 the walk finds T at step 0, except where 11 has no T.
    EXPECT_TRUE(ObxObjEqual(PDBeadGetThread(start), c.firstNamesThread ? thread : ObxNewNull()));
    EXPECT_EQ(PDBeadGetIndex(start), c.firstNamesThread ? 0 : -1);
    // Fixing then removing must succeed on every shape and leave the thread destroyed.
    PDDocFixBeadThreads(doc);
    PDDocRemoveThread(doc, 0);
    EXPECT_EQ(PDDocGetNumThreads(doc), 0);
    EXPECT_EQ(ObxObjGetType(thread), ObxTypeNull);
    PDDocClose(doc);
  }
}

TEST_F(Threads, WithoutEditPermissionNothingChanges) {
  // A one-bead ring whose N and V point back at itself.
  PDDoc doc = Make("/Threads [10 0 R]", {"<< /F 11 0 R >>", "<< /T 10 0 R /R [0 0 1 1] /N 11 0 R /V 11 0 R >>"});
  ASSERT_NE(doc, nullptr);
  // Clears the edit bit on the record directly, leaving the other permissions.
  doc->permissions &= ~static_cast<uint32_t>(pdPermEdit);
  PDPage page = PDDocAcquirePage(doc, 0);
  FixedRect r = Rect(0, 0, 10, 10);
  ObxObj thread = PDDocGetThread(doc, 0);
  EXPECT_EQ(CodeRaisedBy([&] { PDThreadNew(doc); }), pdErrOpNotPermitted);
  EXPECT_EQ(CodeRaisedBy([&] { PDBeadNew(page, &r); }), pdErrOpNotPermitted);
  EXPECT_EQ(CodeRaisedBy([&] { PDDocAddThread(doc, -2, thread); }), pdErrOpNotPermitted);
  EXPECT_EQ(CodeRaisedBy([&] { PDDocRemoveThread(doc, 0); }), pdErrOpNotPermitted);
  EXPECT_EQ(PDDocGetNumThreads(doc), 1);
  // The refused calls left no B on the page and did not mark the document for saving.
  EXPECT_FALSE(ObxDictKnown(PDPageGetObxObj(page), kQKAtomB));
  EXPECT_FALSE(PDDocGetFlags(doc) & PDDocNeedsSave);
  EXPECT_EQ(CodeRaisedBy([&] { PDThreadFromObxObj(ObxNewNull()); }), pdErrBadThread);
  // A thread dictionary lacks R, so it is refused as a bead.
  EXPECT_EQ(CodeRaisedBy([&] { PDBeadFromObxObj(thread); }), pdErrBadBead);
  PDPageRelease(page);
  PDDocClose(doc);
}
