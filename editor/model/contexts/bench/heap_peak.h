#pragma once
// The heap a piece of work takes at its peak, counted over every allocation of the benchmark
// program (its malloc family stands in front of the next one, the C library's or a profiler's)
// and the anonymous mappings the program makes itself.

#include <cstdint>

// Counting is off in a sanitized build, whose allocator must stay in front.
bool HeapIsCounted();

// Marks the heap in use when made; Peak answers the most in use since then over that mark.
class THeapPeak {
public:
    THeapPeak();
    int64_t Peak() const;

private:
    int64_t fBase;
};
