/*
 * Tests of the object layer's values. They cover how scalars compare and convert; how arrays grow,
 * insert and remove; and the rules for containers: a direct object has one container, direct
 * objects hold no cycles, and values do not cross between documents. Further tests cover when
 * changes mark a document dirty, how destruction nulls objects and frees their numbers for reuse,
 * how new streams encode their data at once and undo themselves when they fail, and the size of
 * the document table. Each test runs on a fresh document made by ObxDocCreate(1) in SetUp and
 * closed in TearDown.
 */
#include <string.h>

#include <string>

#include "doclib/support/objects/obx_document.h"
#include "doclib/support/objects/obx_values.h"
#include "obx_stream_data.h"
#include "doclib/tests/limited_memory.h"
#include "doclib/tests/object_layer_fixture.h"
#include "qk_atoms.h"

namespace {

class ObjectValuesTest : public ObjectLayerTest {
 protected:
  void SetUp() override {
    ObjectLayerTest::SetUp();
    doc_ = ObxDocCreate(1);
  }
  void TearDown() override {
    ObxDocClose(doc_);
    ObjectLayerTest::TearDown();
  }
  QKAtom A(const char* text) { return QKAtomFromString(text); }
  ObxDoc* doc_;
};

TEST_F(ObjectValuesTest, ScalarsCompareByTypeAndValue) {
  // Integer 65536 and fixed 0x10000 hold the same raw number, yet they compare unequal: the type
  // counts as well as the value.
  ObxObj i = ObxNewInteger(doc_, 0, 65536);
  ObxObj f = ObxNewFixed(doc_, 0, 0x10000);
  EXPECT_FALSE(ObxObjEqual(i, f));
  // Direct scalars compare by value alone, whatever document they were made in.
  EXPECT_TRUE(ObxObjEqual(i, ObxNewInteger(nullptr, 0, 65536)));
  EXPECT_TRUE(ObxObjEqual(ObxNewNull(), ObxNewNull()));
  // ObxFixedValue(3) gives 0x30000, so 0x28000 is 2.5 and -0x28000 is -2.5. Halves round upward:
  // 2.5 gives 3 and -2.5 gives -2.
  EXPECT_EQ(ObxIntegerValue(ObxNewFixed(doc_, 0, 0x28000)), 3);
  EXPECT_EQ(ObxIntegerValue(ObxNewFixed(doc_, 0, -0x28000)), -2);
  EXPECT_EQ(ObxFixedValue(ObxNewInteger(doc_, 0, 3)), 0x30000);
  EXPECT_EQ(CodeRaisedBy([&] { ObxNameValue(i); }), obxErrExpectedName);
  // A direct scalar gives no document, even one made with doc_.
  EXPECT_EQ(CodeRaisedBy([&] { ObxObjGetDoc(i); }), obxErrInvalidObj);
  ObxObj indirect = ObxNewInteger(doc_, 1, 7);
  EXPECT_TRUE(ObxObjIsIndirect(indirect));
  EXPECT_EQ(ObxObjGetDoc(indirect), doc_);
  // An indirect integer can be changed in place.
  ObxIntegerSetValue(indirect, 9);
  EXPECT_EQ(ObxIntegerValue(indirect), 9);
}

TEST_F(ObjectValuesTest, ArraysGrowInsertAndRemove) {
  ObxObj a = ObxNewArray(doc_, 1, 0);
  // A put past the end grows the array to index+1 and fills the gap with nulls.
  ObxArrayPut(a, 10, ObxNewInteger(doc_, 0, 5));
  EXPECT_EQ(ObxArrayLength(a), 11);
  EXPECT_EQ(ObxObjGetType(ObxArrayGet(a, 9)), ObxTypeNull);
  // An index outside the array reads as null rather than raising.
  EXPECT_EQ(ObxObjGetType(ObxArrayGet(a, -1)), ObxTypeNull);
  EXPECT_EQ(ObxObjGetType(ObxArrayGet(a, 11)), ObxTypeNull);
  ObxObj b = ObxNewArray(doc_, 0, 0);
  // An index past the end appends, and a negative index inserts at the front; that is how 1,2,3
  // then 4 at 7 then 0 at -5 read as 01234.
  for (int v : {1, 2, 3}) ObxArrayInsert(b, 99, ObxNewInteger(doc_, 0, v));
  ObxArrayInsert(b, 7, ObxNewInteger(doc_, 0, 4));
  ObxArrayInsert(b, -5, ObxNewInteger(doc_, 0, 0));
  std::string seen;
  for (int32_t k = 0; k < ObxArrayLength(b); k++) seen += std::to_string(ObxIntegerValue(ObxArrayGet(b, k)));
  EXPECT_EQ(seen, "01234");
  // Removal goes by value, not by index: the integer 2 is found and taken out, and 3 moves into
  // slot 2.
  ObxArrayRemove(b, ObxNewInteger(doc_, 0, 2));
  EXPECT_EQ(ObxArrayLength(b), 4);
  EXPECT_EQ(ObxIntegerValue(ObxArrayGet(b, 2)), 3);
  EXPECT_EQ(ObxArrayFind(b, ObxNewInteger(doc_, 0, 2)), -1);
}

TEST_F(ObjectValuesTest, DictionariesKeepOneContainerPerDirectObject) {
  ObxObj d = ObxNewDict(doc_, 1, 0);
  ObxDictPut(d, A("A"), ObxNewInteger(doc_, 0, 1));
  ObxDictPut(d, A("B"), ObxNewNull());
  ObxDictPut(d, A("C"), ObxNewInteger(doc_, 0, 3));
  // Putting null does not store the key.
  EXPECT_FALSE(ObxDictKnown(d, A("B")));
  ObxDictRemove(d, A("A"));
  EXPECT_FALSE(ObxDictKnown(d, A("A")));
  ObxObj first = ObxNewNull();
  ObxObjEnum(d, [](ObxObj key, ObxObj, void* out) -> QKBool {
    *static_cast<ObxObj*>(out) = key;
    return 0;
  }, &first);
  EXPECT_EQ(ObxNameValue(first), A("C"));  // the last pair moved into the removed one's place

  ObxObj shared = ObxNewArray(doc_, 0, 0);
  ObxDictPut(d, A("Kids"), shared);
  ObxObj other = ObxNewDict(doc_, 1, 0);
  // A direct array already held by d cannot be put into a second dictionary.
  EXPECT_EQ(CodeRaisedBy([&] { ObxDictPut(other, A("Kids"), shared); }), obxErrInvalidAssignment);
  ObxDictRemove(d, A("Kids"));
  ObxDictPut(other, A("Kids"), shared);  // free again once taken out
  // A direct array cannot be put into itself.
  EXPECT_EQ(CodeRaisedBy([&] { ObxArrayPut(shared, 0, shared); }), obxErrInvalidAssignment);

  ObxDoc* second = ObxDocCreate(0);
  // A value from this document cannot go into another document's root.
  EXPECT_EQ(CodeRaisedBy([&] { ObxDictPut(ObxDocGetRoot(second), A("X"), d); }), obxErrInvalidAssignment);
  ObxDocClose(second);
}

TEST_F(ObjectValuesTest, ChangesToDirectObjectsReachTheirIndirectRoot) {
  ObxObj root = ObxDocGetRoot(doc_);
  ObxObj inner = ObxNewDict(doc_, 0, 0);
  // Inner is direct and held by the root, so a change to it reaches the root.
  ObxDictPut(root, A("Inner"), inner);
  ObxDocSetDirty(doc_, 0);
  ObxDictPut(inner, A("K"), ObxNewBoolean(doc_, 0, 1));
  EXPECT_TRUE(ObxDocIsDirty(doc_));
  ObxObj loose = ObxNewDict(doc_, 0, 0);
  ObxDocSetDirty(doc_, 0);
  // A direct dictionary that no indirect object holds leaves the document clean when it changes.
  ObxDictPut(loose, A("K"), ObxNewBoolean(doc_, 0, 1));
  EXPECT_FALSE(ObxDocIsDirty(doc_));
}

TEST_F(ObjectValuesTest, DestroyedObjectsReadAsNullAndTheirNumbersComeBack) {
  ObxObj s = ObxNewString(doc_, 1, "hello", 5);
  int32_t length = 0;
  uint8_t* bytes = ObxStringValue(s, &length);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), length), "hello");
  uint32_t number = ObxObjGetNumber(s);
  ObxObjDestroy(s);
  // A destroyed object reads as null, and its typed accessors raise.
  EXPECT_EQ(ObxObjGetType(s), ObxTypeNull);
  EXPECT_EQ(CodeRaisedBy([&] { ObxStringValue(s, &length); }), obxErrExpectedString);
  ObxObjDestroy(s);  // a stale value: nothing happens
  ObxObj again = ObxNewArray(doc_, 1, 0);
  // The next indirect object made takes the freed number.
  EXPECT_EQ(ObxObjGetNumber(again), number);
  // The old handle does not become the new object, even though the number matches.
  EXPECT_FALSE(ObxObjEqual(again, s));
  EXPECT_EQ(ObxObjGetType(s), ObxTypeNull);
  EXPECT_EQ(ObxObjGetType(again), ObxTypeArray);

  // A dictionary destroyed deeply takes its direct values with it, not the indirect ones.
  ObxObj d = ObxNewDict(doc_, 1, 0);
  ObxObj direct = ObxNewArray(doc_, 0, 0);
  ObxObj kept = ObxNewInteger(doc_, 1, 1);
  ObxDictPut(d, A("D"), direct);
  ObxDictPut(d, A("I"), kept);
  // Tree destruction takes d and the direct array it holds, but leaves the indirect integer it
  // refers to.
  ObxObjDestroyTree(d, -1);
  EXPECT_EQ(ObxObjGetType(d), ObxTypeNull);
  EXPECT_EQ(ObxObjGetType(direct), ObxTypeNull);
  EXPECT_EQ(ObxIntegerValue(kept), 1);
}

