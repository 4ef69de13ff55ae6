#pragma once
// Constant tables of rows searched by name: a compile-time check that the rows are in strcmp
// order, and the column of their names for SStringUtils::StringSearch. A row is any struct
// with a `const char* name` member.

#include <array>
#include <cstddef>

constexpr int ConstexprStrcmp(const char* a, const char* b) {
    while (*a && *a == *b) {
        a++;
        b++;
    }
    return (unsigned char)*a - (unsigned char)*b;
}

template <typename Row, size_t N>
constexpr bool IsStrictlySorted(const Row (&rows)[N]) {
    for (size_t i = 1; i < N; i++)
        if (ConstexprStrcmp(rows[i - 1].name, rows[i].name) >= 0) return false;
    return true;
}

template <typename Row, size_t N>
constexpr std::array<const char*, N> NameColumn(const Row (&rows)[N]) {
    std::array<const char*, N> names{};
    for (size_t i = 0; i < N; i++) names[i] = rows[i].name;
    return names;
}
