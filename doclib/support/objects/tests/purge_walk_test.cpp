// Documents far larger than their memory budget: the purge keeps them within it, and every
// value reads back the same.

#include <string>

#include "doclib/support/xref/document_save.h"
#include "doclib/support/objects/object_writer.h"
#include "doclib/support/objects/obx_document.h"
#include "doclib/support/objects/obx_values.h"
#include "doclib/support/io/stream.h"
#include "doclib/tests/filter_test_support.h"
#include "obx_purge.h"
#include "doclib/support/core/memory.h"
#include "qk_memory.h"

namespace {
QKAtom A(const char* k) { return QKAtomFromString(k); }

constexpr int kObjects = 2000;
constexpr int32_t kBudget = 100000;
// Purges start half the margin min(budget / 2, 100000) above the budget; tables read in since the
// last allocation of contents may add a little.
int32_t Bound() { return gObx->budget + 25000 + 20000; }

std::string TextOf(int i) { return "object number " + std::to_string(i) + " with some text to take room"; }

// Memory procedures that fail one size, so a test can make an allocation fail.
constexpr size_t kHuge = size_t{1} << 40;
void* FailHuge(void*, size_t size) { return size == kHuge ? nullptr : malloc(size); }
void* ResizeAny(void*, void* block, size_t size) { return realloc(block, size); }
void FreeAny(void*, void* block) { free(block); }
size_t AnyAvailable(void*) { return kHuge; }

int32_t Held(ObxDoc* doc) { return doc->contentBytes + doc->tableBytes; }

int32_t TempFileSize(ObxDoc* doc) {
  QKStm* s = doc->tempWrite;
  int32_t here = QKStmTell(s);
  QKStmSeek(s, 0, 2);
  int32_t end = QKStmTell(s);
  QKStmSeek(s, here, 0);
  return end;
}

// The catalog's Objs array holds kObjects dictionaries, each with a direct array and a string;
// the dictionaries are objects of their own, or all direct parts of that one array.
void Fill(ObxDoc* doc, bool directItems = false) {
  ObxObj all = ObxNewArray(doc, 1, kObjects);
  ObxDictPut(ObxDocGetRoot(doc), A("Objs"), all);
  for (int i = 0; i < kObjects; i++) {
    ObxObj d = ObxNewDict(doc, directItems ? 0 : 1, 3);
    ObxObj list = ObxNewArray(doc, 0, 3);
    for (int k = 0; k < 3; k++) ObxArrayPut(list, k, ObxNewInteger(doc, 0, i * 10 + k));
    ObxDictPut(d, A("List"), list);
    std::string text = TextOf(i);
    ObxDictPut(d, A("Text"), ObxNewString(doc, 0, text.data(), static_cast<int32_t>(text.size())));
    ObxArrayPut(all, i, d);
  }
}

std::string StringOf(ObxObj s) {
  int32_t n = 0;
  const uint8_t* bytes = ObxStringValue(s, &n);
  return std::string(reinterpret_cast<const char*>(bytes), n);
}

// Reads every value back and checks it; the document never holds more than the trigger, unless
// one object alone is larger.
void CheckAll(ObxDoc* doc, bool changed, bool bounded = true) {
  for (int i = 0; i < kObjects; i++) {
    ObxObj d = ObxArrayGet(ObxDictGet(ObxDocGetRoot(doc), A("Objs")), i);
    ObxObj list = ObxDictGet(d, A("List"));
    ASSERT_EQ(ObxArrayLength(list), changed ? 4 : 3) << i;
    for (int k = 0; k < 3; k++) ASSERT_EQ(ObxIntegerValue(ObxArrayGet(list, k)), i * 10 + k) << i;
    if (changed) {
      ASSERT_EQ(ObxIntegerValue(ObxArrayGet(list, 3)), -i) << i;
    }
    ASSERT_EQ(StringOf(ObxDictGet(d, A("Text"))), TextOf(i)) << i;
    if (changed) {
      ASSERT_EQ(StringOf(ObxDictGet(d, A("Note"))), "changed " + TextOf(i)) << i;
    }
    if (bounded) {
      ASSERT_LT(Held(doc), Bound()) << i;
    }
  }
}

void ChangeAll(ObxDoc* doc) {
  for (int i = 0; i < kObjects; i++) {
    ObxObj d = ObxArrayGet(ObxDictGet(ObxDocGetRoot(doc), A("Objs")), i);
    ObxArrayPut(ObxDictGet(d, A("List")), 3, ObxNewInteger(doc, 0, -i));
    std::string note = "changed " + TextOf(i);
    ObxDictPut(d, A("Note"), ObxNewString(doc, 0, note.data(), static_cast<int32_t>(note.size())));
    ASSERT_LT(Held(doc), Bound()) << i;
  }
}
}  // namespace

