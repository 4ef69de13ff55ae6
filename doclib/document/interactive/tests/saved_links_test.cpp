// Bookmarks and links changed here and saved in full and incrementally through the document
// save: qpdf finds the file sound and reports the changed outline and annotations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doclib/include/pd_annot.h"
#include "doclib/include/pd_bookmark.h"
#include "doclib/include/pd_dest.h"
#include "doclib/support/core/atom_names.h"
#include "doclib/tests/document_files.h"
#include "doclib/tests/qpdf_oracle.h"
#include "testing/command_output.h"
#include "testing/pdf_builder.h"

namespace {

using qpdf_oracle::Json;

// Write gives the same three-page file under any name; the test writes both links.pdf and
// other.pdf with it.
class SavedLinks : public DocumentFiles {
 protected:
  // Three pages; an outline First (with Sub), Second, Third; a link on page 1 to page 2.
  std::string Write(const std::string& name) {
    PdfBuilder b;
    b.Object(1, "<< /Type /Catalog /Pages 2 0 R /Outlines 10 0 R >>");
    b.Object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 /MediaBox [0 0 612 792] >>");
    b.Object(3, "<< /Type /Page /Parent 2 0 R /Annots [20 0 R] >>");
    b.Object(4, "<< /Type /Page /Parent 2 0 R >>");
    b.Object(5, "<< /Type /Page /Parent 2 0 R >>");
    // Count 4 counts First, its open kid Sub, Second and Third.
    b.Object(10, "<< /Type /Outlines /First 11 0 R /Last 13 0 R /Count 4 >>");
    b.Object(11, "<< /Title (First) /Parent 10 0 R /Next 12 0 R /First 14 0 R /Last 14 0 R /Count 1 "
                 "/Dest [3 0 R /Fit] >>");
    b.Object(12, "<< /Title (Second) /Parent 10 0 R /Prev 11 0 R /Next 13 0 R /Dest [4 0 R /Fit] >>");
    b.Object(13, "<< /Title (Third) /Parent 10 0 R /Prev 12 0 R /Dest [5 0 R /Fit] >>");
    b.Object(14, "<< /Title (Sub) /Parent 11 0 R /Dest [4 0 R /FitH 700] >>");
    b.Object(20, "<< /Type /Annot /Subtype /Link /Rect [72 700 200 720] /Dest [4 0 R /Fit] >>");
    b.Section("/Root 1 0 R", true);
    return Put(name, b.Text());
  }

  // The changes: Second moves before First; Third gets a GoToR to page 2 of other.pdf; a new
  // item Added, last, gets a GoTo to page 3; First is closed. The link goes to other.pdf's
  // page 1, and a new link on page 1 goes to page 3.
  void Change(PDDoc doc, PDDoc other) {
    PDBookmark root = PDDocGetBookmarkRoot(doc);
    PDBookmark first = PDBookmarkGetFirstChild(root);
    PDBookmark second = PDBookmarkGetNext(first);
    PDBookmark third = PDBookmarkGetLastChild(root);
    // Second is taken out of the chain and then put back before First, giving Second, First,
    // Third.
    PDBookmarkUnlink(second);
    PDBookmarkAddPrev(first, second);
    // Page indexes count from 0: other's second page, this file's third page, this file's first
    // page; all four pages are released together at the end.
    PDPage there = PDDocAcquirePage(other, 1), last = PDDocAcquirePage(doc, 2), start = PDDocAcquirePage(doc, 0);
    // The page belongs to other, so the destination names it by number 1 rather than by its page
    // object, and ExpectChanged looks for a GoToR whose D starts with 1.
    PDBookmarkSetAction(third, PDActionNewFromDest(doc, PDViewDestCreate(doc, there, kQKAtomFit, nullptr, 0), other));
    PDBookmark added = PDBookmarkAddNewChild(root, "Added");
    PDBookmarkSetAction(added, PDActionNewFromDest(doc, PDViewDestCreate(doc, last, kQKAtomFit, nullptr, 0), doc));
    // Closing First hides its one kid, Sub.
    PDBookmarkSetOpen(first, 0);

    PDPage firstOther = PDDocAcquirePage(other, 0);
    PDAnnot link = PDPageGetAnnot(start, 0);
    PDLinkAnnotSetAction(link,
                         PDActionNewFromDest(doc, PDViewDestCreate(doc, firstOther, kQKAtomFit, nullptr, 0), other));
    // The fields run left, top, right, bottom; on this upright page the XYZ corner is the smaller
    // x and the larger y, so the new link goes to 72, 650.
    FixedRect r{72 * fixedOne, 650 * fixedOne, 200 * fixedOne, 630 * fixedOne};
    PDAnnot added2 = PDPageAddNewAnnot(start, -2, kQKAtomLink, &r);
    // PDViewDestUnknown as the zoom is written as null, which ExpectChanged checks as the fifth
    // element.
    PDLinkAnnotSetAction(added2, PDViewDestCreate(doc, last, kQKAtomXYZ, &r, PDViewDestUnknown));
    for (PDPage p : {there, last, start, firstOther}) PDPageRelease(p);
  }

