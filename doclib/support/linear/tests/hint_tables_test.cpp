/*
 * Checks the hint-table writer against the reader: first the bit and byte packing of the hint
 * buffer, then a fixture plan whose tables are written with ObxHintsWrite, drained to bytes
 * through a procedure stream and parsed back with PDHintTablesRead. Each fixture test derives its
 * expected numbers from the same offset, length and renumbering arrays the writer is given, so
 * every position checked traces back to the plan. The last test feeds the reader truncated,
 * altered and randomly damaged copies and demands one refusal code for all of them.
 */
#include <string.h>

#include <random>
#include <string>
#include <vector>

#include "doclib/support/linear/hint_tables.h"
#include "doclib/tests/object_layer_fixture.h"
#include "qk_memory.h"

namespace {

// Drains the buffer through a read stream in 700-byte blocks until a read returns zero or less, so
// the 5000-byte payload below is gathered over several reads.
std::string BytesOf(ObxHintBuffer* buffer) {
  std::string out;
  QKStm* stm = QKProcStmRdOpen(ObxHintStreamRead, buffer);
  char block[700];
  int32_t n;
  while ((n = QKStmRead(block, 1, sizeof block, stm)) > 0) out.append(block, size_t(n));
  QKStmClose(stm);
  return out;
}

TEST(HintBufferTest, ValuesPackFromTheHighBitAndHeadersAreBigEndian) {
  struct {
    uint32_t value;
    int32_t bits;
  } counts[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 3}, {255, 8}, {256, 9}, {0xFFFFFFFF, 32}};
  // The count is the width a value needs: 255 takes 8 bits, 256 takes 9, and 0 takes none.
  for (auto c : counts) EXPECT_EQ(ObxHintBitCount(c.value), c.bits) << c.value;
  EXPECT_EQ(ObxHintBytesForBits(0), 0);
  // Bits round up to whole bytes, so 9 bits need 2.
  EXPECT_EQ(ObxHintBytesForBits(9), 2);

  ObxHintBuffer* buffer = ObxHintBufferNew();
  ObxHintPut32(buffer, 0x01020304);
  ObxHintPut16(buffer, 0xA0B0);
  const uint32_t values[] = {5, 1, 7};
  // The three 3-bit values 5, 1 and 7 pack from the high bit as 101 001 111, zero-padded to
  // 10100111 10000000, which is A7 80, the two bytes the call reports.
  EXPECT_EQ(ObxHintPutBits(buffer, 3, 2, 3, values), 2);
  // This call adds no bytes, as the expected contents below show.
  EXPECT_EQ(ObxHintPutBits(buffer, 0, 0, 3, values), 0);
  // Past one chunk, and a patch over the start.
  std::string big(5000, 'x');
  ObxHintPutBytes(buffer, big.data(), int32_t(big.size()));
  ObxHintBuffer* patch = ObxHintBufferNew();
  ObxHintPut16(patch, 0xFFEE);
  // The patch overwrites the first two bytes, 01 02, with FF EE and leaves the length as it was.
  ObxHintBufferPatch(buffer, patch, 2);
  // Four bytes of the 32-bit header, two of the 16-bit one, two of packed values, then the
  // payload.
  EXPECT_EQ(ObxHintBufferLength(buffer), 6 + 2 + 5000);
  EXPECT_EQ(BytesOf(buffer), std::string("\xFF\xEE\x03\x04\xA0\xB0\xA7\x80", 8) + big);
  ObxHintBufferFree(patch);
  ObxHintBufferFree(buffer);
}