// Memory procedures that note the most a document held at any allocation.
ObxDoc* gWatched = nullptr;
int32_t gMostHeld = 0;
void* Watch(void*, size_t size) {
  if (gWatched && Held(gWatched) > gMostHeld) gMostHeld = Held(gWatched);
  return malloc(size);
}

class PurgeWalk : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    gObx->budget = kBudget;
  }
  std::string MakeFile(bool directItems = false) {
    ObxDoc* made = ObxDocCreate(1);
    Fill(made, directItems);
    return SaveMade(made, directItems ? "one-large.pdf" : "many.pdf");
  }
  // A made document after a save that adopts its file: it reads its table lazily from it.
  ObxDoc* MadeAndAdopted(bool directItems = false) {
    const int32_t budget = gObx->budget;
    gObx->budget = 1 << 28;
    ObxDoc* doc = ObxDocCreate(1);
    Fill(doc, directItems);
    EXPECT_EQ(SaveTo(doc, PathOf("adopted.pdf"), kObxSaveFull | kObxSaveAdopt), 0);
    EXPECT_GE(doc->lazyBase, 0);
    gObx->budget = budget;
    return doc;
  }
  // Every value reads back the same from the document and from its saved copy.
  void CheckBothAndClose(ObxDoc* doc, const std::string& copy) {
    EXPECT_EQ(CodeRaisedBy([&] { CheckAll(doc, false); }), 0);
    ObxDocClose(doc);
    doc = Open(copy);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(CodeRaisedBy([&] { CheckAll(doc, false); }), 0);
    ObxDocClose(doc);
  }
  // Saves a full copy; the most the document held while the save ran.
  int32_t SaveCopyWatched(ObxDoc* doc, const std::string& copy) {
    gWatched = doc;
    gMostHeld = 0;
    QKSetMemProcs(Watch, ResizeAny, FreeAny, AnyAvailable, nullptr);
    EXPECT_EQ(SaveTo(doc, copy, kObxSaveFull), 0);
    QKResetMemProcs();
    gWatched = nullptr;
    return gMostHeld;
  }
};


TEST_F(PurgeWalk, AnOpenedDocumentStaysWithinItsBudgetAndKeepsItsChanges) {
  ObxDoc* doc = Open(MakeFile());
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(CodeRaisedBy([&] { CheckAll(doc, false); }), 0);
  EXPECT_EQ(CodeRaisedBy([&] { ChangeAll(doc); }), 0);
  EXPECT_GT(TempFileSize(doc), 0) << "changed dictionaries went to the temporary file";
  EXPECT_EQ(CodeRaisedBy([&] { CheckAll(doc, true); }), 0);

  // The changes come out of a save too.
  std::string copy = PathOf("copy.pdf");
  EXPECT_EQ(SaveTo(doc, copy, kObxSaveFull), 0);
  ObxDocClose(doc);
  doc = Open(copy);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(CodeRaisedBy([&] { CheckAll(doc, true); }), 0);
  ObxDocClose(doc);
}

TEST_F(PurgeWalk, AMadeDocumentStaysWithinItsBudget) {
  ObxDoc* doc = ObxDocCreate(1);
  EXPECT_EQ(CodeRaisedBy([&] { Fill(doc); }), 0);
  EXPECT_LT(Held(doc), Bound());
  EXPECT_EQ(CodeRaisedBy([&] { CheckAll(doc, false); }), 0);
  EXPECT_EQ(CodeRaisedBy([&] { ChangeAll(doc); }), 0);
  EXPECT_EQ(CodeRaisedBy([&] { CheckAll(doc, true); }), 0);
  ObxDocClose(doc);
}

