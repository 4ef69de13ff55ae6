#include "editor/images/jpeg/jpeg_coefficient_store.h"

namespace {

// The smallest quantiser of each zigzag position that keeps its coefficients within a signed
// byte.
const uint8_t kByteThresholds[64] = {
    9, 8, 8, 8, 7, 8, 8, 7, 7, 8, 9, 7, 7, 7, 9, 8, 8, 7, 7, 8, 8, 8, 7, 8, 7, 8, 7, 8, 8, 7, 7, 8,
    8, 7, 7, 8, 7, 7, 7, 9, 7, 7, 7, 7, 7, 8, 8, 7, 7, 7, 8, 7, 8, 7, 8, 7, 7, 8, 7, 7, 7, 7, 7, 7,
};

}  // namespace

int32_t JpegCoefficientBytes(const uint16_t quant[64]) {
    for (int k = 0; k < 64; k++) {
        if (quant[k] < kByteThresholds[k])
            return 2;
    }
    return 1;
}
