/*
 * Tests thumbnail runs. PDDocCreateThumbs walks a page range and, for each page without a
 * thumbnail, calls the creation server's draw callback to fill a pixel buffer. It then stores the
 * result as an image stream under the page's Thumb key and calls the created callback. The Drawer
 * passed as callback data records which pages were drawn and at what sizes, and it can refuse
 * pages from a given number on. Results are read back through the page objects, and one saved
 * thumbnail is decoded by qpdf. Other tests cover colour spaces shared across a run, cleanup after
 * a run that draws nothing, deletion by rotation, and argument and permission errors.
 */
#include "doclib/include/pd_thumbs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doclib/document/documents/doc_record.h"
#include "doclib/document/pages/thumb_cache.h"
#include "doclib/include/pd_save.h"
#include "doclib/include/qk_atoms.h"
#include "doclib/support/core/array.h"
#include "doclib/support/core/atom_names.h"
#include "doclib/support/objects/obx_storage.h"
#include "doclib/support/objects/obx_values.h"
#include "doclib/tests/qpdf_oracle.h"
#include "doclib/tests/started_library.h"
#include "testing/pdf_builder.h"
#include "testing/raised_code.h"

namespace {

// Draws a pattern of the page number into every pixel row; refuses from page `refuseFrom` on.
struct Drawer {
  // The default of 1 << 30 is above any page number, so no page is refused.
  int32_t refuseFrom = 1 << 30;
  std::vector<int32_t> drawn;  // page numbers
  std::vector<std::pair<int32_t, int32_t>> sizes;
  int created = 0;
};
// Returning 0 refuses the page, and the test expects that refusal to end the run. The callback
// writes every byte of each row, padding included, as n * 16 + y + x truncated to a byte.
QKBool Draw(PDPage page, Fixed, int32_t width, int32_t height, PDThumbPixels* pixels, void* data) {
  auto* d = static_cast<Drawer*>(data);
  int32_t n = PDPageGetNumber(page);
  if (n >= d->refuseFrom) return 0;
  d->drawn.push_back(n);
  d->sizes.emplace_back(width, height);
  EXPECT_EQ(pixels->width, width);
  EXPECT_EQ(pixels->height, height);
  for (int32_t y = 0; y < height; y++)
    for (int32_t x = 0; x < pixels->rowBytes; x++) pixels->rows[y * pixels->rowBytes + x] = static_cast<uint8_t>(n * 16 + y + x);
  return 1;
}
// Runs after a thumbnail is attached: the page's Thumb entry must be the same stream that was
// handed over.
void Created(PDThumb thumb, void* data) {
  auto* d = static_cast<Drawer*>(data);
  EXPECT_EQ(ObxObjGetType(PDThumbGetObxObj(thumb)), ObxTypeStream);
  EXPECT_TRUE(ObxObjEqual(ObxDictGet(PDThumbGetPageObxObj(thumb), kQKAtomThumb), PDThumbGetObxObj(thumb)));
  d->created++;
}
const PDThumbCreationServer kServer{nullptr, nullptr, Draw, Created};

class Thumbnails : public StartedLibrary {
 protected:
  // Pages of the given media boxes; page 2 of three already has a thumbnail when `withThumb`.
  PDDoc Make(const std::vector<std::string>& boxes, bool withThumb = false) {
    // Object 3 is a 1 by 1 gray image. It serves as page 1's existing thumbnail when withThumb is
    // set, and a run must leave it alone.
    PdfBuilder b;
    b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (size_t i = 0; i < boxes.size(); i++) kids += std::to_string(10 + i) + " 0 R ";
    b.Object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(boxes.size()) + " >>");
    b.Object(3, "<< /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 /Length 1 >>\nstream\nx\nendstream");
    for (size_t i = 0; i < boxes.size(); i++)
      b.Object(static_cast<int>(10 + i), "<< /Type /Page /Parent 2 0 R /MediaBox [" + boxes[i] + "]" +
                                             (withThumb && i == 1 ? " /Thumb 3 0 R" : "") + " >>");
    b.Section("/Root 1 0 R", true);
    // path_ is kept so the test can save back to the same file and hand it to qpdf.
    path_ = folder_ + "/thumbs.pdf";
    ScratchFolder::Put(path_, b.Text());
    QKPathName p = QKPathFromPlatformPath(path_.c_str());
    PDDoc doc = nullptr;
    EXPECT_EQ(CodeRaisedBy([&] { doc = PDDocOpen(p, nullptr, nullptr, 0); }), 0);
    QKFileSysReleasePathName(nullptr, p);
    return doc;
  }
  static ObxObj ThumbOf(PDDoc doc, int32_t n) {
    // The page is acquired only long enough to read Thumb. The result is a null object when the
    // page has none.
    PDPage page = PDDocAcquirePage(doc, n);
    ObxObj thumb = ObxDictGet(PDPageGetObxObj(page), kQKAtomThumb);
    PDPageRelease(page);
    return thumb;
  }
  // Reads an integer entry from a stream's dictionary, such as Width or Height.
  static int32_t IntOf(ObxObj stream, QKAtom key) { return ObxIntegerValue(ObxDictGet(ObxStreamDict(stream), key)); }
  std::string path_;
};

}  // namespace