// Deep destruction follows indirect values too; a cycle ends where a value is already gone.
TEST_F(ObjectValuesTest, DeepDestructionEndsCycles) {
  ObxObj self = ObxNewArray(doc_, 1, 0);
  // The array holds itself. a and b refer to each other, and inner refers to a from inside b,
  // which gives two cycles to end.
  ObxArrayPut(self, 0, self);
  ObxArrayPut(self, 1, ObxNewInteger(doc_, 0, 2));
  ObxObj a = ObxNewDict(doc_, 1, 0);
  ObxObj b = ObxNewDict(doc_, 1, 0);
  ObxObj inner = ObxNewArray(doc_, 0, 0);
  ObxArrayPut(inner, 0, a);
  ObxDictPut(a, A("B"), b);
  ObxDictPut(b, A("Inner"), inner);
  ObxDictPut(b, A("A"), a);
  // Destruction starting from a also takes b and inner, since it follows indirect values.
  for (ObxObj start : {self, a}) EXPECT_EQ(CodeRaisedBy([&] { ObxObjDestroyDeep(start); }), 0);
  for (ObxObj gone : {self, a, b, inner}) EXPECT_EQ(ObxObjGetType(gone), ObxTypeNull);
}

// Direct objects cannot hold each other: the walks down a tree would never end.
TEST_F(ObjectValuesTest, ADirectObjectCannotGoIntoWhatItHolds) {
  ObxObj outer = ObxNewArray(doc_, 0, 0);
  ObxObj middle = ObxNewDict(doc_, 0, 0);
  ObxObj inner = ObxNewArray(doc_, 0, 0);
  ObxArrayPut(outer, 0, middle);
  ObxDictPut(middle, A("I"), inner);
  // Putting outer into inner would make a direct cycle three levels deep, and is refused.
  EXPECT_EQ(CodeRaisedBy([&] { ObxArrayPut(inner, 0, outer); }), obxErrInvalidAssignment);
  EXPECT_EQ(CodeRaisedBy([&] { ObxArrayInsert(inner, 0, inner); }), obxErrInvalidAssignment);
  EXPECT_EQ(CodeRaisedBy([&] { ObxDictPut(middle, A("M"), middle); }), obxErrInvalidAssignment);
  ObxArraySetLength(inner, 0);  // the refused values stay in their slots, unlinked
  ObxDictDetach(middle, A("M"));
  // With the refused slots cleared, tree destruction of outer takes all three.
  EXPECT_EQ(CodeRaisedBy([&] { ObxObjDestroyTree(outer, -1); }), 0);
  for (ObxObj gone : {outer, middle, inner}) EXPECT_EQ(ObxObjGetType(gone), ObxTypeNull);
}