// A plan of three pages laid out as a linearized file would be, with shared objects,
// thumbnails, outlines, a form and named destinations.
class HintTablesTest : public ObjectLayerTest {
 protected:
  // Lays out 19 objects with old numbers 100, 103, 106 and so on, the first at offset 15 and each
  // 40 + i*37 % 90 bytes long, so object 0 runs from 15 to 55, object 1 is 77 bytes long and
  // object 2 starts at 132.
  void SetUp() override {
    ObjectLayerTest::SetUp();
    plan_ = {};
    plan_.order = QKSegArrayNew(0);
    plan_.offsets = QKSegArrayNew(0);
    plan_.lengths = QKSegArrayNew(0);
    renumber_ = QKSegArrayNew(0);
    uint32_t at = 15;
    for (int32_t i = 0; i < kObjects; i++) {
      uint32_t old = 100 + uint32_t(i) * 3, length = 40 + uint32_t(i * 37 % 90);
      QKSegArrayAppend(plan_.order, &old);
      QKSegArrayAppend(plan_.offsets, &at);
      QKSegArrayAppend(plan_.lengths, &length);
      // The main section is numbered from 1; the first-page section comes after it.
      uint32_t number = i >= kFirstPageLength ? uint32_t(i - kFirstPageLength + 1) : uint32_t(kObjects - kFirstPageLength + i + 1);
      // renumber_ is indexed by old number; indexes 0 to 4 get 15 to 19 and indexes 5 onward get 1
      // to 14, so New(2) is 19 - 5 + 2 + 1 = 17.
      QKSegArraySet(renumber_, int32_t(old), &number);
      at += length;
    }
    // Pages hold 3, 2 and 3 objects after the two document-level objects, so page 0 is indexes 2
    // to 4, page 1 is 5 and 6, and page 2 is 7 to 9.
    plan_.pageCount = 3;
    plan_.pageObjectCounts = counts_;
    plan_.docLevelCount = 2;
    plan_.firstPageLength = kFirstPageLength;
    plan_.firstPageObject = Old(2);
    // The shared section is indexes 10 and 11, the two objects after the pages.
    plan_.shared = {10, 2};
    // Four numerator bits leave room for the largest numerator used, 8.
    plan_.numeratorBits = 4;
    plan_.pageSharedRefs = refLists_;
    for (int p = 0; p < 3; p++) refLists_[p] = QKPtrListNew(2);
    // Page 0 refers to shared identifiers 1 and 4, page 1 to identifier 3 and page 2 to none:
    // three references in all, and at most two on one page.
    QKPtrListInsert(refLists_[0], 0, &refs_[0]);
    QKPtrListInsert(refLists_[0], 1, &refs_[1]);
    QKPtrListInsert(refLists_[1], 0, &refs_[2]);
    plan_.totalSharedRefs = 3;
    plan_.greatestSharedRefs = 2;
    // Thumbnails start at index 12, with one for page 0, none for page 1 and two, indexes 13 and
    // 14, for page 2; outlines take 15 and 16, the form 17, and the named destinations 18, the
    // last of the 19.
    plan_.thumbStart = 12;
    plan_.pageThumbCounts = thumbs_;
    plan_.outlines = {15, 2};
    plan_.forms = {17, 1};
    plan_.namedDests = {18, 1};
    plan_.formList = QKPtrListNew(1);
    // The one form entry carries identifier 4, which the reader returns in formList.
    QKPtrListInsert(plan_.formList, 0, &formRef_);
  }
  void TearDown() override {
    for (auto* l : refLists_) QKPtrListDestroy(l);
    QKPtrListDestroy(plan_.formList);
    for (auto* a : {plan_.order, plan_.offsets, plan_.lengths, renumber_}) QKSegArrayDestroy(a);
    ObjectLayerTest::TearDown();
  }
  static constexpr int32_t kObjects = 19;
  static constexpr int32_t kFirstPageLength = 5;
  static uint32_t Old(int32_t index) { return 100 + uint32_t(index) * 3; }
  int32_t Offset(int32_t i) const { return int32_t(*QKSegArrayGetPtr(plan_.offsets, i)); }
  int32_t Length(int32_t i) const { return int32_t(*QKSegArrayGetPtr(plan_.lengths, i)); }
  // Looks up an object's new number through the old number at its index.
  int32_t New(int32_t i) const { return int32_t(*QKSegArrayGetPtr(renumber_, int32_t(Old(i)))); }

  // Writes the tables into a fresh buffer and returns its bytes, handing back the table offsets
  // when asked.
  std::string Written(ObxHintOffsets* offsets = nullptr) {
    ObxHintBuffer* buffer = ObxHintBufferNew();
    ObxHintOffsets o;
    ObxHintsWrite(&plan_, renumber_, buffer, &o);
    if (offsets) *offsets = o;
    std::string bytes = BytesOf(buffer);
    ObxHintBufferFree(buffer);
    return bytes;
  }
  // Marks each optional table present when the writer gave it an offset of 0 or more, and passes
  // 777 as the hint stream's length, which the reader adds to every written offset, as the
  // expected positions in the tests show.
  PDHintContext Context(const ObxHintOffsets& o) const {
    return {o.thumbnails >= 0, o.outlines >= 0, o.threads >= 0, o.forms >= 0, o.dests >= 0, plan_.pageCount, New(2),
            kHintLength, 100000};
  }
  // Returns 0 when the tables read, otherwise the code the reader raised.
  static QKErrorCode Read(const std::string& bytes, const PDHintContext& context, PDHintTables* out) {
    QKStm* stm = QKMemStmRdOpen(bytes.data(), int32_t(bytes.size()));
    QKErrorCode code = CodeRaisedBy([&] { PDHintTablesRead(stm, &context, out); });
    QKStmClose(stm);
    return code;
  }
  static constexpr int32_t kHintLength = 777;

