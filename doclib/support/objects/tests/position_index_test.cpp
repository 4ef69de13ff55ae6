// The chains that keep the slots of dropped direct parts: taken back by location and type, and
// never led astray by a slot that was freed or taken again since it was chained.

#include "doclib/support/objects/obx_document.h"
#include "doclib/support/objects/obx_values.h"
#include "doclib/support/objects/position_index.h"
#include "doclib/tests/object_layer_fixture.h"
#include "obx_objects.h"

#include <iterator>

namespace {

class PositionIndex : public ObjectLayerTest {
 protected:
  void SetUp() override {
    ObjectLayerTest::SetUp();
    doc_ = ObxDocCreate(0);
    root_ = ObxObjGetNumber(ObxNewDict(doc_, 1, 1));
  }
  void TearDown() override {
    ObxDocClose(doc_);
    ObjectLayerTest::TearDown();
  }
  // A direct array as a purge leaves it: contents dropped, its place in the text kept.
  uint32_t DroppedArray(int32_t location, uint32_t container = 0, bool drop = true) {
    uint32_t n = ObxObjGetNumber(ObxNewArray(doc_, 0, 1));
    ObxEntry* e = ObxDocEntry(doc_, n, false);
    e->location = location;
    e->container = container;
    if (drop) ObxEntryDropContents(doc_, e, false, n);
    return n;
  }
  // Chains the parts to the root, first part first.
  void Chain(std::initializer_list<uint32_t> parts) {
    ObxPosIndexReserve(doc_, true, root_);
    for (auto p = std::rbegin(parts); p != std::rend(parts); ++p) ObxPosIndexInsert(doc_, true, root_, *p);
  }
  uint32_t Take(int32_t location, uint32_t type = ObxTypeArray) {
    return ObxPosIndexTake(doc_, true, root_, location, type) & kNumberMask;
  }
  uint32_t RootWord() const { return kIndirectTableBit | root_ | (static_cast<uint32_t>(doc_->index) << 24); }
  ObxBlock& RootBlock() { return doc_->indirect.blocks[root_ / (doc_->blockBytes / 20)]; }

  ObxDoc* doc_ = nullptr;
  uint32_t root_ = 0;
};

TEST_F(PositionIndex, PartsComeBackByLocationAndTypeInAnyOrder) {
  uint32_t a = DroppedArray(100), b = DroppedArray(200), c = DroppedArray(300);
  const int32_t withParts = doc_->tableBytes;
  Chain({a, b, c});
  EXPECT_GT(doc_->tableBytes, withParts) << "the heads are counted";

  EXPECT_EQ(Take(200, ObxTypeDict), 0u) << "another type at the place";
  EXPECT_EQ(ObxPosIndexTake(doc_, false, a, 200, ObxTypeArray), 0u) << "another root";
  EXPECT_EQ(Take(200), b);
  EXPECT_EQ(Take(200), 0u) << "taken once";
  EXPECT_EQ(Take(100), a);
  EXPECT_EQ(Take(300), c);
  EXPECT_EQ(Take(300), 0u);
  EXPECT_EQ(RootBlock().heads, nullptr) << "emptied heads are freed";
  EXPECT_EQ(doc_->tableBytes, withParts);
  for (uint32_t n : {a, b, c}) EXPECT_FALSE(ObxDocEntry(doc_, n, false)->flags & kObxEntryChained);
}

TEST_F(PositionIndex, AForgottenPartLeavesTheRestOfItsChain) {
  uint32_t a = DroppedArray(100, RootWord()), b = DroppedArray(200, RootWord()), c = DroppedArray(300, RootWord());
  Chain({a, b, c});
  ObxPosIndexForget(doc_, b);  // found through its container
  EXPECT_FALSE(ObxDocEntry(doc_, b, false)->flags & kObxEntryChained);
  EXPECT_EQ(Take(200), 0u);
  EXPECT_EQ(Take(300), c);
  EXPECT_EQ(Take(100), a);
}

// A part whose root cannot be found ends its chain when it goes; its slot taken again and chained
// elsewhere is not reached through the old link.
TEST_F(PositionIndex, AStaleLinkEndsTheChain) {
  // Still in memory, so it can be destroyed without being read again.
  uint32_t a = DroppedArray(100), b = DroppedArray(200, 0, false);
  Chain({a, b});
  ObxPosIndexForget(doc_, b);
  const uint32_t docBits = static_cast<uint32_t>(doc_->index) << 24;
  ObxObjDestroy(ObxMakeValue(ObxTypeArray, false, ObxDocEntry(doc_, b, false)->generation, b | docBits));
  uint32_t again = DroppedArray(200);
  ASSERT_EQ(again, b) << "the freed slot is taken again";
  uint32_t other = ObxObjGetNumber(ObxNewDict(doc_, 1, 1));
  ObxPosIndexReserve(doc_, true, other);
  ObxPosIndexInsert(doc_, true, other, again);

  EXPECT_EQ(Take(200), 0u) << "the old link names the slot's former generation";
  EXPECT_EQ(Take(100), a);
  EXPECT_EQ(ObxPosIndexTake(doc_, true, other, 200, ObxTypeArray) & kNumberMask, again);
}

// A part read on its own stays in its chain; destroying it takes it out and keeps the rest.
TEST_F(PositionIndex, ADestroyedLoadedPartLeavesTheRestOfItsChain) {
  uint32_t a = DroppedArray(100, RootWord()), b = DroppedArray(200, RootWord(), false), c = DroppedArray(300, RootWord());
  Chain({a, b, c});
  const uint32_t docBits = static_cast<uint32_t>(doc_->index) << 24;
  ObxObjDestroy(ObxMakeValue(ObxTypeArray, false, ObxDocEntry(doc_, b, false)->generation, b | docBits));
  EXPECT_EQ(Take(300), c);
  EXPECT_EQ(Take(100), a);
}

}  // namespace
