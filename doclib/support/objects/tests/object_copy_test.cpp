// Copies between documents reach everything once, keep cycles, and honour substitutions.

#include "doclib/support/xref/document_save.h"
#include "doclib/support/objects/obx_values.h"
#include "doclib/tests/filter_test_support.h"
#include "doclib/tests/limited_memory.h"
#include "doclib/tests/qpdf_streams.h"
#include "obx_copy.h"
#include "obx_stream_data.h"

namespace {

// Short form for turning a key's text into its atom.
QKAtom A(const char* k) { return QKAtomFromString(k); }

// Copy callback that puts null where a Parent key is met, so the page's upward cycle is not
// followed. Every other key is copied as usual.
int32_t dropParent(void*, ObxObj, ObxObj, QKAtom key, int32_t, ObxObj*) {
  return key == QKAtomFromString("Parent") ? kObxCopyNull : kObxCopyNormally;
}

// Counts what the callbacks see, and holds the value to substitute.
struct Seen {
  int copied = 0;
  int patched = 0;
  ObxObj replacement{};
};

// Gives the replacement only for the key F1. The test still expects F2 to be replaced, because F2
// holds the same source object.
int32_t replaceFont(void* data, ObxObj, ObxObj, QKAtom key, int32_t, ObxObj* out) {
  if (key != QKAtomFromString("F1")) return kObxCopyNormally;
  *out = static_cast<Seen*>(data)->replacement;
  return kObxCopyReplace;
}
// Counts calls of the second callback. For the Resources copy, the test expects none.
void countCopied(void* data, ObxObj, ObxObj) { static_cast<Seen*>(data)->copied++; }
// Counts calls of the third callback, and checks that the copy already holds the replacement under
// that key.
void countPatch(void* data, ObxObj copy, ObxObj, QKAtom key, int32_t) {
  auto* s = static_cast<Seen*>(data);
  s->patched++;
  EXPECT_TRUE(ObxObjEqual(ObxDictGet(copy, key), s->replacement));
}

}  // namespace

class ObjectCopy : public DocumentTest {
 protected:
  // Each test gets a fresh target document. content_ holds the drawing text encoded with the Fl
  // filter, so it is the stored form of the page contents.
  void SetUp() override {
    DocumentTest::SetUp();
    target_ = ObxDocCreate(0);
    content_ = Encode(Name("Fl"), ObxNewNull(), "0 0 m 100 100 l S\n");
  }
  void TearDown() override {
    ObxDocClose(target_);
    DocumentTest::TearDown();
  }
  // A page with a parent, a content stream, a font used twice and an annotation pointing back.
  ObxObj MakePage() {
    // Parent and page are indirect and refer to each other through Kids and Parent, which makes
    // the first cycle.
    ObxObj parent = ObxNewDict(doc_, 1, 2);
    ObxObj page = ObxNewDict(doc_, 1, 5);
    ObxDictPut(parent, A("Kids"), page);
    ObxDictPut(page, A("Parent"), parent);
    ObxObj dict = ObxNewDict(doc_, 0, 2);
    ObxDictPut(dict, A("Filter"), Name("FlateDecode"));
    ObxDictPut(dict, A("Length"), ObxNewInteger(doc_, 0, static_cast<int32_t>(content_.size())));
    // The memory source is closed right after the stream is made, so the copy tests rely on the
    // stream having taken in its bytes.
    QKStm* source = QKMemStmRdOpen(content_.data(), static_cast<int32_t>(content_.size()));
    ObxDictPut(page, A("Contents"), ObxNewStream(doc_, 1, source, 0, 0, dict, ObxNewNull(), -1));
    QKStmClose(source);
    ObxObj font = ObxNewDict(doc_, 1, 1);
    ObxDictPut(font, A("BaseFont"), Name("Helvetica"));
    ObxObj fonts = ObxNewDict(doc_, 0, 2);
    ObxDictPut(fonts, A("F1"), font);
    // One indirect font under two keys. A correct copy gives both keys a single copied font.
    ObxDictPut(fonts, A("F2"), font);
    ObxObj resources = ObxNewDict(doc_, 0, 1);
    ObxDictPut(resources, A("Font"), fonts);
    ObxDictPut(page, A("Resources"), resources);
    ObxObj annot = ObxNewDict(doc_, 1, 2);
    // The annotation's P points back at the page, which makes a second cycle. This one is kept,
    // not dropped.
    ObxDictPut(annot, A("P"), page);
    ObxDictPut(annot, A("Contents"), ObxNewString(doc_, 0, "note", 4));
    ObxObj annots = ObxNewArray(doc_, 0, 1);
    ObxArrayInsert(annots, 0, annot);
    ObxDictPut(page, A("Annots"), annots);
    return page;
  }
  ObxDoc* target_ = nullptr;
  std::string content_;
};