  ObxLinearPlan plan_;
  QKSegArray* renumber_ = nullptr;
  int32_t counts_[3] = {3, 2, 3};
  int32_t thumbs_[3] = {1, 0, 2};
  QKPtrList* refLists_[3] = {};
  ObxSharedRef refs_[3] = {{1, 0}, {4, 5}, {3, 8}};
  ObxSharedRef formRef_ = {4, 0};
};

TEST_F(HintTablesTest, WhatIsWrittenReadsBackAsEveryPageAndGroup) {
  ObxHintOffsets offsets;
  const std::string bytes = Written(&offsets);
  // The plan has no threads, so that offset stays -1.
  EXPECT_EQ(offsets.threads, -1);
  EXPECT_LT(offsets.shared, offsets.thumbnails);
  EXPECT_LT(offsets.outlines, offsets.forms);
  EXPECT_LT(offsets.forms, offsets.dests);
  // The named-destination table comes last and fills the final 16 bytes.
  EXPECT_EQ(offsets.dests + 16, int32_t(bytes.size()));

  PDHintTables t;
  ASSERT_EQ(Read(bytes, Context(offsets), &t), 0);
  ASSERT_EQ(t.pageCount, 3);
  // The index where each page starts, with index 10, the shared section, closing page 2.
  const int32_t starts[] = {2, 5, 7, 10};
  const int32_t firstObjects[] = {New(2), 1, 3};
  for (int p = 0; p < 3; p++) {
    EXPECT_EQ(t.pages[p].firstObject, firstObjects[p]) << p;
    // For page 0 this is Offset(2) + 777 = 132 + 777 = 909.
    EXPECT_EQ(t.pages[p].offset, Offset(starts[p]) + kHintLength) << p;
    EXPECT_EQ(t.pages[p].objectCount, counts_[p]) << p;
    EXPECT_EQ(t.pages[p].length, Offset(starts[p + 1]) - Offset(starts[p])) << p;
  }
  ASSERT_EQ(t.pages[0].refCount, 2);
  EXPECT_EQ(t.pages[0].refs[1].identifier, 4);
  EXPECT_EQ(t.pages[0].refs[1].numerator, 5);
  EXPECT_EQ(t.pages[2].refCount, 0);
  // Identifiers name first-page objects, then the shared section.
  EXPECT_EQ(PDHintSharedObject(&t, New(2), 1), New(3));
  EXPECT_EQ(PDHintSharedObject(&t, New(2), 4), New(11));
  EXPECT_EQ(PDHintSharedObject(&t, New(2), 250001), 1);

  EXPECT_EQ(t.shared.firstObject, New(10));
  // Page 0's three objects count as shared entries ahead of the two shared objects, giving five.
  EXPECT_EQ(t.shared.firstPageEntries, 3);
  ASSERT_EQ(t.shared.entries, 5);
  const int32_t entryIndexes[] = {2, 3, 4, 10, 11};
  for (int e = 0; e < 5; e++) {
    EXPECT_EQ(t.shared.positions[e], Offset(entryIndexes[e]) + kHintLength) << e;
    EXPECT_EQ(t.shared.lengths[e], Length(entryIndexes[e])) << e;
  }
  ASSERT_TRUE(t.hasThumbnails);
  EXPECT_EQ(t.thumbnails.pageObjects[0], New(12));
  // A page without a thumbnail reads back as object 0.
  EXPECT_EQ(t.thumbnails.pageObjects[1], 0);
  EXPECT_EQ(t.thumbnails.pageObjects[2], New(13));
  EXPECT_EQ(t.thumbnails.pagePositions[2], Offset(13) + kHintLength);
  // Page 2 is the last page with thumbnails, and its two objects, 13 and 14, make up the length.
  EXPECT_EQ(t.thumbnails.lastPage, 2);
  EXPECT_EQ(t.thumbnails.lastObjectCount, 2);
  EXPECT_EQ(t.thumbnails.lastLength, Length(13) + Length(14));
  EXPECT_EQ(t.outlines.firstObject, New(15));
  EXPECT_EQ(t.outlines.position, Offset(15) + kHintLength);
  EXPECT_EQ(t.outlines.count, 2);
  EXPECT_EQ(t.outlines.length, Length(15) + Length(16));
  EXPECT_EQ(t.forms.firstObject, New(17));
  ASSERT_EQ(t.formListCount, 1);
  EXPECT_EQ(t.formList[0], 4u);
  EXPECT_EQ(t.dests.firstObject, New(18));
  PDHintTablesFree(&t);
}

