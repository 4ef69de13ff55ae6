// The libFuzzer driver of one fuzz entry: the program links exactly one entry, which it calls.

#include "testing/fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzEntries().front().one(data, size);
}