TEST_F(ObjectCopy, APageCarriesWhatItReachesOnceWithItsCycle) {
  ObxObj page = MakePage();
  ObxCopyProcs procs{dropParent, nullptr, nullptr};
  ObxObj copy = ObxObjCopy(page, target_, &procs, nullptr);
  ASSERT_EQ(ObxObjGetType(copy), ObxTypeDict);
  EXPECT_EQ(ObxObjGetDoc(copy), target_);
  // The Parent value was nulled by dropParent, not copied.
  EXPECT_EQ(ObxObjGetType(ObxDictGet(copy, A("Parent"))), ObxTypeNull);
  ObxObj fonts = ObxDictGet(ObxDictGet(copy, A("Resources")), A("Font"));
  ObxObj f1 = ObxDictGet(fonts, A("F1"));
  EXPECT_EQ(ObxObjGetDoc(f1), target_);
  // F1 and F2 are equal in the copy, so the shared font was copied once.
  EXPECT_TRUE(ObxObjEqual(f1, ObxDictGet(fonts, A("F2"))));
  EXPECT_EQ(ObxNameValue(ObxDictGet(f1, A("BaseFont"))), A("Helvetica"));
  ObxObj annot = ObxArrayGet(ObxDictGet(copy, A("Annots")), 0);
  // The cycle now closes on the copy, not on the source page.
  EXPECT_TRUE(ObxObjEqual(ObxDictGet(annot, A("P")), copy));
  int32_t n = 0;
  EXPECT_EQ(std::string(reinterpret_cast<char*>(ObxStringValue(ObxDictGet(annot, A("Contents")), &n)), 4), "note");

  // The stream keeps its filter and its encoded bytes, now in the target's own storage.
  ObxObj contents = ObxDictGet(copy, A("Contents"));
  EXPECT_EQ(ObxNameValue(ObxDictGet(ObxStreamDict(contents), A("Filter"))), A("FlateDecode"));
  QKStm* raw = ObxStreamOpenStm(contents, 0);
  // Ten extra bytes of room: if the raw read gave back more than the stored bytes, the size
  // comparison would fail.
  std::string bytes(content_.size() + 10, '\0');
  bytes.resize(QKStmRead(bytes.data(), 1, static_cast<int32_t>(bytes.size()), raw));
  QKStmClose(raw);
  EXPECT_TRUE(bytes == content_);
  // 19 zeroed bytes for an 18-byte read, so the buffer stays a terminated C string for
  // EXPECT_STREQ.
  char decoded[19] = {};
  // Mode 2 through ObxStreamReadBytes decodes, so the 18 bytes are the plain drawing text.
  EXPECT_EQ(ObxStreamReadBytes(contents, decoded, 18), 18);
  EXPECT_STREQ(decoded, "0 0 m 100 100 l S\n");
}

TEST_F(ObjectCopy, SubstitutionsAndNoRefs) {
  ObxObj page = MakePage();
  Seen seen;
  seen.replacement = ObxNewName(target_, 0, A("Replaced"));
  ObxCopyProcs procs{replaceFont, countCopied, countPatch};
  // Copies only the Resources dictionary. Its one indirect value, the font, is replaced, so the
  // test expects the count of copied objects to stay at zero.
  ObxObj copy = ObxObjCopy(ObxDictGet(page, A("Resources")), target_, &procs, &seen);
  ObxObj fonts = ObxDictGet(copy, A("Font"));
  EXPECT_EQ(ObxNameValue(ObxDictGet(fonts, A("F1"))), A("Replaced"));
  EXPECT_EQ(ObxNameValue(ObxDictGet(fonts, A("F2"))), A("Replaced"));  // the same source object
  // One patch call, even though two keys hold the replacement.
  EXPECT_EQ(seen.patched, 1);
  EXPECT_EQ(seen.copied, 0);

  // Every indirect reference becomes null: Parent, the annotation inside Annots and the font under
  // F1.
  ObxObj bare = ObxObjCopyNoRefs(page, target_);
  EXPECT_EQ(ObxObjGetType(ObxDictGet(bare, A("Parent"))), ObxTypeNull);
  EXPECT_EQ(ObxObjGetType(ObxArrayGet(ObxDictGet(bare, A("Annots")), 0)), ObxTypeNull);
  EXPECT_EQ(ObxObjGetType(ObxDictGet(ObxDictGet(ObxDictGet(bare, A("Resources")), A("Font")), A("F1"))), ObxTypeNull);
}

// Every allocation of a copy fails once in turn: the copy raises out of memory and frees what it
// made, and the target takes the next copy whole.
TEST_F(ObjectCopy, ACopyOutOfMemoryRaisesAndFreesWhatItMade) {
  ObxObj page = MakePage();
  ObxObj copy = ObxNewNull();
  // Starts nonzero so the loop runs at least once. The loop stops at the first copy that succeeds,
  // or after 2000 allowances.
  QKErrorCode code = 1;
  int32_t failures = 0;
  for (int32_t allowance = 0; code != 0 && allowance < 2000; allowance++) {
    // Each pass lets one more allocation succeed than the pass before, so every allocation point
    // fails once in turn.
    limited_memory::Limit(allowance);
    code = CodeRaisedBy([&] { copy = ObxObjCopy(page, target_, nullptr, nullptr); });
    limited_memory::Unlimit();
    if (code != 0) {
      failures++;
      // Each failure must be out of memory, not some other error left behind by a half-made copy.
      EXPECT_TRUE(QKErrorSame(code, genErrNoMemory)) << std::hex << code << " at " << std::dec << allowance;
    }
  }
  ASSERT_EQ(code, 0);
  // More than five failures show that the limit was really hit inside the copy, not just before
  // it.
  EXPECT_GT(failures, 5);
  char decoded[19] = {};
  // The copy that finally succeeds must be whole, down to the stream's decoded bytes.
  EXPECT_EQ(ObxStreamReadBytes(ObxDictGet(copy, A("Contents")), decoded, 18), 18);
  EXPECT_STREQ(decoded, "0 0 m 100 100 l S\n");
}

