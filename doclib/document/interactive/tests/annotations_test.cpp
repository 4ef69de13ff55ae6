/*
 * Checks page annotation lists and annotation keys: adding, creating and removing annotations,
 * reading and writing titles, colors, borders, flags, contents, dates and the open state, finding
 * the normal appearance and its placing matrix, and comparing color values. The fixture writes a
 * one-page document per `Make` call, keeps its document and page for `TearDown`, and records
 * change notifications in `gHeard` so tests can check which keys were announced and in what order.
 * `Show` turns a key's value into text for comparing. The last test fails memory at every step of
 * each setter and checks the key, the date and the failure notice.
 */
#include "doclib/include/pd_annot.h"

#include <gtest/gtest.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "doclib/document/interactive/annot_appearance.h"
#include "doclib/include/qk_atoms.h"
#include "doclib/include/qv_notifications.h"
#include "doclib/support/core/atom_names.h"
#include "doclib/support/objects/obx_document.h"
#include "doclib/tests/document_files.h"
#include "doclib/tests/limited_memory.h"
#include "testing/pdf_builder.h"

namespace {

// Converts to 16.16 fixed point, rounding half away from zero: F(10.5) is 10.5 * 65536 + 0.5 =
// 688128.5, truncated to 688128.
Fixed F(double v) { return static_cast<Fixed>(v * 65536 + (v < 0 ? -0.5 : 0.5)); }

// Notifications heard since the last clear, in the order they came. Each entry is "will" or "did"
// and the key, with " failed" added when the change reported an error.
std::vector<std::string> gHeard;
void WillChange(ObxObj, QKAtom key, void*) { gHeard.push_back(std::string("will ") + QKAtomGetString(key)); }
void DidChange(ObxObj, QKAtom key, QKErrorCode error, void*) {
  gHeard.push_back(std::string("did ") + QKAtomGetString(key) + (error ? " failed" : ""));
}

class Annotations : public DocumentFiles {
 protected:
  // The handlers are registered after the base setup, and the log is cleared so each test starts
  // with no notifications.
  void SetUp() override {
    DocumentFiles::SetUp();
    QVExtensionMgrRegisterNotification(QVNotifyAnnotWillChange, nullptr,
                                       reinterpret_cast<QVNotificationProc>(WillChange), nullptr);
    QVExtensionMgrRegisterNotification(QVNotifyAnnotDidChange, nullptr,
                                       reinterpret_cast<QVNotificationProc>(DidChange), nullptr);
    gHeard.clear();
  }
  // One page; `annots` are objects 10 on and the page's Annots when `onPage`.
  PDDoc Make(const std::vector<std::string>& annots, bool onPage = true) {
    PdfBuilder b;
    b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    std::string refs;
    // References to objects 10, 11, … in the order given, used for the page's /Annots array.
    for (size_t i = 0; i < annots.size(); i++) refs += std::to_string(10 + i) + " 0 R ";
    b.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] " +
                    (onPage && !annots.empty() ? "/Annots [" + refs + "]" : std::string()) + " >>");
    for (size_t i = 0; i < annots.size(); i++) b.Object(10 + static_cast<int>(i), annots[i]);
    b.Section("/Root 1 0 R", true);
    // `made_` gives each document of a test its own file name. A second `Make` in one test would
    // replace `doc_` and `page_` without releasing the earlier ones.
    doc_ = Open(Put("a" + std::to_string(made_++) + ".pdf", b.Text()));
    page_ = doc_ ? PDDocAcquirePage(doc_, 0) : nullptr;
    return doc_;
  }
  void TearDown() override {
    // The page is released before its document is closed.
    if (page_) PDPageRelease(page_);
    if (doc_) PDDocClose(doc_);
    DocumentFiles::TearDown();
  }
  PDDoc doc_ = nullptr;
  PDPage page_ = nullptr;
  int made_ = 0;
};

