#pragma once
// A photo-like picture for the JPEG benchmarks: smooth shading, edges and fine texture, so that
// every coefficient band and every code length turns up. A binary PPM.

#include <stdint.h>

#include <algorithm>
#include <string>

inline std::string PhotoLikePpm(int32_t width, int32_t height) {
    std::string ppm = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    const size_t head = ppm.size();
    ppm.resize(head + size_t(width) * size_t(height) * 3);
    uint32_t noise = 1;
    for (int32_t y = 0; y < height; y++) {
        for (int32_t x = 0; x < width; x++) {
            noise = noise * 1664525 + 1013904223;
            const int32_t grain = int32_t(noise >> 27) - 16;
            const int32_t tile = ((x / 97 + y / 61) & 1) ? 40 : 0;
            const size_t at = head + (size_t(y) * size_t(width) + size_t(x)) * 3;
            ppm[at] = char(std::clamp(x * 200 / width + tile + grain, 0, 255));
            ppm[at + 1] = char(std::clamp(y * 220 / height + grain / 2, 0, 255));
            ppm[at + 2] = char(std::clamp(128 + ((x * x + y * 3) >> 9 & 63) - tile + grain, 0, 255));
        }
    }
    return ppm;
}
