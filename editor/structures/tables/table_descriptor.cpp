/*
 * ScaleRounded scales x by y / z; for example, 7, 3, 2 gives (21 + 1) / 2 = 11.
 */
#include "editor/structures/tables/table_descriptor.h"

int32_t ScaleRounded(int32_t x, int32_t y, int32_t z) {
    if (x >= 32768)
        return (x / z) * y;
    if (y < 32768)
        return (x * y + z / 2) / z;
    return x * (y / z);
}