// The value under the key as text: integers, fixed numbers to two places, nested arrays.
std::string Show(ObxObj v) {
  char text[32];
  switch (ObxObjGetType(v)) {
    case ObxTypeNull: return "null";
    case ObxTypeInteger: return std::to_string(ObxIntegerValue(v));
    // Fixed values print to two places, which is how the tests compare colors and dash lengths.
    case ObxTypeFixed: snprintf(text, sizeof text, "%.2f", ObxFixedValue(v) / 65536.0); return text;
    case ObxTypeBoolean: return ObxBooleanValue(v) ? "true" : "false";
    case ObxTypeString: {
      int32_t n = 0;
      const uint8_t* b = ObxStringValue(v, &n);
      return "(" + std::string(reinterpret_cast<const char*>(b), n) + ")";
    }
    case ObxTypeArray: {
      std::string out = "[";
      for (int32_t i = 0; i < ObxArrayLength(v); i++) out += (i ? " " : "") + Show(ObxArrayGet(v, i));
      return out + "]";
    }
    default: return "?";
  }
}

TEST_F(Annotations, PagesCountAddAndRemoveThem) {
  ASSERT_NE(Make({}), nullptr);
  EXPECT_EQ(PDPageGetNumAnnots(page_), 0);
  // With no /Annots array on the page, the count is 0 but fetching any index raises.
  EXPECT_EQ(CodeRaisedBy([&] { PDPageGetAnnot(page_, 0); }), obxErrExpectedArray);
  FixedRect r{F(10.5), F(200.6), F(100.5), F(20.4)};
  // Index -2 appends. The rectangle is normalized to lower-left first and rounded to integers:
  // 10.5→11, 20.4→20, 100.5→101, 200.6→201.
  PDAnnot last = PDPageAddNewAnnot(page_, -2, kQKAtomLink, &r);
  ObxObj annots = ObxDictGet(PDPageGetObxObj(page_), kQKAtomAnnots);
  EXPECT_TRUE(ObxObjIsIndirect(annots));
  EXPECT_EQ(Show(ObxDictGet(last, kQKAtomRect)), "[11 20 101 201]");
  EXPECT_EQ(ObxNameValue(ObxDictGet(last, kQKAtomType)), kQKAtomAnnot);
  // Creating an annotation does not place it on the page; the count stays 1 until
  // `PDPageAddAnnot`.
  PDAnnot first = PDPageCreateAnnot(page_, kQKAtomText, &r);
  EXPECT_EQ(PDPageGetNumAnnots(page_), 1);
  // Index -1 places `first` at the front, ahead of `last`.
  PDPageAddAnnot(page_, -1, first);
  EXPECT_EQ(PDPageGetAnnotIndex(page_, first), 0);
  EXPECT_EQ(PDPageGetAnnotIndex(page_, last), 1);
  EXPECT_TRUE(PDAnnotEqual(PDPageGetAnnot(page_, 1), last));
  // An index past the end reads as null but removing at that index raises.
  EXPECT_EQ(ObxObjGetType(PDPageGetAnnot(page_, 5)), ObxTypeNull);
  EXPECT_EQ(CodeRaisedBy([&] { PDPageRemoveAnnot(page_, 5); }), obxErrExpectedDict);
  PDPageRemoveAnnot(page_, 0);
  EXPECT_EQ(PDPageGetAnnotIndex(page_, first), -1);
  PDPageRemoveAnnot(page_, 0);
  // Removing the last annotation takes the /Annots key away as well.
  EXPECT_FALSE(ObxDictKnown(PDPageGetObxObj(page_), kQKAtomAnnots));
  // Notes need the notes permission, other kinds the edit permission.
  doc_->permissions &= ~pdPermEditNotes;
  EXPECT_EQ(CodeRaisedBy([&] { PDPageAddNewAnnot(page_, -2, kQKAtomText, &r); }), pdErrOpNotPermitted);
  EXPECT_EQ(CodeRaisedBy([&] { PDPageAddNewAnnot(page_, -2, kQKAtomLink, &r); }), 0);
  // Assigning, not masking, turns the notes permission back on and leaves only the edit permission
  // off.
  doc_->permissions = ~pdPermEdit;
  EXPECT_EQ(CodeRaisedBy([&] { PDPageAddNewAnnot(page_, -2, kQKAtomLink, &r); }), pdErrOpNotPermitted);
}

