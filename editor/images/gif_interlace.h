#pragma once
// The four passes in which an interlaced GIF image stores its rows.

#include <stdint.h>

// Pass p holds the rows kGifPassStart[p], + kGifPassStep[p], ... of the image.
constexpr int32_t kGifPassStart[4] = {0, 4, 2, 1};
constexpr int32_t kGifPassStep[4] = {8, 8, 4, 2};