TEST_F(ObjectValuesTest, StreamsStandForTheirDictionaries) {
  const char data[] = "BT ET";
  QKStm* source = QKMemStmRdOpen(data, 5);
  // A mode of 0 and a length of 5 store the five bytes as they are.
  ObxObj s = ObxNewStream(doc_, 1, source, 0, 0, ObxNewNull(), ObxNewNull(), 5);
  EXPECT_EQ(ObxObjGetType(s), ObxTypeStream);
  EXPECT_EQ(ObxStreamLength(s), 5);
  // A put on the stream goes into its dictionary.
  ObxDictPut(s, A("Filter"), ObxNewName(doc_, 0, A("FlateDecode")));
  EXPECT_EQ(ObxNameValue(ObxDictGet(ObxStreamDict(s), A("Filter"))), A("FlateDecode"));
  // The data comes from a memory source, not from the document's file, so there is no file
  // position to give.
  EXPECT_EQ(CodeRaisedBy([&] { ObxStreamPos(s); }), obxErrInvalidObj);  // not in the document's file
  // Streams must be indirect: the same call with the indirect flag at 0 is refused.
  EXPECT_EQ(CodeRaisedBy([&] { ObxNewStream(doc_, 0, source, 0, 0, ObxNewNull(), ObxNewNull(), 5); }),
            genErrBadParm);
  // A dictionary that already sits elsewhere is refused and stays where it was.
  ObxObj held = ObxNewDict(doc_, 0, 0);
  ObxObj holder = ObxNewArray(doc_, 0, 0);
  ObxArrayPut(holder, 0, held);
  EXPECT_EQ(CodeRaisedBy([&] { ObxNewStream(doc_, 1, source, 0, 0, held, ObxNewNull(), 5); }),
            obxErrInvalidAssignment);
  // Putting held into the root is refused as well, so the failed stream did not keep it, and it is
  // still held by holder.
  EXPECT_EQ(CodeRaisedBy([&] { ObxDictPut(ObxDocGetRoot(doc_), A("Held"), held); }), obxErrInvalidAssignment);
  EXPECT_EQ(ObxObjGetType(ObxArrayGet(holder, 0)), ObxTypeDict);
  ObxObjDestroy(s);
  QKStmClose(source);
}

