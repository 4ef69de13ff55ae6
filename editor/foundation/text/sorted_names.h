#pragma once
// Compile-time check that a constant name table is in strcmp order, for binary searches.

#include <cstddef>

constexpr int ConstexprStrcmp(const char* a, const char* b) {
    while (*a && *a == *b) {
        a++;
        b++;
    }
    return (unsigned char)*a - (unsigned char)*b;
}

template <size_t N>
constexpr bool IsStrictlySorted(const char* const (&names)[N]) {
    for (size_t i = 1; i < N; i++)
        if (ConstexprStrcmp(names[i - 1], names[i]) >= 0) return false;
    return true;
}
