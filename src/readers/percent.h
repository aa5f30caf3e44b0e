// Progress as a percentage, in 32-bit arithmetic: a 64-bit division would
// bring the compiler's division routines into the stub.
#pragma once
#include <stdint.h>

// part * 100 / whole; past 42 MB both are halved until the product fits,
// which costs at most a rounding step of the bar.
inline uint32_t percent_of(uint32_t part, uint32_t whole) {
    constexpr uint32_t kLargestFactor = 0xffffffffu / 100;
    while (part > kLargestFactor || whole > kLargestFactor) {
        part >>= 1;
        whole >>= 1;
    }
    return whole ? part * 100 / whole : 100;
}