TEST_F(PurgeWalk, AFailedAllocationDropsOnlyUnchangedContentsAndNeverSpills) {
  gObx->budget = 1 << 28;
  ObxDoc* doc = Open(MakeFile());
  ASSERT_NE(doc, nullptr);
  ObxObj all = ObxDictGet(ObxDocGetRoot(doc), A("Objs"));
  ObxObj first = ObxArrayGet(all, 0);
  ObxDictPut(first, A("Note"), ObxNewInteger(doc, 0, 5));
  EXPECT_EQ(CodeRaisedBy([&] { CheckAll(doc, false); }), 0);
  const int32_t before = doc->contentBytes;

  QKSetMemProcs(FailHuge, ResizeAny, FreeAny, AnyAvailable, nullptr);
  EXPECT_EQ(QKmalloc(kHuge), nullptr);
  QKResetMemProcs();
  EXPECT_LT(doc->contentBytes, before / 4);
  EXPECT_EQ(TempFileSize(doc), 0);
  EXPECT_TRUE(ObxObjEntry(first)->flags & kObxEntryLoaded) << "a changed object stays in memory";
  EXPECT_FALSE(ObxObjEntry(ObxArrayGet(all, kObjects - 1))->flags & kObxEntryLoaded);

  // Freed blocks are rebuilt from the cross-reference table.
  EXPECT_EQ(CodeRaisedBy([&] { CheckAll(doc, false); }), 0);
  EXPECT_EQ(ObxIntegerValue(ObxDictGet(first, A("Note"))), 5);
  EXPECT_EQ(TempFileSize(doc), 0);
  ObxDocClose(doc);
}

TEST_F(PurgeWalk, AHeldDirectArrayOfAPurgedDictionaryStaysValid) {
  ObxDoc* doc = Open(MakeFile());
  ASSERT_NE(doc, nullptr);
  ObxObj d = ObxArrayGet(ObxDictGet(ObxDocGetRoot(doc), A("Objs")), 7);
  ObxObj list = ObxDictGet(d, A("List"));
  ObxArrayPut(list, 3, ObxNewInteger(doc, 0, 99));
  ObxObjPurge(d);
  ASSERT_FALSE(ObxObjEntry(d)->flags & kObxEntryLoaded);
  EXPECT_TRUE(ObxObjEntry(d)->location & kObxTempPositionBit);

  // The held value reads its array back from the temporary file, in the same slot.
  ASSERT_EQ(ObxArrayLength(list), 4);
  EXPECT_EQ(ObxIntegerValue(ObxArrayGet(list, 3)), 99);
  ObxObj again = ObxDictGet(d, A("List"));
  EXPECT_EQ(again.a, list.a);
  EXPECT_EQ(again.b, list.b);

  // Unchanged, and under budget pressure from the rest of the file.
  ObxObjPurge(d);
  EXPECT_EQ(CodeRaisedBy([&] {
    for (int i = 0; i < kObjects; i++) StringOf(ObxDictGet(ObxArrayGet(ObxDictGet(ObxDocGetRoot(doc), A("Objs")), i), A("Text")));
  }), 0);
  EXPECT_FALSE(ObxObjEntry(d)->flags & kObxEntryLoaded) << "the walk let it go";
  ObxArrayPut(list, 0, ObxNewInteger(doc, 0, -1));
  EXPECT_EQ(ObxIntegerValue(ObxArrayGet(ObxDictGet(d, A("List")), 0)), -1);
  EXPECT_EQ(ObxIntegerValue(ObxArrayGet(list, 3)), 99);
  ObxDocClose(doc);
}

TEST_F(PurgeWalk, UnchangedTableBlocksAreRebuiltFromTheCrossReferenceTable) {
  gObx->budget = 1 << 28;
  ObxDoc* doc = MadeAndAdopted();
  EXPECT_EQ(CodeRaisedBy([&] { CheckAll(doc, false); }), 0);
  const int32_t tempBefore = TempFileSize(doc);
  const int32_t tableBefore = doc->tableBytes;

  QKSetMemProcs(FailHuge, ResizeAny, FreeAny, AnyAvailable, nullptr);
  EXPECT_EQ(QKmalloc(kHuge), nullptr);
  QKResetMemProcs();
  int32_t freed = 0;
  for (int32_t b = 1; b < doc->indirect.blockCount; b++) freed += doc->indirect.blocks[b].entries == nullptr;
  EXPECT_GT(freed, doc->indirect.blockCount / 2);
  EXPECT_LT(doc->tableBytes, tableBefore);
  EXPECT_EQ(TempFileSize(doc), tempBefore);

  EXPECT_EQ(CodeRaisedBy([&] { CheckAll(doc, false); }), 0);
  EXPECT_EQ(TempFileSize(doc), tempBefore);
  ObxDocClose(doc);
}