TEST_F(Annotations, KeysReadAndWritten) {
  ASSERT_NE(Make({"<< /Subtype /Link /Rect [0 0 10 10] /T (123456789) >>",
                  "<< /Subtype /Text /Rect [0 0 10 10] /C [1 1 0.6] /Contents 5 >>", "<< /Subtype /Link >>"}),
            nullptr);
  // `bare` has no /Rect, which makes it invalid below.
  PDAnnot link = PDPageGetAnnot(page_, 0), note = PDPageGetAnnot(page_, 1), bare = PDPageGetAnnot(page_, 2);
  EXPECT_TRUE(PDAnnotIsValid(link));
  EXPECT_FALSE(PDAnnotIsValid(bare));
  EXPECT_EQ(CodeRaisedBy([&] { PDAnnotFromObxObj(bare); }), pdErrBadAnnotation);
  EXPECT_EQ(CodeRaisedBy([&] { PDAnnotGetSubtype(ObxNewNull()); }), pdErrBadAnnotation);
  char title[5];
  // The buffer holds 5 bytes, so 4 characters and a terminator are copied and 4 is returned; with
  // no buffer the full length of 9 is returned.
  EXPECT_EQ(PDAnnotGetTitle(link, title, sizeof title), 4);
  EXPECT_STREQ(title, "1234");
  EXPECT_EQ(PDAnnotGetTitle(link, nullptr, 0), 9);
  // /Contents holds the integer 5, not a string, so reading it raises.
  EXPECT_EQ(CodeRaisedBy([&] { PDTextAnnotGetContents(note, nullptr, 0); }), obxErrExpectedString);

  PDColorValue black{1, {0, 0, 0, 0}};
  PDAnnotSetColor(link, &black);  // the default: nothing to do, nothing said
  EXPECT_TRUE(gHeard.empty());
  PDColorValue color;
  EXPECT_FALSE(PDAnnotGetColor(link, &color));
  PDColorValue red{1, {fixedOne, 0, 0, 0}};
  PDAnnotSetColor(link, &red);
  EXPECT_EQ(Show(ObxDictGet(link, kQKAtomC)), "[1.00 0.00 0.00]");
  // Within a small tolerance of the stored red, so no write happens and nothing is announced.
  PDColorValue nearRed{1, {fixedOne - 0x80, 0x80, 0, 0}};
  gHeard.clear();
  PDAnnotSetColor(link, &nearRed);
  EXPECT_TRUE(gHeard.empty());
  PDAnnotSetColor(link, &black);
  EXPECT_FALSE(ObxDictKnown(link, kQKAtomC));
  EXPECT_EQ(gHeard, (std::vector<std::string>{"will C", "did C"}));
  // A color space of 0 is rejected for annotation colors.
  PDColorValue gray{0, {fixedOne / 2, 0, 0, 0}};
  EXPECT_EQ(CodeRaisedBy([&] { PDAnnotSetColor(link, &gray); }), pdErrBadAnnotColor);
  PDAnnotSetColor(note, &black);  // not the note's default: written
  EXPECT_EQ(Show(ObxDictGet(note, kQKAtomC)), "[0.00 0.00 0.00]");

  PDLinkAnnotBorder border;
  PDLinkAnnotGetBorder(link, &border);
  EXPECT_EQ(border.width, 1);
  EXPECT_EQ(border.dashArrayLen, 0);
  // Corner radii 2 and 3, width 1 and a dash count of 12. Only the 10 dash entries filled below
  // are written, and 10 is read back.
  PDLinkAnnotBorder dashed{2, 3, 1, 12, {}};
  for (int i = 0; i < 10; i++) dashed.dashArray[i] = (i + 1) * fixedOne;
  PDLinkAnnotSetBorder(link, &dashed);
  EXPECT_EQ(Show(ObxDictGet(link, kQKAtomBorder)), "[2 3 1 [1.00 2.00 3.00 4.00 5.00 6.00 7.00 8.00 9.00 10.00]]");
  PDLinkAnnotGetBorder(link, &border);
  EXPECT_EQ(border.dashArrayLen, 10);
  // A zero width drops the dash array from the written border.
  dashed.width = 0;
  PDLinkAnnotSetBorder(link, &dashed);
  EXPECT_EQ(Show(ObxDictGet(link, kQKAtomBorder)), "[2 3 0]");
  PDLinkAnnotSetBorder(link, nullptr);
  EXPECT_FALSE(ObxDictKnown(link, kQKAtomBorder));

  // A flags value of 0 and an empty title both remove their keys instead of storing defaults.
  PDAnnotSetFlags(link, 4);
  EXPECT_EQ(PDAnnotGetFlags(link), 4u);
  PDAnnotSetFlags(link, 0);
  EXPECT_FALSE(ObxDictKnown(link, kQKAtomF));
  PDAnnotSetTitle(link, "", 0);
  EXPECT_FALSE(ObxDictKnown(link, kQKAtomT));

  gHeard.clear();
  PDTextAnnotSetContents(note, "hello", 5);
  // Setting the contents also rewrites /M, and that change is announced inside the contents
  // change.
  EXPECT_EQ(gHeard, (std::vector<std::string>{"will Contents", "will M", "did M", "did Contents"}));
  char contents[16];
  EXPECT_EQ(PDTextAnnotGetContents(note, contents, sizeof contents), 5);
  PDDateTime date;
  ASSERT_TRUE(PDAnnotGetDate(note, &date));
  // The date written by the contents change reads back with this parse mark.
  EXPECT_EQ(date.parseMark, -48);
  PDAnnotSetDate(note, nullptr);
  EXPECT_FALSE(PDAnnotGetDate(note, &date));

  // Opening and closing a note leaves the document's need of a save as it was.
  ObxDocSetDirty(PDDocGetObxDoc(doc_), 0);
  // An explicit closed state is written as a key; the later check shows neither write marks the
  // document dirty.
  PDTextAnnotSetOpen(note, 0);
  EXPECT_TRUE(ObxDictKnown(note, kQKAtomOpen));
  EXPECT_FALSE(PDTextAnnotIsOpen(note));
  PDTextAnnotSetOpen(note, 1);
  EXPECT_TRUE(PDTextAnnotIsOpen(note));
  EXPECT_FALSE(ObxDocIsDirty(PDDocGetObxDoc(doc_)));
}

