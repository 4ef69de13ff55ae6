/*
 * Holds the switch for the vector code; on x86-64 the processor's AVX2 support is checked once and
 * cached.
 */
#include "editor/images/jpeg/jpeg_vector.h"

namespace {

bool Available() {
#if defined(__x86_64__)
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
#else
    return true;
#endif
}

bool vectorCode = true;

}  // namespace

bool JpegVectorCodeOn() { return vectorCode && Available(); }

void JpegSetVectorCode(bool on) { vectorCode = on; }