  // qpdf's report of the saved file shows every change.
  void ExpectChanged(const std::string& path) {
    SCOPED_TRACE(path);
    int status = -1;
    // qpdf --check must exit with status 0, and its output is shown when it does not.
    std::string report = Capture("qpdf --check " + Quote(path) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << report;
    Json all;
    ASSERT_TRUE(qpdf_oracle::JsonReader(Capture("qpdf --json --json-key=outlines --json-key=pages " + Quote(path) +
                                                " 2>/dev/null"))
                    .Read(all));
    const Json* outlines = all.Get("outlines");
    ASSERT_NE(outlines, nullptr);
    std::vector<std::string> titles;
    for (const Json& item : outlines->items) titles.push_back(item.Get("title")->text);
    // The top-level order after the changes: Second moved before First, Added last.
    EXPECT_EQ(titles, (std::vector<std::string>{"Second", "First", "Third", "Added"}));
    ASSERT_EQ(outlines->items.size(), 4u);
    // Second kept its destination, page 4 0 R, the second page.
    EXPECT_EQ(outlines->items[0].Get("destpageposfrom1")->text, "2");
    EXPECT_FALSE(outlines->items[1].Get("open")->boolean);
    // First is closed but still holds its kid Sub.
    EXPECT_EQ(outlines->items[1].Get("kids")->items.size(), 1u);
    EXPECT_EQ(outlines->items[3].Get("destpageposfrom1")->text, "3");

    Json objects;
    ASSERT_TRUE(qpdf_oracle::ReadObjects(path, objects));
    // Looks up a reference such as "14 0 R" under the key "obj:14 0 R" and returns the object's
    // value.
    auto object = [&](const std::string& ref) -> const Json* {
      const Json* entry = objects.Get("obj:" + ref);
      return entry ? entry->Get("value") : nullptr;
    };
    // A string ending in " R" is followed as a reference; any other value comes back as given.
    auto value = [&](const Json* v) { return v != nullptr && v->kind == Json::String && v->text.size() > 2 &&
                                              v->text.compare(v->text.size() - 2, 2, " R") == 0 ? object(v->text) : v; };
    const Json* third = object(outlines->items[2].Get("object")->text);
    ASSERT_NE(third, nullptr);
    const Json* remote = value(third->Get("/A"));
    ASSERT_NE(remote, nullptr);
    EXPECT_EQ(remote->Get("/S")->text, "/GoToR");
    // qpdf's JSON writes the file name in its own string form, which is why the u: prefix appears.
    EXPECT_EQ(value(remote->Get("/F"))->text, "u:other.pdf");
    // The first element of D is the page number 1, not a page object, because the page lies in
    // other.
    EXPECT_EQ(value(remote->Get("/D"))->items[0].text, "1");
    // Setting the action removed Third's Dest.
    EXPECT_EQ(third->Get("/Dest"), nullptr);
    const Json* root = object(value(objects.Get("trailer")->Get("value"))->Get("/Root")->text);
    // The root still counts 4 visible items: Second, First (closed, Sub hidden), Third and Added.
    EXPECT_EQ(value(root->Get("/Outlines"))->Get("/Count")->text, "4");

    const Json* pages = all.Get("pages");
    ASSERT_EQ(pages->items.size(), 3u);
    const Json* page1 = object(pages->items[0].Get("object")->text);
    const Json* annots = value(page1->Get("/Annots"));
    ASSERT_NE(annots, nullptr);
    ASSERT_EQ(annots->items.size(), 2u);
    // The first link lost its Dest, and its GoToR action points at page number 0 of other.
    const Json* retargeted = value(&annots->items[0]);
    EXPECT_EQ(retargeted->Get("/Dest"), nullptr);
    EXPECT_EQ(value(retargeted->Get("/A"))->Get("/S")->text, "/GoToR");
    EXPECT_EQ(value(value(retargeted->Get("/A"))->Get("/D"))->items[0].text, "0");
    const Json* newLink = value(&annots->items[1]);
    EXPECT_EQ(newLink->Get("/Subtype")->text, "/Link");
    const Json* dest = value(newLink->Get("/Dest"));
    ASSERT_NE(dest, nullptr);
    // The new link's Dest names the third page's object, with XYZ 72 650 and a null zoom.
    EXPECT_EQ(dest->items[0].text, pages->items[2].Get("object")->text);
    EXPECT_EQ(dest->items[1].text, "/XYZ");
    EXPECT_EQ(dest->items[2].text, "72");
    EXPECT_EQ(dest->items[3].text, "650");
    EXPECT_EQ(dest->items[4].kind, Json::Null);
  }
};

TEST_F(SavedLinks, ChangedOutlineAndLinksSaveIncrementallyAndInFull) {
  ASSERT_QPDF();
  std::string path = Write("links.pdf");
  Write("other.pdf");
  const std::string original = ScratchFolder::Contents(path);
  PDDoc doc = Open(path);
  PDDoc other = Open(folder_ + "/other.pdf");
  ASSERT_NE(doc, nullptr);
  ASSERT_NE(other, nullptr);
  Change(doc, other);
  // Flags 0 saves incrementally: the new objects are appended after the bytes already in the file.
  ASSERT_EQ(SaveDoc(doc, 0), 0);
  const std::string appended = ScratchFolder::Contents(path);
  ASSERT_GT(appended.size(), original.size());
  // An incremental save must leave the bytes read before the save untouched at the start of the
  // file.
  EXPECT_EQ(appended.compare(0, original.size(), original), 0) << "the original bytes are a prefix";
  ExpectChanged(path);
  PDDocClose(doc);

  std::string copy = folder_ + "/links-copy.pdf";
  // The copy holds the unchanged bytes, because links.pdf now carries the appended update.
  ScratchFolder::Put(copy, original);
  doc = Open(copy);
  ASSERT_NE(doc, nullptr);
  // other stays open through both runs and is closed last, so both sets of changes point at the
  // same open file.
  Change(doc, other);
  std::string full = folder_ + "/links-full.pdf";
  ASSERT_EQ(SaveDoc(doc, PDSaveFull, full), 0);
  PDDocClose(doc);
  ExpectChanged(full);
  PDDocClose(other);
}

}  // namespace
