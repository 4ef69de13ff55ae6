// Growth and change costs of the core containers: the gap buffer makes runs of changes at one
// place cheap, the pointer and value arrays grow geometrically (beside the standard vector).

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "editor/foundation/objects/list.h"
#include "editor/foundation/objects/object_link_list.h"
#include "editor/foundation/objects/object_list.h"
#include "editor/foundation/objects/zq_array.h"

namespace {

std::vector<std::unique_ptr<TObject>> MakeObjects(int n) {
    std::vector<std::unique_ptr<TObject>> objects;
    for (int i = 0; i < n; ++i) objects.push_back(std::make_unique<TObject>());
    return objects;
}

// Typing into the middle of a long list: a run of insertions at one moving place.
void BM_ObjectListInsertionRun(benchmark::State& state) {
    auto objects = MakeObjects(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TObjectList list;
        for (size_t i = 0; i < objects.size(); ++i) list.InsertAt(objects[i].get(), static_cast<int>(i / 2));
        benchmark::DoNotOptimize(list.GetCount());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ObjectListInsertionRun)->RangeMultiplier(2)->Range(1 << 10, 1 << 16)->Complexity();

// A forward walk that removes each element as it is returned, telling the iterator each time.
void BM_ObjectListWalkAndRemove(benchmark::State& state) {
    auto objects = MakeObjects(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TObjectList list;
        for (auto& object : objects) list.AddLast(object.get());
        TIteratorPtr iter;
        iter.MakeFrom(&list, 0);
        while (iter->Next()) list.RemoveFirst();
        benchmark::DoNotOptimize(list.GetCount());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ObjectListWalkAndRemove)->Range(1 << 8, 1 << 14)->Complexity();

void BM_LinkListAppendAndWalk(benchmark::State& state) {
    auto objects = MakeObjects(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TObjectLinkList list;
        for (auto& object : objects) list.AddLast(object.get());
        TIteratorPtr iter;
        iter.MakeFrom(&list, 0);
        int seen = 0;
        while (iter->Next()) ++seen;
        benchmark::DoNotOptimize(seen);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LinkListAppendAndWalk)->Range(1 << 8, 1 << 14)->Complexity();

// Long runs of appends, 10,000 to 1,000,000: each must cost linear time, as the vector's do.
void BM_ListAppend(benchmark::State& state) {
    for (auto _ : state) {
        TList list;
        for (int64_t i = 0; i < state.range(0); ++i) list.Append(&list);
        benchmark::DoNotOptimize(list.GetCount());
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListAppend)->RangeMultiplier(10)->Range(10000, 1000000)->Arg(300000)->Arg(30000)->Complexity();

void BM_ZQArrayAppend(benchmark::State& state) {
    for (auto _ : state) {
        TZQArray<int> array;
        for (int64_t i = 0; i < state.range(0); ++i) array.Append(static_cast<int>(i));
        benchmark::DoNotOptimize(array.GetNumberOfValues());
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ZQArrayAppend)->RangeMultiplier(10)->Range(10000, 1000000)->Arg(300000)->Arg(30000)->Complexity();

void BM_StdVectorAppend(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<int> array;
        for (int64_t i = 0; i < state.range(0); ++i) array.push_back(static_cast<int>(i));
        benchmark::DoNotOptimize(array.data());
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StdVectorAppend)->RangeMultiplier(10)->Range(10000, 1000000)->Arg(300000)->Arg(30000)->Complexity();

}  // namespace