// A new stream takes its data in at once, encoded; the source and its bytes may go right away. One
// that cannot be made is not made, and the caller's dictionary comes back as it was.
TEST_F(ObjectValuesTest, ANewStreamTakesItsDataAtOnce) {
  auto* bytes = new std::string(3000, 'z');
  QKStm* source = QKMemStmRdOpen(bytes->data(), static_cast<int32_t>(bytes->size()));
  ObxObj dict = ObxNewDict(doc_, 0, 1);
  ObxDictPut(dict, A("Filter"), ObxNewName(doc_, 0, A("FlateDecode")));
  // Needs-encoding 1 with FlateDecode: the 3000 bytes are encoded as the stream is made.
  ObxObj s = ObxNewStream(doc_, 1, source, 0, 1, dict, ObxNewNull(), static_cast<int32_t>(bytes->size()));
  QKStmClose(source);
  // The source and its bytes are gone before the read below, so the data must already be stored.
  delete bytes;
  EXPECT_GT(ObxStreamLength(s), 0);
  EXPECT_LT(ObxStreamLength(s), 100);  // the encoded length
  std::string back(4000, '\0');
  back.resize(ObxStreamReadBytes(s, back.data(), 4000));
  // Reading decodes back to the 3000 original bytes.
  EXPECT_EQ(back, std::string(3000, 'z'));

  const int32_t objects = ObxDocObjectCount(doc_);
  QKStm* other = QKMemStmRdOpen("abc", 3);
  ObxObj refused = ObxNewDict(doc_, 0, 1);
  ObxDictPut(refused, A("Filter"), ObxNewName(doc_, 0, A("NoSuchFilter")));
  // An unknown filter fails the new stream with obxErrBadFilterName.
  EXPECT_EQ(CodeRaisedBy([&] { ObxNewStream(doc_, 1, other, 0, 1, refused, ObxNewNull(), 3); }), obxErrBadFilterName);
  QKStmClose(other);
  // The Length put in while the stream was being made has been taken out of the caller's
  // dictionary.
  EXPECT_FALSE(ObxDictKnown(refused, A("Length")));
  // The stream and the Length it was given are gone again.
  EXPECT_EQ(ObxDocObjectCount(doc_), objects + 2);
  for (int32_t n = objects; n < ObxDocObjectCount(doc_); n++) EXPECT_EQ(ObxObjGetType(ObxDocGetIndirect(doc_, n)), ObxTypeNull);
  // The refused dictionary has no container left, so the root can take it.
  EXPECT_EQ(CodeRaisedBy([&] { ObxDictPut(ObxDocGetRoot(doc_), A("Free"), refused); }), 0);  // no container
}