TEST_F(PurgeWalk, ASaveLeavesTheTablesWithinTheBudgetAndHeldValuesValid) {
  ObxDoc* doc = Open(MakeFile());
  ASSERT_NE(doc, nullptr);
  ObxObj list = ObxDictGet(ObxArrayGet(ObxDictGet(ObxDocGetRoot(doc), A("Objs")), 7), A("List"));
  EXPECT_EQ(CodeRaisedBy([&] { CheckAll(doc, false); }), 0);
  int32_t out = 0;
  for (int32_t b = 0; b < doc->direct.blockCount; b++) out += doc->direct.blocks[b].entries == nullptr;
  ASSERT_GT(out, 0) << "the walk swapped direct blocks out";

  // The save stays within the budget while it writes the objects and the table; afterwards it
  // clears what it wrote in every entry, and puts back out the blocks it read in.
  std::string copy = PathOf("copy.pdf");
  EXPECT_LT(SaveCopyWatched(doc, copy), Bound());
  EXPECT_LT(Held(doc), Bound());
  for (int32_t b = 0; b < doc->direct.blockCount; b++) {
    if (doc->direct.blocks[b].entries) {
      for (int32_t i = 0; i < doc->blockBytes / 20; i++) EXPECT_EQ(doc->direct.blocks[b].entries[i].written, kLocMemory);
    }
  }

  ASSERT_EQ(ObxArrayLength(list), 3);
  for (int k = 0; k < 3; k++) EXPECT_EQ(ObxIntegerValue(ObxArrayGet(list, k)), 70 + k);
  CheckBothAndClose(doc, copy);
}

// Blocks that went to the temporary file for the save's marks are the file's table again
// afterwards.
TEST_F(PurgeWalk, ACopyOfAnUnchangedDocumentLeavesItsTableToTheFile) {
  ObxDoc* doc = MadeAndAdopted();
  EXPECT_EQ(CodeRaisedBy([&] { CheckAll(doc, false); }), 0);
  std::string copy = PathOf("copy.pdf");
  EXPECT_LT(SaveCopyWatched(doc, copy), Bound());
  // Every block is the file's table again but for the heads of dropped parts, with no mark of
  // the save left.
  for (int32_t b = 0; b < doc->indirect.blockCount; b++)
    EXPECT_TRUE(doc->indirect.blocks[b].spillPos == -2 || doc->indirect.blocks[b].rebuildable) << b;
  for (int32_t n = 0; n < doc->indirect.count; n++) {
    ObxEntry* e = ObxDocEntry(doc, n, true);
    EXPECT_EQ(e->written, kLocMemory) << n;
    EXPECT_FALSE(e->flags & kObxEntryReachable) << n;
  }
  CheckBothAndClose(doc, copy);
}

TEST_F(PurgeWalk, ReadingAgainTakesBackTheSlotsOfDroppedParts) {
  ObxDoc* doc = Open(MakeFile());
  ASSERT_NE(doc, nullptr);
  ObxObj list = ObxDictGet(ObxArrayGet(ObxDictGet(ObxDocGetRoot(doc), A("Objs")), 7), A("List"));
  EXPECT_EQ(CodeRaisedBy([&] { CheckAll(doc, false); }), 0);
  const int32_t slots = doc->direct.count;
  int32_t headsOut = 0;
  for (int32_t b = 0; b < doc->indirect.blockCount; b++) headsOut += doc->indirect.blocks[b].headsOut;
  EXPECT_GT(headsOut, 0) << "chain heads went to the temporary file with their blocks";
  EXPECT_EQ(CodeRaisedBy([&] { CheckAll(doc, false); }), 0);
  EXPECT_EQ(doc->direct.count, slots);
  EXPECT_EQ(ObxIntegerValue(ObxArrayGet(list, 2)), 72);
  ObxDocClose(doc);
}

