#include "editor/images/jpeg/jpeg_idct.h"

#include <string.h>

#include "editor/images/jpeg/jpeg_decoder.h"

namespace {

// The factorisation's multipliers in 2^14 fixed point.
constexpr int32_t kFixBits = 14;
constexpr int32_t Fix(double x) { return int32_t(x * (1 << kFixBits) + 0.5); }
constexpr int32_t k1_414 = Fix(1.414213562);
constexpr int32_t k1_847 = Fix(1.847759065);
constexpr int32_t k1_082 = Fix(1.082392200);
constexpr int32_t k2_613 = Fix(2.613125930);

inline int32_t Mul(int32_t x, int32_t c) { return int32_t((int64_t(x) * c) >> kFixBits); }

// One 8-point inverse transform, of which only the first n inputs may be nonzero: the zero
// inputs fold away.
template <int n>
inline void Inverse8(const int32_t* in, int32_t inStep, int32_t* out, int32_t outStep) {
    const int32_t x0 = in[0];
    if (n == 1) {
        for (int i = 0; i < 8; i++)
            out[i * outStep] = x0;
        return;
    }
    const int32_t x1 = in[inStep];
    const int32_t x2 = n > 2 ? in[2 * inStep] : 0;
    const int32_t x3 = n > 3 ? in[3 * inStep] : 0;
    const int32_t x4 = n > 4 ? in[4 * inStep] : 0;
    const int32_t x5 = n > 5 ? in[5 * inStep] : 0;
    const int32_t x6 = n > 6 ? in[6 * inStep] : 0;
    const int32_t x7 = n > 6 ? in[7 * inStep] : 0;

    // Even part.
    const int32_t e10 = x0 + x4;
    const int32_t e11 = x0 - x4;
    const int32_t e13 = x2 + x6;
    const int32_t e12 = Mul(x2 - x6, k1_414) - e13;
    const int32_t e0 = e10 + e13;
    const int32_t e3 = e10 - e13;
    const int32_t e1 = e11 + e12;
    const int32_t e2 = e11 - e12;

    // Odd part.
    const int32_t z13 = x5 + x3;
    const int32_t z10 = x5 - x3;
    const int32_t z11 = x1 + x7;
    const int32_t z12 = x1 - x7;
    const int32_t o7 = z11 + z13;
    const int32_t o11 = Mul(z11 - z13, k1_414);
    const int32_t z5 = Mul(z10 + z12, k1_847);
    const int32_t o10 = Mul(z12, k1_082) - z5;
    const int32_t o12 = z5 - Mul(z10, k2_613);
    const int32_t o6 = o12 - o7;
    const int32_t o5 = o11 - o6;
    const int32_t o4 = o10 + o5;

    out[0 * outStep] = e0 + o7;
    out[7 * outStep] = e0 - o7;
    out[1 * outStep] = e1 + o6;
    out[6 * outStep] = e1 - o6;
    out[2 * outStep] = e2 + o5;
    out[5 * outStep] = e2 - o5;
    out[4 * outStep] = e3 + o4;
    out[3 * outStep] = e3 - o4;
}

// The transform's outputs are samples times 8 << kJpegIdctFractionBits.
constexpr int32_t kOutputShift = 3 + kJpegIdctFractionBits;

inline uint8_t Sample(int32_t x) {
    x >>= kOutputShift;
    return uint8_t(x < 0 ? 0 : x > 255 ? 255 : x);
}

// The column pass over the first columns, each with only its first rows inputs.
template <int rows>
void ColumnPass(const int32_t* block, int columns, int32_t* work) {
    for (int c = 0; c < columns; c++)
        Inverse8<rows>(block + c, 8, work + c, 8);
}

// The row pass, each row with only its first columns inputs.
template <int columns>
void RowPass(const int32_t* work, uint8_t* out, int32_t stride) {
    for (int r = 0; r < 8; r++) {
        int32_t samples[8];
        Inverse8<columns>(work + r * 8, 1, samples, 1);
        uint8_t* row = out + r * stride;
        for (int i = 0; i < 8; i++)
            row[i] = Sample(samples[i]);
    }
}

}  // namespace

void JpegInverseTransform(int32_t* block, int rows, int columns, uint8_t* out, int32_t stride) {
    // The level shift and the rounding of the outputs ride on the DC term.
    block[0] += (128 * 2 + 1) << (kOutputShift - 1);
    if (rows == 1 && columns == 1) {
        const uint8_t sample = Sample(block[0]);
        for (int r = 0; r < 8; r++)
            memset(out + r * stride, sample, 8);
        return;
    }
    // Seven columns take the full row transform, which reads the eighth.
    if (columns == 7)
        columns = 8;
    int32_t work[64];
    switch (rows) {
    case 1: ColumnPass<1>(block, columns, work); break;
    case 2: ColumnPass<2>(block, columns, work); break;
    case 3: ColumnPass<3>(block, columns, work); break;
    case 4: ColumnPass<4>(block, columns, work); break;
    case 5: ColumnPass<5>(block, columns, work); break;
    case 6: ColumnPass<6>(block, columns, work); break;
    default: ColumnPass<8>(block, columns, work); break;
    }
    switch (columns) {
    case 1: RowPass<1>(work, out, stride); break;
    case 2: RowPass<2>(work, out, stride); break;
    case 3: RowPass<3>(work, out, stride); break;
    case 4: RowPass<4>(work, out, stride); break;
    case 5: RowPass<5>(work, out, stride); break;
    case 6: RowPass<6>(work, out, stride); break;
    default: RowPass<8>(work, out, stride); break;
    }
}
