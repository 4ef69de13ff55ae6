#include "editor/images/jpeg/jpeg_idct.h"

#include <string.h>

#include "editor/images/jpeg/jpeg_decoder.h"
#include "editor/images/jpeg/jpeg_vector.h"

namespace {

// The factorisation's multipliers in 2^14 fixed point.
constexpr int32_t kFixBits = 14;
constexpr int32_t Fix(double x) { return int32_t(x * (1 << kFixBits) + 0.5); }
constexpr int32_t k1_414 = Fix(1.414213562);
constexpr int32_t k1_847 = Fix(1.847759065);
constexpr int32_t k1_082 = Fix(1.082392200);
constexpr int32_t k2_613 = Fix(2.613125930);

inline int32_t Mul(int32_t x, int32_t c) { return int32_t((int64_t(x) * c) >> kFixBits); }

// The same product in 32-bit lanes: with x = h * 2^14 + l (0 <= l < 2^14), the floor of
// x * c / 2^14 is h * c plus the floor of l * c / 2^14, and neither product leaves 32 bits.
JPEG_VECTOR_TARGET inline TJpegLanes Mul(TJpegLanes x, int32_t c) {
    return (x >> kFixBits) * c + (((x & ((1 << kFixBits) - 1)) * c) >> kFixBits);
}

// One 8-point inverse transform, of which only the first n inputs may be nonzero: the zero
// inputs fold away. Values are samples or lanes of eight.
template <int n, typename T>
JPEG_VECTOR_TARGET inline void Inverse8(const T* in, int32_t inStep, T* out, int32_t outStep) {
    const T x0 = in[0];
    if (n == 1) {
        for (int i = 0; i < 8; i++)
            out[i * outStep] = x0;
        return;
    }
    const T zero = T{} & 0;
    const T x1 = in[inStep];
    const T x2 = n > 2 ? in[2 * inStep] : zero;
    const T x3 = n > 3 ? in[3 * inStep] : zero;
    const T x4 = n > 4 ? in[4 * inStep] : zero;
    const T x5 = n > 5 ? in[5 * inStep] : zero;
    const T x6 = n > 6 ? in[6 * inStep] : zero;
    const T x7 = n > 6 ? in[7 * inStep] : zero;

    // Even part.
    const T e10 = x0 + x4;
    const T e11 = x0 - x4;
    const T e13 = x2 + x6;
    const T e12 = Mul(x2 - x6, k1_414) - e13;
    const T e0 = e10 + e13;
    const T e3 = e10 - e13;
    const T e1 = e11 + e12;
    const T e2 = e11 - e12;

    // Odd part.
    const T z13 = x5 + x3;
    const T z10 = x5 - x3;
    const T z11 = x1 + x7;
    const T z12 = x1 - x7;
    const T o7 = z11 + z13;
    const T o11 = Mul(z11 - z13, k1_414);
    const T z5 = Mul(z10 + z12, k1_847);
    const T o10 = Mul(z12, k1_082) - z5;
    const T o12 = z5 - Mul(z10, k2_613);
    const T o6 = o12 - o7;
    const T o5 = o11 - o6;
    const T o4 = o10 + o5;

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

// Rows of eight lanes become columns.
JPEG_VECTOR_TARGET inline void Transpose(TJpegLanes* r) {
    const TJpegLanes t0 = __builtin_shufflevector(r[0], r[1], 0, 8, 1, 9, 4, 12, 5, 13);
    const TJpegLanes t1 = __builtin_shufflevector(r[0], r[1], 2, 10, 3, 11, 6, 14, 7, 15);
    const TJpegLanes t2 = __builtin_shufflevector(r[2], r[3], 0, 8, 1, 9, 4, 12, 5, 13);
    const TJpegLanes t3 = __builtin_shufflevector(r[2], r[3], 2, 10, 3, 11, 6, 14, 7, 15);
    const TJpegLanes t4 = __builtin_shufflevector(r[4], r[5], 0, 8, 1, 9, 4, 12, 5, 13);
    const TJpegLanes t5 = __builtin_shufflevector(r[4], r[5], 2, 10, 3, 11, 6, 14, 7, 15);
    const TJpegLanes t6 = __builtin_shufflevector(r[6], r[7], 0, 8, 1, 9, 4, 12, 5, 13);
    const TJpegLanes t7 = __builtin_shufflevector(r[6], r[7], 2, 10, 3, 11, 6, 14, 7, 15);
    const TJpegLanes u0 = __builtin_shufflevector(t0, t2, 0, 1, 8, 9, 4, 5, 12, 13);
    const TJpegLanes u1 = __builtin_shufflevector(t0, t2, 2, 3, 10, 11, 6, 7, 14, 15);
    const TJpegLanes u2 = __builtin_shufflevector(t1, t3, 0, 1, 8, 9, 4, 5, 12, 13);
    const TJpegLanes u3 = __builtin_shufflevector(t1, t3, 2, 3, 10, 11, 6, 7, 14, 15);
    const TJpegLanes u4 = __builtin_shufflevector(t4, t6, 0, 1, 8, 9, 4, 5, 12, 13);
    const TJpegLanes u5 = __builtin_shufflevector(t4, t6, 2, 3, 10, 11, 6, 7, 14, 15);
    const TJpegLanes u6 = __builtin_shufflevector(t5, t7, 0, 1, 8, 9, 4, 5, 12, 13);
    const TJpegLanes u7 = __builtin_shufflevector(t5, t7, 2, 3, 10, 11, 6, 7, 14, 15);
    r[0] = __builtin_shufflevector(u0, u4, 0, 1, 2, 3, 8, 9, 10, 11);
    r[4] = __builtin_shufflevector(u0, u4, 4, 5, 6, 7, 12, 13, 14, 15);
    r[1] = __builtin_shufflevector(u1, u5, 0, 1, 2, 3, 8, 9, 10, 11);
    r[5] = __builtin_shufflevector(u1, u5, 4, 5, 6, 7, 12, 13, 14, 15);
    r[2] = __builtin_shufflevector(u2, u6, 0, 1, 2, 3, 8, 9, 10, 11);
    r[6] = __builtin_shufflevector(u2, u6, 4, 5, 6, 7, 12, 13, 14, 15);
    r[3] = __builtin_shufflevector(u3, u7, 0, 1, 2, 3, 8, 9, 10, 11);
    r[7] = __builtin_shufflevector(u3, u7, 4, 5, 6, 7, 12, 13, 14, 15);
}

// One pass over eight vectors of which only the first n may be nonzero.
JPEG_VECTOR_TARGET void VectorPass(int n, const TJpegLanes* in, TJpegLanes* out) {
    switch (n) {
    case 1: Inverse8<1>(in, 1, out, 1); break;
    case 2: Inverse8<2>(in, 1, out, 1); break;
    case 3: Inverse8<3>(in, 1, out, 1); break;
    case 4: Inverse8<4>(in, 1, out, 1); break;
    case 5: Inverse8<5>(in, 1, out, 1); break;
    case 6: Inverse8<6>(in, 1, out, 1); break;
    default: Inverse8<8>(in, 1, out, 1); break;
    }
}

// The whole transform in lanes: a row of the block a vector, the column pass down them, the
// row pass after a transposition, each pruned as the scalar passes are.
JPEG_VECTOR_TARGET void VectorTransform(const int32_t* block, int rowCount, int columnCount, uint8_t* out,
                                        int32_t stride) {
    TJpegLanes rows[8];
    memcpy(rows, block, sizeof rows);
    TJpegLanes work[8];
    VectorPass(rowCount, rows, work);
    Transpose(work);
    VectorPass(columnCount, work, rows);
    Transpose(rows);
    for (TJpegLanes& row : rows)
        row >>= kOutputShift;
    JpegStoreSampleRows(rows, out, stride);
    JpegStoreSampleRows(rows + 4, out + 4 * stride, stride);
}

}  // namespace

void JpegInverseTransform(int32_t* block, int rows, int columns, uint8_t* out, int32_t stride, bool vector) {
    // The level shift and the rounding of the outputs ride on the DC term.
    block[0] += (128 * 2 + 1) << (kOutputShift - 1);
    if (rows == 1 && columns == 1) {
        const uint8_t sample = Sample(block[0]);
        for (int r = 0; r < 8; r++)
            memset(out + r * stride, sample, 8);
        return;
    }
    if (vector) {
        VectorTransform(block, rows, columns, out, stride);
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
