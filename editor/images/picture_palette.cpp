#include "editor/images/picture_palette.h"

#include <algorithm>
#include <array>
#include <unordered_set>
#include <vector>

#include "editor/foundation/drawing/dib.h"

namespace {

constexpr int kMostEntries = 256;

// The colours of a median cut are counted at 5 bits a channel: 32768 cells, each keeping the
// sums of its full colours so that an entry is the mean of the colours it stands for.
constexpr int kCellBits = 5;
constexpr int kCells = 1 << (3 * kCellBits);

struct TCell {
    uint64_t count = 0;
    uint64_t sum[3] = {};  // red, green, blue
};

int CellOf(int red, int green, int blue)
{
    constexpr int drop = 8 - kCellBits;
    return (red >> drop) << (2 * kCellBits) | (green >> drop) << kCellBits | (blue >> drop);
}

int Channel(int cell, int channel)
{
    return cell >> (kCellBits * (2 - channel)) & ((1 << kCellBits) - 1);
}

// A box of cells: the bounds of each channel, inclusive.
struct TBox {
    int low[3];
    int high[3];
    uint64_t count = 0;
    int longest = 0;  // the channel of the widest bounds

    template <typename Visit>
    void ForEachCell(Visit visit) const
    {
        for (int r = low[0]; r <= high[0]; r++)
            for (int g = low[1]; g <= high[1]; g++)
                for (int b = low[2]; b <= high[2]; b++)
                    visit(r << (2 * kCellBits) | g << kCellBits | b);
    }
};

// Narrows the box to the cells that hold colours and counts them.
void Shrink(TBox& box, const std::vector<TCell>& cells)
{
    int low[3] = {31, 31, 31}, high[3] = {0, 0, 0};
    uint64_t count = 0;
    box.ForEachCell([&](int cell) {
        if (cells[size_t(cell)].count == 0)
            return;
        count += cells[size_t(cell)].count;
        for (int c = 0; c < 3; c++) {
            low[c] = std::min(low[c], Channel(cell, c));
            high[c] = std::max(high[c], Channel(cell, c));
        }
    });
    box.count = count;
    if (count == 0)
        return;
    for (int c = 0; c < 3; c++)
        box.low[c] = low[c], box.high[c] = high[c];
    box.longest = 0;
    for (int c = 1; c < 3; c++) {
        if (box.high[c] - box.low[c] > box.high[box.longest] - box.low[box.longest])
            box.longest = c;
    }
}

// Splits the box across its longest channel where half its colours lie below; false for a box
// of one cell.
bool Split(TBox& box, TBox& upper, const std::vector<TCell>& cells)
{
    const int c = box.longest;
    if (box.high[c] == box.low[c])
        return false;
    std::array<uint64_t, 1 << kCellBits> counts{};
    box.ForEachCell([&](int cell) { counts[size_t(Channel(cell, c))] += cells[size_t(cell)].count; });
    uint64_t below = 0;
    int at = box.low[c];
    // The last plane of the lower half: at least one plane on each side.
    for (; at < box.high[c] - 1; at++) {
        below += counts[size_t(at)];
        if (below * 2 >= box.count)
            break;
    }
    upper = box;
    box.high[c] = at;
    upper.low[c] = at + 1;
    Shrink(box, cells);
    Shrink(upper, cells);
    return true;
}

int MedianCut(const CDIB& picture, unsigned char* rgb)
{
    std::vector<TCell> cells(kCells);
    for (int y = 0; y < picture.GetAbsHeight(); y++) {
        const uint8_t* p = picture.GetPixelAddress(0, y);
        for (int x = 0; x < picture.GetWidth(); x++, p += 4) {
            TCell& cell = cells[size_t(CellOf(p[2], p[1], p[0]))];
            cell.count++;
            cell.sum[0] += p[2], cell.sum[1] += p[1], cell.sum[2] += p[0];
        }
    }
    std::vector<TBox> boxes(1, TBox{{0, 0, 0}, {31, 31, 31}});
    Shrink(boxes[0], cells);
    // The box of the most colours that can still be split is split next.
    std::vector<bool> whole(1, false);
    while (int(boxes.size()) < kMostEntries) {
        int chosen = -1;
        for (size_t i = 0; i < boxes.size(); i++) {
            if (!whole[i] && (chosen < 0 || boxes[i].count > boxes[size_t(chosen)].count))
                chosen = int(i);
        }
        if (chosen < 0)
            break;
        TBox upper{};
        if (!Split(boxes[size_t(chosen)], upper, cells)) {
            whole[size_t(chosen)] = true;
            continue;
        }
        boxes.push_back(upper);
        whole.push_back(false);
    }
    int count = 0;
    for (const TBox& box : boxes) {
        uint64_t n = 0, sum[3] = {};
        box.ForEachCell([&](int cell) {
            n += cells[size_t(cell)].count;
            for (int c = 0; c < 3; c++)
                sum[c] += cells[size_t(cell)].sum[c];
        });
        if (n == 0)
            continue;
        for (int c = 0; c < 3; c++)
            rgb[3 * count + c] = uint8_t((sum[c] + n / 2) / n);
        count++;
    }
    return count;
}

}  // namespace

int MakePicturePalette(const CDIB& picture, unsigned char rgb[3 * 256])
{
    if (picture.GetBitCount() != 32 || picture.GetBits() == nullptr)
        return 0;
    std::unordered_set<uint32_t> colours;
    for (int y = 0; y < picture.GetAbsHeight() && colours.size() <= size_t(kMostEntries); y++) {
        const uint8_t* p = picture.GetPixelAddress(0, y);
        for (int x = 0; x < picture.GetWidth() && colours.size() <= size_t(kMostEntries); x++, p += 4)
            colours.insert(uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
    }
    if (colours.size() > size_t(kMostEntries))
        return MedianCut(picture, rgb);
    std::vector<uint32_t> sorted(colours.begin(), colours.end());
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 0; i < sorted.size(); i++) {
        rgb[3 * i] = uint8_t(sorted[i] >> 16);
        rgb[3 * i + 1] = uint8_t(sorted[i] >> 8);
        rgb[3 * i + 2] = uint8_t(sorted[i]);
    }
    return int(sorted.size());
}
