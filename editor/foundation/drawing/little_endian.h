#pragma once
// Reading the little-endian fields of image and palette files from their bytes.

#include <cstdint>

// The value of the count (1 to 4) bytes at p, least significant first.
inline uint32_t ReadLittleEndian(const uint8_t* p, int count)
{
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; i--)
        value = value << 8 | p[i];
    return value;
}
