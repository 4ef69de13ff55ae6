// A long run of reads, changes through fresh and held values, purges and saves under a small
// budget, checked step by step against a model of what every value must read.

#include <array>
#include <random>
#include <string>
#include <vector>

#include "doclib/support/objects/obx_document.h"
#include "doclib/support/objects/obx_values.h"
#include "doclib/tests/filter_test_support.h"
#include "obx_purge.h"

namespace {

constexpr int kObjects = 1200;
// Only these are changed through fresh values, so the table blocks of the rest stay as the file
// has them.
constexpr int kChanged = 400;
constexpr int32_t kBudget = 60000;

QKAtom A(const char* k) { return QKAtomFromString(k); }

// Object i is << /List [a b c] /Deep << /Inner [v] >> >>, both parts direct.
struct Expected {
  std::array<int32_t, 3> list;
  int32_t inner;
};

// Values held across purges and saves: the part, and which item and place it stands for.
struct Held {
  ObxObj part;
  int item;
  bool inner;
};

class PurgeModel : public DocumentTest {
 protected:
  // A made document after a full save that adopts its file, so that it reads its table from the
  // file lazily and unchanged blocks are rebuilt from there.
  ObxDoc* MakeAdopted(const std::string& path) {
    gObx->budget = 1 << 28;
    ObxDoc* made = ObxDocCreate(1);
    ObxObj all = ObxNewArray(made, 1, kObjects);
    ObxDictPut(ObxDocGetRoot(made), A("Objs"), all);
    for (int i = 0; i < kObjects; i++) {
      model_.push_back({{i, i + 1, i + 2}, -i});
      ObxObj d = ObxNewDict(made, 1, 2);
      ObxObj list = ObxNewArray(made, 0, 3);
      for (int k = 0; k < 3; k++) ObxArrayPut(list, k, ObxNewInteger(made, 0, model_[i].list[k]));
      ObxObj deep = ObxNewDict(made, 0, 1);
      ObxObj inner = ObxNewArray(made, 0, 1);
      ObxArrayPut(inner, 0, ObxNewInteger(made, 0, model_[i].inner));
      ObxDictPut(deep, A("Inner"), inner);
      ObxDictPut(d, A("List"), list);
      ObxDictPut(d, A("Deep"), deep);
      ObxArrayPut(all, i, d);
    }
    Save(made, path, kObxSaveFull | kObxSaveAdopt);
    EXPECT_GE(made->lazyBase, 0);
    gObx->budget = kBudget;
    return made;
  }

  static ObxObj Item(ObxDoc* doc, int i) { return ObxArrayGet(ObxDictGet(ObxDocGetRoot(doc), A("Objs")), i); }
  static ObxObj List(ObxDoc* doc, int i) { return ObxDictGet(Item(doc, i), A("List")); }
  static ObxObj Inner(ObxDoc* doc, int i) { return ObxDictGet(ObxDictGet(Item(doc, i), A("Deep")), A("Inner")); }

  void Check(ObxDoc* doc, int i) {
    ObxObj list = List(doc, i);
    ASSERT_EQ(ObxArrayLength(list), 3) << i;
    for (int k = 0; k < 3; k++) ASSERT_EQ(ObxIntegerValue(ObxArrayGet(list, k)), model_[i].list[k]) << i;
    ASSERT_EQ(ObxIntegerValue(ObxArrayGet(Inner(doc, i), 0)), model_[i].inner) << i;
  }

  void CheckEverything(ObxDoc* doc) {
    for (int i = 0; i < kObjects; i++) ASSERT_NO_FATAL_FAILURE(Check(doc, i));
  }

  void Save(ObxDoc* doc, const std::string& path, uint32_t flags) { ASSERT_EQ(SaveTo(doc, path, flags), 0); }

  std::vector<Expected> model_;
};

TEST_F(PurgeModel, EveryValueReadsAsTheModelSaysThroughPurgesAndSaves) {
  const std::string path = PathOf("model.pdf");
  ObxDoc* doc = MakeAdopted(path);
  std::mt19937 random(20261216);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); };
  std::vector<Held> held;
  int copies = 0;

  for (int step = 0; step < 6000; step++) {
    const int i = pick(kObjects);
    const int c = pick(kChanged);
    int32_t v = pick(100000) - 50000;
    switch (pick(20)) {
      case 0: case 1: case 2: case 3: case 4: case 5:
        ASSERT_NO_FATAL_FAILURE(Check(doc, i)) << "step " << step;
        break;
      case 6: case 7: case 8: {
        int k = pick(3);
        ObxArrayPut(List(doc, c), k, ObxNewInteger(doc, 0, v));
        model_[c].list[k] = v;
        break;
      }
      case 9: case 10:
        ObxArrayPut(Inner(doc, c), 0, ObxNewInteger(doc, 0, v));
        model_[c].inner = v;
        break;
      case 11: case 12:
        if (held.size() < 24) {
          const bool inner = pick(2) != 0;
          held.push_back({inner ? Inner(doc, i) : List(doc, i), i, inner});
        }
        break;
      case 13: case 14: {
        // A held value reads its part; a change through it reaches the object it belongs to.
        if (held.empty()) break;
        Held& h = held[pick(static_cast<int>(held.size()))];
        int k = h.inner ? 0 : pick(3);
        ASSERT_EQ(ObxIntegerValue(ObxArrayGet(h.part, k)), h.inner ? model_[h.item].inner : model_[h.item].list[k])
            << "step " << step;
        if (h.item >= kChanged) break;
        ObxArrayPut(h.part, k, ObxNewInteger(doc, 0, v));
        (h.inner ? model_[h.item].inner : model_[h.item].list[k]) = v;
        break;
      }
      case 15: case 16: case 17:
        ObxObjPurge(Item(doc, i));
        break;
      case 18:
        if (step % 7 == 0) {
          ASSERT_NO_FATAL_FAILURE(Save(doc, path, 0)) << "incremental at step " << step;
        }
        break;
      case 19:
        if (step % 11 == 0 && copies < 3) {
          std::string copy = PathOf("copy" + std::to_string(copies++) + ".pdf");
          ASSERT_NO_FATAL_FAILURE(Save(doc, copy, kObxSaveFull));
          ObxDoc* other = Open(copy);
          ASSERT_NE(other, nullptr);
          ASSERT_NO_FATAL_FAILURE(CheckEverything(other)) << "copy at step " << step;
          ObxDocClose(other);
        }
        break;
    }
    // Parts of the objects in use lie in every table block, which then all stay: the bound is loose.
    ASSERT_LT(doc->contentBytes + doc->tableBytes, 2 * kBudget) << "step " << step;
  }
  EXPECT_GT(copies, 0);
  ASSERT_NO_FATAL_FAILURE(CheckEverything(doc));
  // Every held value still names its part of its object.
  for (const Held& h : held) {
    ObxObj now = h.inner ? Inner(doc, h.item) : List(doc, h.item);
    EXPECT_EQ(now.b, h.part.b) << h.item;
  }
  ASSERT_NO_FATAL_FAILURE(Save(doc, path, 0));
  ObxDocClose(doc);
  doc = Open(path);
  ASSERT_NE(doc, nullptr);
  ASSERT_NO_FATAL_FAILURE(CheckEverything(doc));
  ObxDocClose(doc);
}

}  // namespace