TEST_F(HintTablesTest, OnePageWithoutSharedObjectsOrGroupsHasEmptyArrays) {
  plan_.pageCount = 1;
  counts_[0] = 3;
  plan_.shared = {0, 0};
  QKPtrListDestroy(refLists_[0]);
  refLists_[0] = QKPtrListNew(1);
  plan_.totalSharedRefs = 0;
  thumbs_[0] = 0;
  plan_.outlines = plan_.forms = plan_.namedDests = {0, 0};
  QKPtrListRemove(plan_.formList, 0);
  ObxHintOffsets offsets;
  const std::string bytes = Written(&offsets);
  // Every delta is 0 bits wide: the page table is its header alone, and only S is set.
  EXPECT_EQ(offsets.shared, 36);
  // All five optional tables are absent, so each offset is -1.
  EXPECT_EQ(offsets.thumbnails + offsets.outlines + offsets.threads + offsets.forms + offsets.dests, -5);
  EXPECT_EQ(bytes.substr(36, 4), std::string(4, '\0'));  // no shared section: item 1 is 0
  PDHintTables t;
  ASSERT_EQ(Read(bytes, Context(offsets), &t), 0);
  EXPECT_EQ(t.pages[0].objectCount, 3);
  // Even with no shared section, the first page's three objects still form the shared entries.
  EXPECT_EQ(t.shared.entries, 3);
  PDHintTablesFree(&t);
}

TEST_F(HintTablesTest, TablesCutShortOrLyingAreRefusedWithoutOverreach) {
  ObxHintOffsets offsets;
  const std::string bytes = Written(&offsets);
  const PDHintContext context = Context(offsets);
  PDHintTables t;
  // Every proper prefix of the tables, from empty to one byte short, must be refused with the same
  // code.
  for (size_t cut = 0; cut < bytes.size(); cut++)
    EXPECT_EQ(Read(bytes.substr(0, cut), context, &t), obxSynErrBadLinearized) << cut;

  struct Lie {
    size_t at;
    std::string bytes;
  } lies[] = {
      {8, std::string("\x00\x21", 2)},                  // 33 bits for the object-count deltas
      {0, std::string("\x7F\xFF\xFF\xFF", 4)},          // a page of two billion objects
      {4, std::string("\x7F\xFF\xFF\xFF", 4)},          // a first page past the end of the file
      {size_t(offsets.shared) + 12, "\x7F\xFF\xFF\xFF"},  // entries beyond any file
  };
  // Each lie goes into its own copy, so only one field is false at a time.
  for (const Lie& lie : lies) {
    std::string changed = bytes;
    changed.replace(lie.at, lie.bytes.size(), lie.bytes);
    EXPECT_EQ(Read(changed, context, &t), obxSynErrBadLinearized) << lie.at;
  }
  PDHintContext tooMany = context;
  // A page count far beyond what the bytes can hold is refused as well.
  tooMany.pageCount = 2000000000;
  EXPECT_EQ(Read(bytes, tooMany, &t), obxSynErrBadLinearized);

  // A fixed seed makes the 3000 rounds repeatable; each changes one to four random bytes, and the
  // reader must either succeed, after which the tables are freed, or refuse with the linearization
  // code and never another error.
  std::mt19937 random(7);
  for (int round = 0; round < 3000; round++) {
    std::string changed = bytes;
    for (int k = 0; k < 1 + int(random() % 4); k++) changed[random() % changed.size()] = char(random());
    QKErrorCode code = Read(changed, context, &t);
    if (code == 0) PDHintTablesFree(&t);
    else EXPECT_EQ(code, obxSynErrBadLinearized);
  }
}

}  // namespace