TEST_F(Annotations, AppearanceAndItsPlace) {
  // Object 10 picks /On from a normal-appearance dictionary that points to stream 11, which has
  // its own BBox and Matrix. Object 12 points straight at stream 13, which has neither. Object
  // 14's /AS is /Off, which the dictionary does not hold.
  ASSERT_NE(Make({"<< /Subtype /Widget /Rect [100 200 150 220] /AS /On /AP << /N << /On 11 0 R >> >> >>",
                  "<< /BBox [10 20 60 40] /Matrix [2 0 0 2 5 6] /Length 0 >>\nstream\n\nendstream",
                  "<< /Subtype /Widget /Rect [0 0 1 1] /AP << /N 13 0 R >> >>", "<< /Length 0 >>\nstream\n\nendstream",
                  "<< /Subtype /Widget /Rect [0 0 1 1] /AS /Off /AP << /N << /On 11 0 R >> >> >>"}),
            nullptr);
  struct Case {
    int index;
    bool found;
    FixedMatrix placed;
  } cases[] = {{0, true, {2 * fixedOne, 0, 0, 2 * fixedOne, 95 * fixedOne, 186 * fixedOne}},
               {2, true, {fixedOne, 0, 0, fixedOne, 0, -fixedOne}},
               {4, false, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    PDAnnot widget = PDPageGetAnnot(page_, c.index);
    ObxObj stream = ObxNewNull();
    EXPECT_EQ(PDAnnotGetAppearance(widget, &stream) != 0, c.found);
    FixedMatrix m{fixedOne, 0, 0, fixedOne, 0, 0};
    QKErrorCode code = CodeRaisedBy([&] { PDAnnotGetAppearanceMatrix(widget, &m); });
    if (!c.found) {
      // With no appearance found, asking for its matrix raises.
      EXPECT_EQ(code, genErrBadParm);
      continue;
    }
    EXPECT_EQ(ObxObjGetType(stream), ObxTypeStream);
    EXPECT_EQ(memcmp(&m, &c.placed, sizeof m), 0) << m.a << " " << m.d << " " << m.h << " " << m.v;
  }
  // `a` and `b` differ by at most 0x100 in each component; `c` is in another color space.
  PDColorValue a{1, {0x100, 0x8000, fixedOne, 0}}, b{1, {0, 0x8100, fixedOne + 0x100, 0}}, c{0, {0, 0, 0, 0}};
  EXPECT_TRUE(PDColorValuesNear(&a, &b, 0x100));
  // Now the second component differs by 0x101, just over the tolerance.
  b.value[1] = 0x8101;
  EXPECT_FALSE(PDColorValuesNear(&a, &b, 0x100));
  EXPECT_EQ(CodeRaisedBy([&] { PDColorValuesNear(&a, &c, 0x100); }), genErrBadParm);
}

// Memory that runs out anywhere in a setter leaves the key as it was, and the failure is
// announced.
TEST_F(Annotations, AFailedSetterLeavesTheKeyAsItWas) {
  // Each starting value differs from what its setter writes, so the check after a success can see
  // a change.
  ASSERT_NE(Make({"<< /Subtype /Text /Rect [1 2 3 4] /C [0.5 0.5 0.5] /Border [0 0 1 [3 2]] /Contents (old) "
                  "/M (D:19970305083000) >>"}),
            nullptr);
  PDAnnot note = PDPageGetAnnot(page_, 0);
  FixedRect rect{F(10), F(400), F(300), F(20)};
  PDColorValue color{1, {fixedOne, 0, fixedOne, 0}};
  PDLinkAnnotBorder border{1, 1, 2, 3, {fixedOne, 2 * fixedOne, 3 * fixedOne}};
  struct Setter {
    const char* key;
    std::function<void()> set;
  } setters[] = {
      {"Rect", [&] { PDAnnotSetRect(note, &rect); }},
      {"C", [&] { PDAnnotSetColor(note, &color); }},
      {"Border", [&] { PDLinkAnnotSetBorder(note, &border); }},
      {"Contents", [&] { PDTextAnnotSetContents(note, "a new text", 10); }},
      {"T", [&] { PDAnnotSetTitle(note, "title", 5); }},
  };
  for (const Setter& s : setters) {
    SCOPED_TRACE(s.key);
    QKAtom key = QKAtomFromString(s.key);
    const std::string before = Show(ObxDictGet(note, key)), beforeDate = Show(ObxDictGet(note, kQKAtomM));
    int failures = 0;
    // Each setter is retried with one more allowed allocation each pass until it succeeds.
    for (int32_t allowance = 0; allowance < 200; allowance++) {
      gHeard.clear();
      limited_memory::Limit(allowance);
      QKErrorCode code = CodeRaisedBy(s.set);
      limited_memory::Unlimit();
      if (code == 0) break;
      failures++;
      EXPECT_EQ(Show(ObxDictGet(note, key)), before) << allowance;
      EXPECT_EQ(Show(ObxDictGet(note, kQKAtomM)), beforeDate) << allowance;
      // A failed setter must still announce the change, ending with the failed "did" notice for
      // its own key.
      ASSERT_FALSE(gHeard.empty());
      EXPECT_EQ(gHeard.back(), std::string("did ") + s.key + " failed");
    }
    EXPECT_GT(failures, 0);
    // The setter has taken effect once it finally succeeds.
    EXPECT_NE(Show(ObxDictGet(note, key)), before);
  }
}

}  // namespace
