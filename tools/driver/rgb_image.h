#pragma once

#include <cstdint>
#include <vector>

namespace carrow_driver {

// Top-down rows of 8-bit red, green, blue triples, no row padding.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

}  // namespace carrow_driver