// Purges run while the one large object is read: the parts it is made of are not theirs to drop.
TEST_F(PurgeWalk, AnObjectLargerThanTheBudgetKeepsItsPartsInTheirSlots) {
  ObxDoc* doc = Open(MakeFile(true));
  ASSERT_NE(doc, nullptr);
  ObxObj all = ObxDictGet(ObxDocGetRoot(doc), A("Objs"));
  ASSERT_EQ(ObxArrayLength(all), kObjects);
  EXPECT_GT(Held(doc), Bound()) << "the object alone is larger than the budget";
  // Reading values allocates nothing: the object stays while they are checked.
  auto check = [&](int i) {
    ObxObj d = ObxArrayGet(all, i);
    ObxObj list = ObxDictGet(d, A("List"));
    ASSERT_EQ(ObxArrayLength(list), 3) << i;
    for (int k = 0; k < 3; k++) EXPECT_EQ(ObxIntegerValue(ObxArrayGet(list, k)), i * 10 + k) << i;
    EXPECT_EQ(StringOf(ObxDictGet(d, A("Text"))), TextOf(i)) << i;
  };
  for (int i : {0, 7, kObjects / 2, kObjects - 1}) check(i);
  ObxObj list = ObxDictGet(ObxArrayGet(all, 7), A("List"));
  const int32_t slots = doc->direct.count;
  ObxObjPurge(all);
  ASSERT_FALSE(ObxObjEntry(all)->flags & kObxEntryLoaded);

  // The held array comes back with the whole object, into its own slot, and so does every part.
  ASSERT_EQ(ObxArrayLength(list), 3);
  EXPECT_EQ(ObxIntegerValue(ObxArrayGet(list, 1)), 71);
  EXPECT_EQ(ObxDictGet(ObxArrayGet(all, 7), A("List")).b, list.b);
  for (int i : {0, 7, kObjects / 2, kObjects - 1}) check(i);
  EXPECT_EQ(doc->direct.count, slots);
  ObxDocClose(doc);
}

// An incremental save moves what it wrote into the file: a held part is found there again, in
// its own slot.
TEST_F(PurgeWalk, AHeldDirectArrayKeepsItsSlotAcrossAnIncrementalSave) {
  std::string path = MakeFile();
  ObxDoc* doc = Open(path);
  ASSERT_NE(doc, nullptr);
  ObxObj d = ObxArrayGet(ObxDictGet(ObxDocGetRoot(doc), A("Objs")), 7);
  ObxObj list = ObxDictGet(d, A("List"));
  ObxArrayPut(list, 3, ObxNewInteger(doc, 0, 99));
  EXPECT_EQ(SaveTo(doc, path, 0), 0);
  ObxObjPurge(d);
  ASSERT_FALSE(ObxObjEntry(d)->flags & kObxEntryLoaded);
  EXPECT_FALSE(ObxObjEntry(d)->location & kObxTempPositionBit) << "read from the file now";
  const int32_t slots = doc->direct.count;

  ASSERT_EQ(ObxArrayLength(list), 4);
  EXPECT_EQ(ObxIntegerValue(ObxArrayGet(list, 3)), 99);
  EXPECT_EQ(ObxDictGet(d, A("List")).b, list.b);
  EXPECT_EQ(doc->direct.count, slots);
  ObxDocClose(doc);
}

// A held part of a part, read again once its object's entry was rebuilt from the file's table
// (its type forgotten): the object is read with it, and every part comes back into its slot.
TEST_F(PurgeWalk, APartOfAPartComesBackWithItsObjectWhoseEntryWasRebuilt) {
  ObxDoc* doc = MadeAndAdopted(true);
  gObx->budget = 1 << 28;
  ObxObj root = ObxDocGetRoot(doc);
  ObxObj all = ObxDictGet(root, A("Objs"));
  ObxObj d = ObxArrayGet(all, 7);
  ObxObj list = ObxDictGet(d, A("List"));
  ObxObjPurge(all);
  ObxObjPurge(root);
  ObxObjPurge(ObxDocGetInfoDict(doc));
  const uint32_t number = ObxObjGetNumber(all);
  ASSERT_TRUE(ObxDocSwapOut(doc, true, static_cast<int32_t>(number / (doc->blockBytes / 20)), false));
  ASSERT_EQ(doc->indirect.blocks[number / (doc->blockBytes / 20)].spillPos, -2);

  ObxArrayPut(list, 0, ObxNewInteger(doc, 0, -1));
  ObxObj again = ObxArrayGet(ObxDictGet(root, A("Objs")), 7);
  EXPECT_EQ(again.b, d.b);
  EXPECT_EQ(ObxDictGet(again, A("List")).b, list.b);
  EXPECT_EQ(ObxIntegerValue(ObxArrayGet(ObxDictGet(again, A("List")), 0)), -1);
  ObxDocClose(doc);
}
