#pragma once
// The long code that f throws, or -1 when it throws none.

#include <functional>

inline long ThrownCode(const std::function<void()>& f) {
    try {
        f();
    } catch (long code) {
        return code;
    }
    return -1;
}
