/*
 * Tests TRunArray, a sequence of (length, value) runs over reference-counted values, and
 * TLinkRunArray. Runs() flattens an array so expected layouts can be written as R lists. The tests
 * cover resizing at a boundary, replacing and deleting ranges with merging of equal neighbours,
 * and reference counts taken and released by runs. They also cover copying a range from another
 * array, capacity growth and later shrinking, and a long seeded edit sequence checked character by
 * character.
 */
#include "editor/model/text/run_array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "editor/model/html/attribute_bundle.h"

namespace {

// A counted value that run arrays can hold without fonts.
class TValue : public TRefCntObject {};

// The runs as (length, value) pairs.
std::vector<std::pair<long, MRefCounted*>> Runs(const TRunArray& runs) {
    std::vector<std::pair<long, MRefCounted*>> out;
    for (long i = 0; i < runs.GetRunCount(); ++i)
        out.emplace_back(runs.LengthAt(i), runs.ValueAt(i));
    return out;
}

using R = std::vector<std::pair<long, MRefCounted*>>;

}  // namespace

TEST(RunArrays, ResizeAtLeansToTheRunBeforeOrAfter) {
    TValue a, b;
    TRunArray runs;
    runs.SetRun(0, 0, 5, &a, nullptr);
    runs.SetRun(5, 5, 5, &b, nullptr);
    // At the boundary 5, a last argument of 1 grows the run before it, a, to 5+3 = 8; 0 grows the
    // run after it, b.
    runs.ResizeAt(5, 3, 1);
    EXPECT_EQ(Runs(runs), (R{{8, &a}, {5, &b}}));
    runs.ResizeAt(8, 3, 0);
    EXPECT_EQ(Runs(runs), (R{{8, &a}, {8, &b}}));
    EXPECT_EQ(runs.GetTotal(), 16);
}

TEST(RunArrays, RestylingMergesWithEqualNeighboursAndSplitsRuns) {
    TValue a, b;
    TRunArray runs;
    runs.SetRun(0, 0, 10, &a, nullptr);
    // Replacing 3..6 of a 10-character run of a with b splits a in two, so two runs hold a.
    runs.SetRun(3, 6, 3, &b, nullptr);
    EXPECT_EQ(Runs(runs), (R{{3, &a}, {3, &b}, {4, &a}}));
    EXPECT_EQ(a.GetReferenceCount(), 2);
    runs.SetRun(3, 6, 3, &a, nullptr);
    EXPECT_EQ(Runs(runs), (R{{10, &a}}));
    // Setting the middle back to a merges the three runs into one and releases b.
    EXPECT_EQ(b.GetReferenceCount(), 0);
    runs.SetRun(0, 0, 4, &b, nullptr);
    runs.SetRun(14, 14, 4, &a, nullptr);
    EXPECT_EQ(Runs(runs), (R{{4, &b}, {14, &a}}));
    // Deleting a whole run between two equal ones leaves one run.
    runs.SetRun(4, 6, 2, &b, nullptr);
    runs.SetRun(0, 4, 4, &a, nullptr);
    EXPECT_EQ(Runs(runs), (R{{4, &a}, {2, &b}, {12, &a}}));
    runs.DeleteRange(4, 6);
    EXPECT_EQ(Runs(runs), (R{{16, &a}}));
    runs.DeleteRange(0, runs.GetTotal());
    EXPECT_EQ(runs.GetRunCount(), 0);
    EXPECT_EQ(runs.GetTotal(), 0);
    EXPECT_EQ(runs.GetRun(0, nullptr, nullptr, nullptr, nullptr), nullptr);
    // With every run gone, no reference to a remains.
    EXPECT_EQ(a.GetReferenceCount(), 0);
}

TEST(RunArrays, LinkRunsMergeAlikeBundlesAndPlainRunsDoNot) {
    TValue a;
    TAttributeBundle* one = new TAttributeBundle;
    TAttributeBundle* two = new TAttributeBundle;
    one->SetText(31, "a.html", 1);
    two->SetText(31, "a.html", 1);
    TCountedRef hold1(one), hold2(two);
    TRunArray plain;
    TLinkRunArray links;
    for (TRunArray* runs : {&plain, static_cast<TRunArray*>(&links)}) {
        runs->SetRun(0, 0, 3, &a, one);
        runs->SetRun(3, 3, 3, &a, two);
    }
    // The plain array keeps the two runs apart even though the bundles match in content; the link
    // array merges them into one run.
    EXPECT_EQ(plain.GetRunCount(), 2);
    EXPECT_EQ(links.GetRunCount(), 1);
}

