/*
 * Checks the page tree calls on an in-memory document. Each test starts from a Pages root with an
 * empty Kids array and a Count of 0, adds pages in order, and checks the tree shape through Kids
 * and Count. Page order is checked both ways, through PDPageTreeFindPage and PDPageTreePageNum.
 * XPKInit is given memory procedures that count allocations and can be armed to fail from the nth
 * one on. The last test uses this to fail each insert and remove at every allocation in turn,
 * until the call succeeds.
 */
#include "doclib/document/pages/page_tree.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "doclib/include/qk_atoms.h"
#include "doclib/include/xpk_init.h"
#include "doclib/support/core/atom_names.h"
#include "doclib/support/objects/obx_values.h"
#include "testing/raised_code.h"

namespace {

// Memory procedures that fail every allocation from the armed one on.
struct FailingHeap {
  // Allocations counted since the last reset. A failFrom of -1 leaves the heap disarmed.
  long count = 0;
  long failFrom = -1;
} gHeap;
// Counts only while armed. Once the count reaches failFrom, that allocation and every later one
// fail. Frees never fail.
bool Fails() { return gHeap.failFrom >= 0 && ++gHeap.count >= gHeap.failFrom; }
void* Allocate(void*, size_t size) { return Fails() ? nullptr : malloc(size); }
void* Resize(void*, void* block, size_t size) { return Fails() ? nullptr : realloc(block, size); }
void Free(void*, void* block) { free(block); }
size_t Available(void*) { return 1 << 30; }

class PageTree : public ::testing::Test {
 protected:
  void SetUp() override {
    // The heap is reset before XPKInit, so setup allocations cannot fail.
    gHeap = {};
    static const QKMemProcs procs{Allocate, Resize, Free, Available, nullptr};
    XPKInitRecord record{static_cast<int32_t>(sizeof(XPKInitRecord)), 0, nullptr, nullptr, 0, &procs};
    ASSERT_EQ(XPKInit(&record), 0);
    doc_ = ObxDocCreate(0);
    root_ = ObxNewDict(doc_, 1, 4);
    ObxDictPut(root_, kQKAtomType, ObxNewName(doc_, 0, kQKAtomPages));
    ObxDictPut(root_, kQKAtomKids, ObxNewArray(doc_, 0, 0));
    ObxDictPut(root_, kQKAtomCount, ObxNewInteger(doc_, 0, 0));
  }
  void TearDown() override {
    gHeap.failFrom = -1;
    ObxDocClose(doc_);
    XPKTerm();
  }
  ObxObj NewPage() {
    ObxObj page = ObxNewDict(doc_, 1, 4);
    ObxDictPut(page, kQKAtomType, ObxNewName(doc_, 0, kQKAtomPage));
    return page;
  }
  // Each page goes after the previous one, and after -1 for the first, so the tree order matches
  // the returned vector.
  std::vector<ObxObj> AddPages(int n) {
    std::vector<ObxObj> pages;
    for (int i = 0; i < n; i++) {
      pages.push_back(NewPage());
      PDPageTreeInsert(doc_, root_, pages.back(), i - 1);
    }
    return pages;
  }
  // The leaves in order, as the tree's counts find them.
  std::vector<ObxObj> Leaves() {
    std::vector<ObxObj> leaves;
    int32_t n = PDPageTreeGetCount(root_);
    for (int32_t i = 0; i < n; i++) leaves.push_back(PDPageTreeFindPage(root_, i));
    return leaves;
  }
  void ExpectLeaves(const std::vector<ObxObj>& want) {
    std::vector<ObxObj> have = Leaves();
    ASSERT_EQ(have.size(), want.size());
    for (size_t i = 0; i < want.size(); i++) {
      EXPECT_TRUE(ObxObjEqual(have[i], want[i])) << "page " << i;
      EXPECT_EQ(PDPageTreePageNum(want[i]), static_cast<int32_t>(i));
    }
  }
  ObxObj Kid(ObxObj node, int i) { return ObxArrayGet(ObxDictGet(node, kQKAtomKids), i); }
  int32_t CountOf(ObxObj node) { return ObxIntegerValue(ObxDictGet(node, kQKAtomCount)); }
  ObxDoc* doc_ = nullptr;
  ObxObj root_{};
};

// Ten kids fill the root, so the eleventh insert splits it into nodes of 5 and 6. The page placed
// after page 4 lands at index 5, the first leaf of the second node, which becomes its Parent.
TEST_F(PageTree, AnEleventhPageSplitsTheRootIntoFiveAndSix) {
  std::vector<ObxObj> pages = AddPages(10);
  EXPECT_EQ(ObxArrayLength(ObxDictGet(root_, kQKAtomKids)), 10);
  ObxObj page = NewPage();
  PDPageTreeInsert(doc_, root_, page, 4);
  pages.insert(pages.begin() + 5, page);
  ASSERT_EQ(ObxArrayLength(ObxDictGet(root_, kQKAtomKids)), 2);
  EXPECT_EQ(CountOf(root_), 11);
  EXPECT_EQ(CountOf(Kid(root_, 0)), 5);
  EXPECT_EQ(CountOf(Kid(root_, 1)), 6);
  EXPECT_TRUE(ObxObjEqual(ObxDictGet(page, kQKAtomParent), Kid(root_, 1)));
  ExpectLeaves(pages);
}

// The Resources are stored only on the root. Twenty-five pages force splits, and every page must
// still find the font through the new intermediate nodes.
TEST_F(PageTree, SplitNodesStillReachTheInheritedResources) {
  ObxObj font = ObxNewDict(doc_, 1, 2);
  ObxObj fonts = ObxNewDict(doc_, 0, 2);
  ObxDictPut(fonts, QKAtomFromString("F1"), font);
  ObxObj resources = ObxNewDict(doc_, 0, 2);
  ObxDictPut(resources, kQKAtomFont, fonts);
  ObxDictPut(root_, kQKAtomResources, resources);
  std::vector<ObxObj> pages = AddPages(25);
  for (ObxObj page : pages) {
    ObxObj inherited = PDDictGetInheritedAttr(page, kQKAtomResources);
    ObxObj found = ObxDictGet(ObxDictGet(inherited, kQKAtomFont), QKAtomFromString("F1"));
    EXPECT_TRUE(ObxObjEqual(found, font));
  }
  ExpectLeaves(pages);
}

// Eleven pages give root kids of 5 and 6. Removing pages 0 to 4 empties the first node, which must
// go, leaving the root with one new kid that holds 6 pages.
TEST_F(PageTree, RemovingTheOnlyPageOfANodeRemovesTheNode) {
  std::vector<ObxObj> pages = AddPages(11);
  ObxObj first = Kid(root_, 0);
  // Take pages 0 to 4, the whole first node, one by one.
  for (int i = 0; i < 5; i++) PDPageTreeRemove(pages[i], 0);
  pages.erase(pages.begin(), pages.begin() + 5);
  EXPECT_EQ(ObxArrayLength(ObxDictGet(root_, kQKAtomKids)), 1);
  EXPECT_FALSE(ObxObjEqual(Kid(root_, 0), first));
  EXPECT_EQ(CountOf(root_), 6);
  ExpectLeaves(pages);
  EXPECT_EQ(PDPageTreePageNum(root_), -1);
  // The root has no Parent and is not a leaf, so removing it raises genErrBadParm.
  EXPECT_EQ(CodeRaisedBy([&] { PDPageTreeRemove(root_, 0); }), genErrBadParm);
}

TEST_F(PageTree, BuildMakesBalancedLevels) {
  struct Case {
    int pages;
    std::vector<int> rootKidCounts;
  } cases[] = {{25, {10, 10, 5}}, {250, {100, 100, 50}}, {7, {1, 1, 1, 1, 1, 1, 1}}};
  for (const Case& c : cases) {
    ObxObj root = ObxNewDict(doc_, 1, 4);
    PDPageTreeBuild(doc_, root, c.pages, 1);
    EXPECT_EQ(PDPageTreeGetCount(root), c.pages);
    ASSERT_EQ(ObxArrayLength(ObxDictGet(root, kQKAtomKids)), static_cast<int32_t>(c.rootKidCounts.size()));
    for (size_t k = 0; k < c.rootKidCounts.size(); k++) {
      ObxObj kid = Kid(root, static_cast<int>(k));
      EXPECT_EQ(PDPageTreeGetCount(kid), c.rootKidCounts[k]) << c.pages << " kid " << k;
      if (c.pages == 250) EXPECT_EQ(ObxArrayLength(ObxDictGet(kid, kQKAtomKids)), k == 2 ? 5 : 10);
    }
    EXPECT_EQ(PDPageTreePageNum(PDPageTreeFindPage(root, c.pages - 1)), c.pages - 1);
    ObxObj page = NewPage();
    PDPageTreeReplace(root, 3, page);
    EXPECT_TRUE(ObxObjEqual(PDPageTreeFindPage(root, 3), page));
  }
}

TEST_F(PageTree, ANullKidCountsAsOnePage) {
  std::vector<ObxObj> pages = AddPages(3);
  // A null kid placed first is counted as page 0, so the real pages move to 1..3. With Count 4,
  // page 4 is out of range.
  ObxArrayInsert(ObxDictGet(root_, kQKAtomKids), 0, ObxNewNull());
  ObxDictPut(root_, kQKAtomCount, ObxNewInteger(doc_, 0, 4));
  EXPECT_EQ(PDPageTreePageNum(pages[0]), 1);
  EXPECT_EQ(ObxObjGetType(PDPageTreeFindPage(root_, 0)), ObxTypeNull);
  EXPECT_EQ(CodeRaisedBy([&] { PDPageTreeFindPage(root_, 4); }), genErrBadParm);
}

// Whatever allocation fails, the tree keeps its pages in their order, and the new page is not in
// it. Most inserts take nothing new from the heap; over a few hundred, nodes split and tables grow.
TEST_F(PageTree, AFailedInsertOrRemoveLeavesThePagesAsTheyWere) {
  // Insert positions cycle through (round * 7) % size. For each round, failure is armed at
  // allocation 1, 2, and so on until the insert succeeds; ASSERT_LT bounds the search at 1000
  // tries.
  std::vector<ObxObj> pages = AddPages(3);
  int failures = 0;
  for (int round = 0; round < 400; round++) {
    int32_t after = static_cast<int32_t>((round * 7) % pages.size());
    ObxObj page = NewPage();
    for (long at = 1;; at++) {
      gHeap.count = 0;
      gHeap.failFrom = at;
      QKErrorCode code = CodeRaisedBy([&] { PDPageTreeInsert(doc_, root_, page, after); });
      gHeap.failFrom = -1;
      if (code == 0) break;
      failures++;
      // A failed insert must leave the new page without a Parent, and every old leaf at its old
      // number.
      EXPECT_FALSE(ObxDictKnown(page, kQKAtomParent)) << "round " << round << " failing at " << at;
      ASSERT_NO_FATAL_FAILURE(ExpectLeaves(pages)) << "round " << round << " failing at " << at;
      ASSERT_LT(at, 1000);
    }
    pages.insert(pages.begin() + after + 1, page);
  }
  EXPECT_GT(failures, 0);
  ExpectLeaves(pages);
  for (int round = 0; round < 300; round++) {
    // Removals pick their victim as (round * 13) % size and are failed the same way. The victim
    // stays in the expected order until a remove succeeds.
    size_t victim = (round * 13) % pages.size();
    for (long at = 1;; at++) {
      gHeap.count = 0;
      gHeap.failFrom = at;
      QKErrorCode code = CodeRaisedBy([&] { PDPageTreeRemove(pages[victim], 0); });
      gHeap.failFrom = -1;
      if (code == 0) break;
      ASSERT_NO_FATAL_FAILURE(ExpectLeaves(pages)) << "failing at " << at;
      ASSERT_LT(at, 1000);
    }
    pages.erase(pages.begin() + static_cast<long>(victim));
  }
  ExpectLeaves(pages);
}

}  // namespace