// Every allocation of a new stream fails once in turn: nothing is made, and the caller's
// dictionary comes back as it was.
TEST_F(ObjectValuesTest, ANewStreamOutOfMemoryIsNotMade) {
  const std::string bytes(3000, 'q');
  ObxObj dict = ObxNewDict(doc_, 0, 1);
  ObxDictPut(dict, A("Filter"), ObxNewName(doc_, 0, A("FlateDecode")));
  ObxObj s = ObxNewNull();
  QKErrorCode code = 1;
  int32_t failures = 0;
  for (int32_t allowance = 0; code != 0 && allowance < 2000; allowance++) {
    const int32_t objects = ObxDocObjectCount(doc_);
    // A fresh source on each pass, since a failed attempt may already have read from the last one.
    QKStm* source = QKMemStmRdOpen(bytes.data(), static_cast<int32_t>(bytes.size()));
    // Each pass lets one more allocation succeed, so every allocation in making the stream fails
    // once in turn.
    limited_memory::Limit(allowance);
    code = CodeRaisedBy([&] { s = ObxNewStream(doc_, 1, source, 0, 1, dict, ObxNewNull(), 3000); });
    limited_memory::Unlimit();
    QKStmClose(source);
    if (code == 0) break;
    failures++;
    EXPECT_TRUE(QKErrorSame(code, genErrNoMemory)) << std::hex << code << " at " << std::dec << allowance;
    // Even a failed attempt must not leave a Length in the caller's dictionary, nor any live
    // object.
    EXPECT_FALSE(ObxDictKnown(dict, A("Length"))) << allowance;
    for (int32_t n = objects; n < ObxDocObjectCount(doc_); n++)
      EXPECT_EQ(ObxObjGetType(ObxDocGetIndirect(doc_, n)), ObxTypeNull) << allowance;
  }
  ASSERT_EQ(code, 0);
  // More than three failures show that the limit was really reached inside making the stream.
  EXPECT_GT(failures, 3);
  std::string back(4000, '\0');
  back.resize(ObxStreamReadBytes(s, back.data(), 4000));
  EXPECT_EQ(back, bytes);

  // An encoder that cannot be made (a predictor of 16-bit components) takes the bytes and writes
  // none: that is a failure too, never an empty stream.
  ObxObj parms = ObxNewDict(doc_, 0, 3);
  ObxDictPut(parms, A("Predictor"), ObxNewInteger(doc_, 0, 2));
  ObxDictPut(parms, A("BitsPerComponent"), ObxNewInteger(doc_, 0, 16));
  ObxDictPut(parms, A("Columns"), ObxNewInteger(doc_, 0, 4));
  QKStm* source = QKMemStmRdOpen(bytes.data(), 100);
  ObxObj plain = ObxNewDict(doc_, 0, 1);
  ObxDictPut(plain, A("Filter"), ObxNewName(doc_, 0, A("FlateDecode")));
  // The failed encoder raises obxErrWriteError rather than leaving an empty stream.
  EXPECT_EQ(CodeRaisedBy([&] { ObxNewStream(doc_, 1, source, 0, 1, plain, parms, 100); }), obxErrWriteError);
  QKStmClose(source);
}

TEST_F(ObjectValuesTest, TheDocumentTableHoldsTwoHundredAndFiftySixDocuments) {
  // The spill files land in the test's folder, where they can be counted.
  setenv("TMPDIR", folder_.c_str(), 1);  // spill files land where the test can count them
  std::vector<ObxDoc*> docs;
  QKErrorCode code = 0;
  while ((code = CodeRaisedBy([&] { docs.push_back(ObxDocCreate(0)); })) == 0) ASSERT_LT(docs.size(), 300u);
  EXPECT_EQ(code, obxErrDocTableFull);
  // 255 new documents plus the fixture's own give a table of 256.
  EXPECT_EQ(docs.size(), 255u);  // beside the fixture's own
  for (ObxDoc* d : docs) ObxDocClose(d);
  unsetenv("TMPDIR");
  int temporaries = 0;
  for (auto& e : std::filesystem::directory_iterator(folder_))
    if (e.path().filename().string().rfind("Zyro", 0) == 0) temporaries++;
  EXPECT_EQ(temporaries, 0);  // every spill file went with its document, the failed one's too
}

}  // namespace
