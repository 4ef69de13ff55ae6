#pragma once
// The decoder's vector code: the inverse transform, upsampling and colour conversion eight
// samples at a time, in the compiler's vector extensions. On x86-64 it is built for AVX2 and runs
// where the processor has it; elsewhere the compiler lowers it to what the target has. It gives
// the samples the scalar code gives, on every input.

#include <stdint.h>

#if defined(__x86_64__)
#define JPEG_VECTOR_TARGET __attribute__((target("avx2")))
#else
#define JPEG_VECTOR_TARGET
#endif

#include <string.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

// Eight 32-bit lanes.
typedef int32_t TJpegLanes __attribute__((vector_size(32)));

// Moving bytes into and out of lanes, which the compiler does byte by byte on its own.
#if defined(__x86_64__)

// Eight samples.
JPEG_VECTOR_TARGET inline TJpegLanes JpegLoadSamples(const uint8_t* at) {
    return TJpegLanes(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at))));
}

// Four samples, each twice.
JPEG_VECTOR_TARGET inline TJpegLanes JpegLoadDoubledSamples(const uint8_t* at) {
    int32_t word;
    memcpy(&word, at, 4);
    const __m128i bytes = _mm_cvtsi32_si128(word);
    return TJpegLanes(_mm256_cvtepu8_epi32(_mm_unpacklo_epi8(bytes, bytes)));
}

// Four rows of eight lanes as samples, each held within 0-255, rows stride bytes apart.
JPEG_VECTOR_TARGET inline void JpegStoreSampleRows(const TJpegLanes* rows, uint8_t* out, int32_t stride) {
    const __m256i low = _mm256_packs_epi32(__m256i(rows[0]), __m256i(rows[1]));
    const __m256i high = _mm256_packs_epi32(__m256i(rows[2]), __m256i(rows[3]));
    // Each half holds four samples of each row; the permutation puts each row's eight together.
    const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(low, high),
                                                      _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
    int64_t row;
    row = _mm256_extract_epi64(bytes, 0);
    memcpy(out, &row, 8);
    row = _mm256_extract_epi64(bytes, 1);
    memcpy(out + stride, &row, 8);
    row = _mm256_extract_epi64(bytes, 2);
    memcpy(out + 2 * stride, &row, 8);
    row = _mm256_extract_epi64(bytes, 3);
    memcpy(out + 3 * stride, &row, 8);
}

#else

inline TJpegLanes JpegLoadSamples(const uint8_t* at) {
    typedef uint8_t TBytes __attribute__((vector_size(8)));
    TBytes bytes;
    memcpy(&bytes, at, 8);
    return __builtin_convertvector(bytes, TJpegLanes);
}

inline TJpegLanes JpegLoadDoubledSamples(const uint8_t* at) {
    return TJpegLanes{at[0], at[0], at[1], at[1], at[2], at[2], at[3], at[3]};
}

inline void JpegStoreSampleRows(const TJpegLanes* rows, uint8_t* out, int32_t stride) {
    typedef uint8_t TBytes __attribute__((vector_size(8)));
    for (int r = 0; r < 4; r++) {
        TJpegLanes x = rows[r] < 0 ? 0 : rows[r];
        x = x > 255 ? 255 : x;
        const TBytes bytes = __builtin_convertvector(x, TBytes);
        memcpy(out + r * stride, &bytes, 8);
    }
}

#endif

// Whether the vector code runs: where the processor has it, unless turned off.
bool JpegVectorCodeOn();
// Turns the vector code on (where the processor has it) or off; tests and benchmarks compare
// the two.
void JpegSetVectorCode(bool on);