TEST(RunArrays, ReplaceFromRunsCutsTheSourceAndTheCapacityHalvesLate) {
    TValue v[40];
    TRunArray runs(16);
    for (int i = 0; i < 20; ++i)
        runs.SetRun(runs.GetTotal(), runs.GetTotal(), 2, &v[i], nullptr);
    // 20 runs outgrow the initial capacity of 16, which doubles to 32.
    EXPECT_EQ(runs.GetCapacity(), 32);
    TRunArray copy;
    // The source range 3..8 cuts v[1] (2..4) to its last character, then takes v[2] and v[3]
    // whole.
    copy.ReplaceFromRuns(0, 0, &runs, 3, 8);
    EXPECT_EQ(Runs(copy), (R{{1, &v[1]}, {2, &v[2]}, {2, &v[3]}}));
    // Keeping 3 runs leaves the capacity at 32; only at 2 runs does it halve to 16.
    runs.DeleteRange(0, 34);
    EXPECT_EQ(runs.GetRunCount(), 3);
    EXPECT_EQ(runs.GetCapacity(), 32);
    runs.DeleteRange(0, 2);
    EXPECT_EQ(runs.GetCapacity(), 16);
    runs.CheckInvariant();
}

// Runs that span many storage blocks: seeded edits at the front, middle and end of a long array,
// checked character by character against the value each character should carry.
TEST(RunArrays, LongArraysKeepEveryRunThroughEditsAnywhere) {
    TValue v[7];
    TRunArray runs;
    std::vector<MRefCounted*> model;
    auto check = [&](int step) {
        ASSERT_EQ(runs.GetTotal(), long(model.size())) << "step " << step;
        long at = 0;
        for (long i = 0; i < runs.GetRunCount(); ++i) {
            ASSERT_GT(runs.LengthAt(i), 0) << "step " << step;
            if (i > 0)
                ASSERT_NE(runs.ValueAt(i), runs.ValueAt(i - 1)) << "equal neighbours stay apart, step " << step;
            for (long n = 0; n < runs.LengthAt(i); ++n, ++at)
                ASSERT_EQ(runs.ValueAt(i), model[size_t(at)]) << "step " << step << " offset " << at;
        }
    };
    // Alternating values keep neighbours apart: 3,000 runs fill several blocks.
    for (int i = 0; i < 3000; ++i) {
        // 3,000 runs of lengths 1 to 3 make 6,000 characters. Alternating v[0] and v[1] keeps
        // neighbours from merging.
        long length = 1 + i % 3;
        runs.SetRun(runs.GetTotal(), runs.GetTotal(), length, &v[i % 2], nullptr);
        model.insert(model.end(), size_t(length), &v[i % 2]);
    }
    check(-1);
    uint32_t seed = 12345;
    // A linear congruential step gives the same sequence on every run. Only bits above the lowest
    // 8 feed the modulus.
    auto next = [&seed](long below) {
        seed = seed * 1103515245u + 12345u;
        return long((seed >> 8) % uint32_t(below));
    };
    for (int step = 0; step < 400; ++step) {
        long total = runs.GetTotal();
        long start = next(total + 1);
        // Every fifth step spans up to 899 characters, so edits cross storage blocks. Every third
        // step deletes; the rest replace the range with 1 to 20 characters of a random value.
        long end = std::min(total, start + next(step % 5 == 0 ? 900 : 12));
        if (step % 3 == 2) {
            runs.DeleteRange(start, end);
            model.erase(model.begin() + start, model.begin() + end);
        } else {
            long length = 1 + next(20);
            MRefCounted* value = &v[next(7)];
            runs.SetRun(start, end, length, value, nullptr);
            model.erase(model.begin() + start, model.begin() + end);
            model.insert(model.begin() + start, size_t(length), value);
        }
        check(step);
    }
    runs.CheckInvariant();
    runs.DeleteRange(0, runs.GetTotal());
    EXPECT_EQ(runs.GetRunCount(), 0);
    // Once the array is empty, every reference the runs took has been released.
    for (TValue& value : v)
        EXPECT_EQ(value.GetReferenceCount(), 0);
}
