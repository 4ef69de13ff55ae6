/*
 * Checks CInverseColorMap, whose Build takes palette entries and whose Lookup turns a colour into
 * a palette index. The first test builds random palettes of several sizes. It compares each of the
 * 32 by 32 by 32 cells against a brute-force search for the entries the fewest cell steps away.
 * The other tests check that entries sharing a cell give the lowest index and that an empty or
 * null palette is refused. Lookup takes its components in blue, green, red order.
 */
#include "editor/foundation/drawing/inverse_color_map.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <vector>

#include "testing/fuzz_mutator.h"

namespace {

struct Seed {
    int r, g, b;  // cell coordinates
    int index;
};

// City-block distance between a seed's cell and a cell: seed (5,5,5) to cell (6,4,5) is 2.
int Steps(const Seed& s, int r, int g, int b) { return abs(s.r - r) + abs(s.g - g) + abs(s.b - b); }

// Every cell holds an entry at the least number of cell steps, checked against all entries.
TEST(InverseColorMap, EveryCellHoldsANearestEntry)
{
    FuzzMutator random(1139);
    // Sizes run from a single entry to a full palette of 256, with 255 just short of it.
    for (int count : {1, 2, 7, 16, 255, 256}) {
        std::vector<PALETTEENTRY> entries;
        for (int i = 0; i < count; i++)
            entries.push_back(PALETTEENTRY{uint8_t(random.Below(256)), uint8_t(random.Below(256)),
                                           uint8_t(random.Below(256)), 0});
        CInverseColorMap map;
        ASSERT_EQ(map.Build(entries.data(), count), 1);
        std::vector<Seed> seeds;
        for (int i = 0; i < count; i++)
            seeds.push_back(Seed{entries[i].peRed >> 3, entries[i].peGreen >> 3, entries[i].peBlue >> 3, i});
        // A short palette also offers black under index count - 1, the index the map is expected
        // to give that cell.
        if (count < 256)
            seeds.push_back(Seed{0, 0, 0, count - 1});  // the missing entries are black
        int wrong = 0;
        for (int r = 0; r < 32; r++) {
            for (int g = 0; g < 32; g++) {
                for (int b = 0; b < 32; b++) {
                    // Larger than any real distance, which is at most 3 * 31 = 93.
                    int best = 1000;
                    for (const Seed& s : seeds)
                        best = std::min(best, Steps(s, r, g, b));
                    // Shifting back by 3 gives the cell's lowest value, e.g. cell 25 becomes 200.
                    const int chosen = map.Lookup(uint8_t(b << 3), uint8_t(g << 3), uint8_t(r << 3));
                    bool found = false;
                    for (const Seed& s : seeds)
                        found = found || (s.index == chosen && Steps(s, r, g, b) == best);
                    wrong += !found;
                }
            }
        }
        EXPECT_EQ(wrong, 0) << count;
    }
}

TEST(InverseColorMap, EntriesOfOneCellGiveTheLowestIndex)
{
    const std::vector<PALETTEENTRY> entries = {{200, 10, 10, 0}, {40, 40, 40, 0}, {41, 42, 43, 0}, {0, 0, 255, 0}};
    CInverseColorMap map;
    ASSERT_EQ(map.Build(entries.data(), int(entries.size())), 1);
    // Entries 1 and 2 both fall in cell (5,5,5), since 40 through 43 shifted by 3 are all 5; index
    // 1 wins.
    EXPECT_EQ(map.Lookup(43, 42, 41), 1);
    EXPECT_EQ(map.Lookup(10, 10, 200), 0);
    EXPECT_EQ(map.Lookup(255, 0, 0), 3);
    // Black is no entry, but the missing entries fill its cell with the last index.
    EXPECT_EQ(map.Lookup(0, 0, 0), 3);
}

TEST(InverseColorMap, NoEntriesIsRefused)
{
    CInverseColorMap map;
    const PALETTEENTRY one = {1, 2, 3, 0};
    EXPECT_EQ(map.Build(&one, 0), 0);
    EXPECT_EQ(map.Build(nullptr, 4), 0);
    // A map whose Build failed answers 0.
    EXPECT_EQ(map.Lookup(1, 2, 3), 0);
}

}  // namespace
