/*
 * Computes the CRC-32 and Adler-32 checksums over a span of bytes. Both take the previous result
 * as their starting state, and both return it unchanged for empty data.
 */
#include "checksums.h"

#include <array>

namespace carrow_driver {

namespace {

constexpr std::uint32_t kCrcPolynomial = 0xEDB88320u;  // reflected IEEE 802.3
constexpr std::uint32_t kAdlerModulus = 65521u;
// Largest block length for which the Adler sums cannot overflow 32 bits
// before being reduced.
constexpr std::size_t kAdlerBlock = 5552;

// Entry n is the remainder left after shifting the byte n through eight polynomial steps, which
// lets crc32 handle a whole byte per lookup.
std::array<std::uint32_t, 256> make_crc_table() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < table.size(); ++n) {
        std::uint32_t value = n;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 1u) ? (kCrcPolynomial ^ (value >> 1)) : (value >> 1);
        table[n] = value;
    }
    return table;
}

}  // namespace

std::uint32_t crc32(std::span<const std::uint8_t> data, std::uint32_t previous) {
    static const std::array<std::uint32_t, 256> table = make_crc_table();
    // Undoes the final inversion of the previous call, so pieces chain as if they were one run.
    std::uint32_t crc = previous ^ 0xFFFFFFFFu;
    for (std::uint8_t byte : data)
        crc = table[(crc ^ byte) & 0xFFu] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

std::uint32_t adler32(std::span<const std::uint8_t> data, std::uint32_t previous) {
    std::uint32_t a = previous & 0xFFFFu;
    std::uint32_t b = previous >> 16;
    while (!data.empty()) {
        const std::size_t length = data.size() < kAdlerBlock ? data.size() : kAdlerBlock;
        for (std::uint8_t byte : data.first(length)) {
            a += byte;
            b += a;
        }
        a %= kAdlerModulus;
        b %= kAdlerModulus;
        data = data.subspan(length);
    }
    // From the start value 1, the single byte 0x61 makes both sums 98, giving 0x00620062.
    return (b << 16) | a;
}

}  // namespace carrow_driver
