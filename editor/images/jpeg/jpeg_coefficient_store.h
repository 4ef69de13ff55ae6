#pragma once
// The coefficient stores of progressive images, in decoding and encoding alike: 65 entries per
// block, the quantised coefficients in zigzag order and the highest position holding one, as
// signed bytes where the component's quantisers allow and 16-bit values otherwise.

#include <stdint.h>

#include "editor/images/jpeg/jpeg_codec_context.h"

// 1 when every quantiser of the table (zigzag order) keeps the coefficients within a signed
// byte, else 2.
int32_t JpegCoefficientBytes(const uint16_t quant[64]);

// The store's bytes for the component's blocks.
inline int64_t JpegStoreSize(const JpegComponent& component) {
    return int64_t(component.blocksWide) * component.blocksHigh * 65 * component.coefficientBytes;
}

class TStoredBlock {
public:
    TStoredBlock(const JpegComponent& component, int32_t row, int32_t column)
        : bytes(component.coefficientBytes) {
        const int64_t index = (int64_t(row) * component.blocksWide + column) * 65;
        at = static_cast<uint8_t*>(component.coefficients) + index * bytes;
    }
    // Values beyond the entry's width wrap, as only damaged data makes them.
    int32_t Get(int32_t k) const {
        return bytes == 1 ? reinterpret_cast<const int8_t*>(at)[k] : reinterpret_cast<const int16_t*>(at)[k];
    }
    void Set(int32_t k, int32_t value) {
        if (bytes == 1)
            reinterpret_cast<int8_t*>(at)[k] = int8_t(value);
        else
            reinterpret_cast<int16_t*>(at)[k] = int16_t(value);
    }
    int32_t Highest() const { return Get(64); }
    void Reach(int32_t k) {
        if (k > Get(64))
            Set(64, k);
    }

private:
    int32_t bytes;
    uint8_t* at;
};
