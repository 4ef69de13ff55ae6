#include "editor/foundation/drawing/inverse_color_map.h"

#include <string.h>

#include <new>

namespace {

constexpr int kCells = 32768;
constexpr uint8_t kUnknown = 255;

// One forward and one backward sweep along the 32 cells from first, stride apart: a cell
// takes the carried entry when it is nearer than its own.
void Sweep(uint8_t* map, uint8_t* distance, int first, int stride)
{
    for (int direction : {1, -1}) {
        int d = kUnknown;
        uint8_t index = 0;
        for (int i = 0; i < 32; i++) {
            const int cell = first + stride * (direction > 0 ? i : 31 - i);
            if (d != kUnknown)
                d++;
            if (d < distance[cell]) {
                distance[cell] = uint8_t(d);
                map[cell] = index;
            } else {
                d = distance[cell];
                index = map[cell];
            }
        }
    }
}

}  // namespace

int CInverseColorMap::Build(const PALETTEENTRY* entries, int count)
{
    if (entries == nullptr || count < 1)
        return 0;
    std::unique_ptr<uint8_t[]> newMap(new (std::nothrow) uint8_t[kCells]());
    std::unique_ptr<uint8_t[]> distance(new (std::nothrow) uint8_t[kCells]);
    if (!newMap || !distance)
        return 0;
    memset(distance.get(), kUnknown, kCells);
    if (count > 256)
        count = 256;
    // Lower indexes are written last, so the lowest index of a cell wins.
    for (int i = 255; i >= 0; i--) {
        const PALETTEENTRY black = {0, 0, 0, 0};
        const PALETTEENTRY& e = i < count ? entries[i] : black;
        const int cell = Cell(e.peRed, e.peGreen, e.peBlue);
        newMap[cell] = uint8_t(i < count ? i : count - 1);
        distance[cell] = 0;
    }
    // Green, then red, then blue: per-axis sweeps give the distance in cell steps.
    for (int r = 0; r < 32; r++)
        for (int b = 0; b < 32; b++)
            Sweep(newMap.get(), distance.get(), r * 1024 + b, 32);
    for (int g = 0; g < 32; g++)
        for (int b = 0; b < 32; b++)
            Sweep(newMap.get(), distance.get(), g * 32 + b, 1024);
    for (int r = 0; r < 32; r++)
        for (int g = 0; g < 32; g++)
            Sweep(newMap.get(), distance.get(), r * 1024 + g * 32, 1);
    map = std::move(newMap);
    return 1;
}
