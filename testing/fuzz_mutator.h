#pragma once
// A seeded mutator for replaying fuzz entries as tests: the same seed gives the same inputs on
// every run and machine (std::mt19937 is fully specified; no distribution classes are used).

#include <stddef.h>
#include <stdint.h>

#include <algorithm>
#include <random>
#include <string>

class FuzzMutator {
public:
    explicit FuzzMutator(uint32_t seed) : fRandom(seed) {}

    // A number in [0, n), 0 when n is 0.
    size_t Below(size_t n) { return n == 0 ? 0 : fRandom() % n; }

    // A copy of the input with one to four changes (bit flips, chosen bytes, inserts, deletes,
    // copies within, a splice with the other input, a changed number, a cut), at most maxSize
    // bytes long.
    std::string Mutate(const std::string& input, const std::string& other, size_t maxSize) {
        std::string s = input;
        for (size_t changes = 1 + Below(4); changes > 0; --changes)
            Change(s, other);
        if (s.size() > maxSize)
            s.resize(maxSize);
        return s;
    }

private:
    void Change(std::string& s, const std::string& other) {
        static const char kBytes[] = {'\0', '\xFF', '\x7F', '\x80', '\n', '\r', ' ', '(', ')', '<', '>',
                                      '[', ']', '/', '%', '\\', '#', '0', '9', '~', 'z', '\x1B'};
        static const char* const kNumbers[] = {"0", "-1", "1", "65535", "65536", "2147483647", "-2147483648",
                                               "99999999999", "4294967295", "8388607", "12"};
        switch (Below(8)) {
        case 0:
            if (!s.empty())
                s[Below(s.size())] ^= static_cast<char>(1 << Below(8));
            break;
        case 1:
            if (!s.empty())
                s[Below(s.size())] = Below(2) ? kBytes[Below(sizeof kBytes)] : static_cast<char>(Below(256));
            break;
        case 2: {
            const size_t at = Below(s.size() + 1);
            if (Below(2)) {
                s.insert(at, 1 + Below(64), static_cast<char>(Below(256)));
            } else {
                std::string bytes(1 + Below(8), '\0');
                for (char& c : bytes)
                    c = static_cast<char>(Below(256));
                s.insert(at, bytes);
            }
            break;
        }
        case 3:
            if (!s.empty()) {
                const size_t at = Below(s.size());
                s.erase(at, 1 + Below(std::min<size_t>(s.size() - at, 32)));
            }
            break;
        case 4:
            if (!s.empty()) {
                const size_t from = Below(s.size());
                const std::string piece = s.substr(from, 1 + Below(std::min<size_t>(s.size() - from, 64)));
                s.insert(Below(s.size() + 1), piece);
            }
            break;
        case 5:
            s = s.substr(0, Below(s.size() + 1)) + other.substr(Below(other.size() + 1));
            break;
        case 6: {
            // Numbers steer the readers of text formats: lengths, offsets, counts.
            const size_t digit = s.find_first_of("0123456789", Below(s.size() + 1));
            if (digit != std::string::npos) {
                const size_t end = s.find_first_not_of("0123456789", digit);
                s.replace(digit, end == std::string::npos ? std::string::npos : end - digit,
                          kNumbers[Below(sizeof kNumbers / sizeof kNumbers[0])]);
            }
            break;
        }
        default:
            s.resize(Below(s.size() + 1));
            break;
        }
    }

    std::mt19937 fRandom;
};