TEST_F(Thumbnails, PagesAreScaledToAnEighthOrTo106PixelsAndStoredThroughLZW) {
  ASSERT_QPDF();
  PDDoc doc = Make({"0 0 612 792", "0 0 1191 842", "0 0 612 792"}, true);
  ASSERT_NE(doc, nullptr);
  Drawer drawer;
  // With first page 0 and -2 as the end, the test expects this three-page document to be covered
  // through page 2.
  PDDocCreateThumbs(doc, 0, -2, &kServer, &drawer, kQKAtomDeviceGray, 8, 0, nullptr, nullptr, nullptr, nullptr,
                    nullptr);
  // Page 1 kept the thumbnail it had and was not drawn.
  EXPECT_EQ(drawer.drawn, (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(drawer.created, 2);
  EXPECT_EQ(ObxObjGetNumber(ThumbOf(doc, 1)), 3u);
  // A 612 by 792 page at one eighth gives 76.5 by 99, and the width truncates to 76.
  ASSERT_EQ(drawer.sizes[0], (std::pair<int32_t, int32_t>{76, 99}));
  ObxObj thumb = ThumbOf(doc, 0);
  ASSERT_EQ(ObxObjGetType(thumb), ObxTypeStream);
  EXPECT_EQ(IntOf(thumb, kQKAtomWidth), 76);
  EXPECT_EQ(IntOf(thumb, kQKAtomHeight), 99);
  EXPECT_EQ(IntOf(thumb, kQKAtomBitsPerComponent), 8);
  EXPECT_TRUE(ObxObjEqual(ObxDictGet(ObxStreamDict(thumb), kQKAtomColorSpace),
                          ObxDictGet(ObxStreamDict(ThumbOf(doc, 2)), kQKAtomColorSpace)))
      << "the run's thumbnails share their colour space";
  // The object number is kept to fetch this stream from the saved file.
  const int thumbNumber = static_cast<int>(ObxObjGetNumber(thumb));

  // The wide page: 106 / 1191 as a truncated fixed ratio gives 105 by 74.
  PDDocDeleteThumbs(doc, 1, 1, nullptr, nullptr);
  EXPECT_EQ(ObxObjGetType(ThumbOf(doc, 1)), ObxTypeNull);
  drawer = Drawer();
  PDDocCreateThumbs(doc, 1, 1, &kServer, &drawer, kQKAtomDeviceRGB, 8, 0, nullptr, nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(drawer.sizes, (std::vector<std::pair<int32_t, int32_t>>{{105, 74}}));

  // The file holds what was drawn, decoded again by qpdf.
  ASSERT_EQ(CodeRaisedBy([&] { PDDocSave(doc, 0, nullptr, nullptr, nullptr, nullptr); }), 0);
  int status = -1;
  std::string report = Capture("qpdf --check " + Quote(path_) + " 2>&1", &status);
  EXPECT_EQ(status, 0) << report;
  // --filtered-stream-data makes qpdf decode the stream filters, so data holds raw pixel bytes.
  std::string data = Capture("qpdf --show-object=" + std::to_string(thumbNumber) + " --filtered-stream-data " +
                             Quote(path_) + " 2>/dev/null");
  // At 8-bit gray, each pixel is one byte: 76 * 99 bytes with no row padding.
  ASSERT_EQ(data.size(), 76u * 99u);
  // The last pixel, at row 98 and column 75 of page 0, was drawn as 0 * 16 + 98 + 75 = 173.
  EXPECT_EQ(static_cast<uint8_t>(data[98 * 76 + 75]), static_cast<uint8_t>(0 * 16 + 98 + 75));
  EXPECT_EQ(doc->thumbCache->count, 0) << "the run trims the cache to the entries in use";
  PDDocClose(doc);
}

TEST_F(Thumbnails, ARefusedDrawEndsTheRunAndAnUnusedColourSpaceGoesAgain) {
  PDDoc doc = Make({"0 0 612 792", "0 0 612 792", "0 0 612 792"});
  ASSERT_NE(doc, nullptr);
  Drawer drawer;
  // Page 0 is drawn; page 1 is refused, and the run stops there, so page 2 is never offered.
  drawer.refuseFrom = 1;
  // Two RGB entries (black and white) for an indexed space with 1 bit per component and a highest
  // index of 1.
  const uint8_t lookup[] = {0, 0, 0, 255, 255, 255};
  PDDocCreateThumbs(doc, -3, -2, &kServer, &drawer, kQKAtomDeviceRGB, 1, 1, lookup, nullptr, nullptr, nullptr,
                    nullptr);
  EXPECT_EQ(drawer.drawn, (std::vector<int32_t>{0}));
  EXPECT_EQ(ObxObjGetType(ThumbOf(doc, 0)), ObxTypeStream);
  EXPECT_EQ(ObxObjGetType(ThumbOf(doc, 1)), ObxTypeNull);
  ObxObj space = ObxDictGet(ObxStreamDict(ThumbOf(doc, 0)), kQKAtomColorSpace);
  ASSERT_EQ(ObxObjGetType(space), ObxTypeArray);
  // The indexed space is an array whose third element is the highest index and whose fourth
  // element is the lookup stream.
  EXPECT_EQ(ObxIntegerValue(ObxArrayGet(space, 2)), 1) << "the highest index the table holds";
  EXPECT_EQ(ObxObjGetType(ObxArrayGet(space, 3)), ObxTypeStream);

  // A run that draws nothing destroys the indexed colour space and lookup it made.
  ObxDoc* obx = PDDocGetObxDoc(doc);
  // Objects numbered from here on are created by the next run, which refuses every page.
  const int32_t before = ObxDocObjectCount(obx);
  drawer = Drawer();
  drawer.refuseFrom = 0;
  PDDocCreateThumbs(doc, 1, 2, &kServer, &drawer, kQKAtomDeviceRGB, 1, 1, lookup, nullptr, nullptr, nullptr, nullptr);
  // Every object that run created must end as null, since nothing used the indexed space it built.
  for (int32_t n = before; n < ObxDocObjectCount(obx); n++)
    EXPECT_EQ(ObxObjGetType(ObxDocGetIndirect(obx, static_cast<uint32_t>(n))), ObxTypeNull) << "object " << n;

  // Turning the page deletes its thumbnail; the colour space it shared stays.
  PDPage page = PDDocAcquirePage(doc, 0);
  // Setting a rotation removes the page's thumbnail, but the shared colour space object remains an
  // array.
  PDPageSetRotate(page, 90);
  EXPECT_FALSE(ObxDictKnown(PDPageGetObxObj(page), kQKAtomThumb));
  PDPageRelease(page);
  EXPECT_EQ(ObxObjGetType(space), ObxTypeArray);
  PDDocClose(doc);
}

TEST_F(Thumbnails, BadArgumentsAndMissingPermissionChangeNothing) {
  PDDoc doc = Make({"0 0 612 792"});
  ASSERT_NE(doc, nullptr);
  Drawer drawer;
  EXPECT_EQ(CodeRaisedBy([&] {
              // Indexed is refused as the base colour space with genErrBadParm.
              PDDocCreateThumbs(doc, 0, 0, &kServer, &drawer, kQKAtomIndexed, 8, 0, nullptr, nullptr, nullptr, nullptr,
                                nullptr);
            }),
            genErrBadParm);
  const uint8_t lookup[] = {0, 255};
  EXPECT_EQ(CodeRaisedBy([&] {
              // The test expects pdErrThumbError for 1 bit per component with a highest index of 5
              // and a two-byte table.
              PDDocCreateThumbs(doc, 0, 0, &kServer, &drawer, kQKAtomDeviceGray, 1, 5, lookup, nullptr, nullptr,
                                nullptr, nullptr);
            }),
            pdErrThumbError);
  // Without pdPermEdit, both creating and deleting thumbnails raise pdErrOpNotPermitted.
  doc->permissions &= ~static_cast<uint32_t>(pdPermEdit);
  EXPECT_EQ(CodeRaisedBy([&] {
              PDDocCreateThumbs(doc, 0, 0, &kServer, &drawer, kQKAtomDeviceGray, 8, 0, nullptr, nullptr, nullptr,
                                nullptr, nullptr);
            }),
            pdErrOpNotPermitted);
  EXPECT_EQ(CodeRaisedBy([&] { PDDocDeleteThumbs(doc, 0, 0, nullptr, nullptr); }), pdErrOpNotPermitted);
  // None of the refused calls drew a page or attached a thumbnail.
  EXPECT_TRUE(drawer.drawn.empty());
  EXPECT_EQ(ObxObjGetType(ThumbOf(doc, 0)), ObxTypeNull);
  PDDocClose(doc);
}
