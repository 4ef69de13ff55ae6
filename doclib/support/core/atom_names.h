#pragma once
// The names of the built-in atoms, in their fixed order.

#include <cstdint>

constexpr int32_t kBuiltInAtomCount = 696;
extern const char* const kBuiltInAtomNames[kBuiltInAtomCount];
