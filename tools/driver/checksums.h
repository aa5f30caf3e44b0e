#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace carrow_driver {

// Running checksums: pass the previous result back in to continue over
// data that arrives in several pieces.
std::uint32_t crc32(std::span<const std::uint8_t> data, std::uint32_t previous = 0);
std::uint32_t adler32(std::span<const std::uint8_t> data, std::uint32_t previous = 1);

}  // namespace carrow_driver
