/*
 * Exercises the document layer's support code: memory reclaim through a registered purge proc, the
 * object cache of derived records keyed by type and object, the layer state's tables and starting
 * switches, and converters between fixed-point rectangles, names and text and document objects.
 * The reclaim test starts and ends the library itself so that it can hand in its own memory procs.
 * The other tests run under the StartedLibrary fixture. File-level counters record purge runs,
 * builds and destroys, and each test zeroes the ones it checks before relying on them.
 */
#include "doclib/document/documents/pd_layer.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "doclib/document/documents/obj_cache.h"
#include "doclib/document/documents/pd_values.h"
#include "doclib/include/qk_atoms.h"
#include "doclib/include/qk_memory.h"
#include "doclib/support/core/array.h"
#include "doclib/support/core/atom_names.h"
#include "doclib/tests/started_library.h"
#include "testing/raised_code.h"

namespace {

using Layer = StartedLibrary;

// Counts the calls made to FreesALittle; each reclaim case resets it.
int gRuns;
// What Available reports as free. Only the purge proc raises it, so reclaim sees room appear
// solely through its runs.
size_t gAvailable;
// Each run frees 100 bytes.
QKBool FreesALittle(int32_t, void*) {
  gRuns++;
  gAvailable += 100;
  return 1;
}
// The heap procs pass straight to the C library; only Available is faked.
void* Allocate(void*, size_t size) { return malloc(size); }
void* Resize(void*, void* block, size_t size) { return realloc(block, size); }
void Free(void*, void* block) { free(block); }
size_t Available(void*) { return gAvailable; }

// Each run adds 100 bytes. For 350 wanted: after 3 runs 300 is free, and the 4th run brings it to
// 400, so there are 4 runs. A request of 0 still runs once. A request of 100000 stops at 11 runs,
// which is 1100 bytes. The returned value is the bytes freed.
TEST(LayerReclaim, StopsAfterElevenRunsOrOnceEnoughIsFree) {
  QKMemProcs procs{Allocate, Resize, Free, Available, nullptr};
  XPKInitRecord record{static_cast<int32_t>(sizeof(XPKInitRecord)), 0, nullptr, nullptr, 0, &procs};
  ASSERT_EQ(XPKInit(&record), 0);
  QKRegisterPurgeProc(FreesALittle, nullptr, 1000);
  struct Case {
    int32_t wanted;
    int runs;
  } cases[] = {{100000, 11}, {350, 4}, {0, 1}};
  for (const Case& c : cases) {
    // Each case starts with nothing free and no runs, so the counts belong to that case alone.
    gRuns = 0;
    gAvailable = 0;
    EXPECT_EQ(QKMemReclaim(c.wanted), c.runs * 100) << c.wanted;
    EXPECT_EQ(gRuns, c.runs) << c.wanted;
  }
  QKUnregisterPurgeProc(FreesALittle, nullptr);
  XPKTerm();
}

// The header comes first so an entry pointer can be cast to Counted. The type is registered with
// sizeof(Counted), so every entry the cache allocates has room for builds.
struct Counted {
  PDObjCacheEntry header;
  int32_t builds;
};
int gBuilds;
int gDestroys;
// Stamps the entry with the running build count and returns 1 to accept it. Refuse returns 0,
// which makes an acquire of type 8 yield null.
QKBool Build(PDObjCacheEntry* entry, void*) {
  reinterpret_cast<Counted*>(entry)->builds = ++gBuilds;
  return 1;
}
void Destroy(PDObjCacheEntry*) { gDestroys++; }
QKBool Refuse(PDObjCacheEntry*, void*) { return 0; }

// The use count runs 1, 2, then 1 after the first release, 2 after the re-acquire, and 0 after two
// more releases. Only at zero is the stale entry rebuilt, in place: builds becomes 2 and destroys
// becomes 1. A null object gives no entry, and the unregistered type 99 raises genErrBadParm.
TEST_F(Layer, DerivedRecordsAreSharedAndRebuiltOnlyWhenStaleAndUnheld) {
  gBuilds = gDestroys = 0;
  PDObjCacheRegisterType(7, sizeof(Counted), Build, Destroy);
  PDObjCacheRegisterType(8, sizeof(Counted), Refuse, Destroy);
  ObxDoc* doc = ObxDocCreate(0);
  ObxObj dict = ObxNewDict(doc, 1, 2);
  EXPECT_EQ(PDObjCacheAcquire(7, ObxNewNull(), nullptr), nullptr);
  PDObjCacheEntry* first = PDObjCacheAcquire(7, dict, nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(PDObjCacheAcquire(7, dict, nullptr), first);
  EXPECT_EQ(gBuilds, 1);
  EXPECT_EQ(first->useCount, 2);
  // Marks every entry of the document stale while first is still held twice.
  PDObjCacheMarkDocStale(doc);
  PDObjCacheRelease(first);
  EXPECT_EQ(PDObjCacheAcquire(7, dict, nullptr), first);
  EXPECT_EQ(gBuilds, 1) << "a held stale record keeps its contents";
  PDObjCacheRelease(first);
  // The second release brings the use count to zero, so the stale entry is no longer held.
  PDObjCacheRelease(first);
  EXPECT_EQ(PDObjCacheAcquire(7, dict, nullptr), first);
  EXPECT_EQ(gBuilds, 2);
  EXPECT_EQ(gDestroys, 1);
  PDObjCacheRelease(first);
  EXPECT_EQ(PDObjCacheAcquire(8, dict, nullptr), nullptr);
  EXPECT_EQ(CodeRaisedBy([&] { PDObjCacheAcquire(99, dict, nullptr); }), genErrBadParm);
  PDObjCacheFlushDoc(doc);
  EXPECT_EQ(gDestroys, 2) << "the flush destroys the unheld entry";
  ObxDocClose(doc);
}

// The encoding tables map 'A' and 200 to themselves, and a freshly started library has no open
// documents.
TEST_F(Layer, StateHoldsTheEncodingTablesAndTheStartingSwitches) {
  PDLayerState* state = PDGetLayerState();
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->inlineImageSwitch, 1);
  EXPECT_EQ(state->hostToDoc['A'], 'A');
  EXPECT_EQ(state->docToHost[200], 200);
  EXPECT_EQ(state->openDocs->count, 0);
}

TEST_F(Layer, ConvertersRoundAndNameAsTheFileFormatDoes) {
  EXPECT_EQ(PDFilterCodeFromName(QKAtomFromString("CCF")), 4);
  EXPECT_EQ(PDFilterCodeFromName(QKAtomFromString("FlateDecode")), 6);
  EXPECT_EQ(CodeRaisedBy([] { PDFilterCodeFromName(QKAtomFromString("JBIG2Decode")); }), obxErrBadFilterName);
  ObxDoc* doc = ObxDocCreate(0);
  ObxObj dict = ObxNewDict(doc, 1, 2);
  // Left is 10.5 and right is -10.5 in fixed point. They are written as 11 and -10, so halves
  // round upward, and reading back gives whole values.
  FixedRect rect{10 * fixedOne + fixedOne / 2, 3 * fixedOne, -10 * fixedOne - fixedOne / 2, 0};
  PDPutRectInDict(doc, dict, kQKAtomMediaBox, &rect);
  ObxObj box = ObxDictGet(dict, kQKAtomMediaBox);
  EXPECT_EQ(ObxIntegerValue(ObxArrayGet(box, 0)), 11);
  EXPECT_EQ(ObxIntegerValue(ObxArrayGet(box, 2)), -10);
  FixedRect back;
  ASSERT_TRUE(PDGetRectFromDict(dict, kQKAtomMediaBox, &back));
  EXPECT_EQ(back.left, 11 * fixedOne);
  EXPECT_EQ(back.bottom, 0);
  EXPECT_EQ(back.top, 3 * fixedOne);
  // A key that is absent gives false rather than raising.
  EXPECT_FALSE(PDGetRectFromDict(dict, kQKAtomCropBox, &back));
  float four[4];
  // The box holds four numbers, so asking for three raises obxErrArrayBounds.
  EXPECT_EQ(CodeRaisedBy([&] { PDGetFloatArray(3, four, box); }), obxErrArrayBounds);
  // Zero is not positive, so it is refused with obxErrInt16OutOfRange.
  EXPECT_EQ(CodeRaisedBy([&] { PDGetPositiveInt(ObxNewInteger(doc, 0, 0)); }), obxErrInt16OutOfRange);
  PDSetDictText(dict, "Title", "abc", 3);
  int32_t n = 0;
  ASSERT_NE(PDGetDictText(dict, "Title", &n), nullptr);
  EXPECT_EQ(n, 3);
  // The copy is allocated by the library and must be released with QKfree.
  char* copy = PDCopyText(ObxDictGet(dict, QKAtomFromString("Title")));
  EXPECT_STREQ(copy, "abc");
  QKfree(copy);
  QKAtom names[2] = {kQKAtomPage, kQKAtomPages};
  // One name gives a bare name; two give an array of both.
  EXPECT_EQ(ObxObjGetType(PDMakeNameOrArray(doc, 1, names)), ObxTypeName);
  EXPECT_EQ(ObxArrayLength(PDMakeNameOrArray(doc, 2, names)), 2);
  ObxDocClose(doc);
}

}  // namespace