TEST_F(ObjectCopy, WholeSampleFilesCopiedIntoNewDocumentsStayWhole) {
  std::vector<std::string> files = qpdf_oracle::CorpusFiles();
  REQUIRE_QPDF_AND_SAMPLES(files);
  int copied = 0;
  // Stops after six good copies. Large files, files qpdf cannot rewrite and encrypted files are
  // skipped.
  for (size_t k = 0; k < files.size() && copied < 6; k++) {
    if (std::filesystem::file_size(files[k]) > 500000) continue;
    std::string classic = folder_ + "/c" + std::to_string(k) + ".pdf";
    // Each sample is first rewritten by qpdf as a classic file, and that file is both the copy's
    // source and the reference for the page count.
    if (!qpdf_oracle::MakeClassic(files[k], classic) || qpdf_oracle::IsEncrypted(classic)) continue;
    ObxDoc* from = Open(classic);
    if (from == nullptr) continue;
    ObxDoc* to = ObxDocCreate(0);
    ObxDocSetRoot(to, ObxObjCopy(ObxDocGetRoot(from), to, nullptr, nullptr));
    ObxDocClose(from);  // the copy needs nothing of the source any more
    std::string out = folder_ + "/copy" + std::to_string(k) + ".pdf";
    EXPECT_EQ(SaveTo(to, out, kObxSaveFull), 0);
    ObxDocClose(to);
    int status = -1;
    // qpdf --check must accept the saved copy with exit status 0; its report is shown if it does
    // not.
    std::string report = Capture("qpdf --check " + Quote(out) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << files[k] << "\n" << report;
    // The copy's page count must match the classic file's.
    EXPECT_EQ(qpdf_oracle::PageCount(out), qpdf_oracle::PageCount(classic)) << files[k];
    copied++;
  }
  // At least four samples must have been copied, or the test proves too little.
  EXPECT_GT(copied, 3);
}

// A source made in memory far beyond the budget: its objects and table blocks go to the
// temporary file while it is made and copied. Every object reads back as it was made, and passes
// that only read it write nothing more there: a file that grew with every pass would in the end
// pass the largest position and be read from the wrong place.
TEST_F(ObjectCopy, ObjectsSpilledWhileMadeCopyAndReadBackWholeWithoutGrowingTheTemporaryFile) {
  // 20000 small dictionaries in 20 indirect arrays of 1000. Object i is found at group i/1000,
  // slot i%1000, so i=12345 sits in group 12, slot 345.
  constexpr int32_t kCount = 20000;
  constexpr int32_t kGroup = 1000;
  ObxDoc* source = ObxDocCreate(0);
  ObxObj root = ObxNewArray(source, 1, kCount / kGroup);
  ObxObj group = ObxNewNull();
  for (int32_t i = 0; i < kCount; i++) {
    if (i % kGroup == 0) {
      group = ObxNewArray(source, 1, kGroup);
      ObxArrayInsert(root, ObxArrayLength(root), group);
    }
    ObxObj dict = ObxNewDict(source, 1, 1);
    ObxDictPut(dict, A("N"), ObxNewInteger(source, 0, i));
    ObxArrayInsert(group, ObxArrayLength(group), dict);
  }
  ObxObj copy{};
  ASSERT_EQ(CodeRaisedBy([&] { copy = ObxObjCopy(root, target_, nullptr, nullptr); }), 0);
  // A nonzero EOF shows that making and copying the source really wrote to its temporary file.
  const int32_t spilled = QKFileGetEOF(ObxDocGetTempFile(source));
  EXPECT_GT(spilled, 0);
  ObxDoc* again = ObxDocCreate(0);
  // A second copy of the same source into another document only reads the source.
  ASSERT_EQ(CodeRaisedBy([&] { ObxObjCopy(root, again, nullptr, nullptr); }), 0);
  ObxDocClose(again);
  // Source and copy must both read back every value in order.
  for (ObxObj top : {root, copy}) {
    ASSERT_EQ(ObxArrayLength(top), kCount / kGroup);
    for (int32_t i = 0; i < kCount; i++) {
      ObxObj dict = ObxArrayGet(ObxArrayGet(top, i / kGroup), i % kGroup);
      ASSERT_EQ(ObxIntegerValue(ObxDictGet(dict, A("N"))), i) << i;
    }
  }
  // Reading, copying and copying again left the temporary file at its earlier size.
  EXPECT_EQ(QKFileGetEOF(ObxDocGetTempFile(source)), spilled);
  ObxDocClose(source);
}
