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

// Eight 32-bit lanes.
typedef int32_t TJpegLanes __attribute__((vector_size(32)));

// Whether the vector code runs: where the processor has it, unless turned off.
bool JpegVectorCodeOn();
// Turns the vector code on (where the processor has it) or off; tests and benchmarks compare
// the two.
void JpegSetVectorCode(bool on);
