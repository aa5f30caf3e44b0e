#include <gtest/gtest.h>

#include <vector>

#include "zlib.h"

namespace {

std::vector<Bytef> pattern(size_t size, Bytef step) {
    std::vector<Bytef> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = Bytef(i * step);
    return bytes;
}

struct Adler32Case {
    const char* name;
    std::vector<Bytef> bytes;
    uLong start;
    uLong expected;  // as zlib's own routine gives it
};

TEST(Adler32, MatchesTheReferenceValues) {
    const std::vector<Bytef> word = {'W', 'i', 'k', 'i', 'p', 'e', 'd', 'i', 'a'};
    const Adler32Case cases[] = {
        {"short text", word, 1, 0x11e60398},
        {"many blocks of high bytes", std::vector<Bytef>(100000, 0xff), 1, 0x149a302c},
        {"start near the modulus", pattern(20000, 7), 0xfff0fff0, 0x9b81e8c9},
    };
    for (const Adler32Case& c : cases) {
        EXPECT_EQ(adler32(c.start, c.bytes.data(), uInt(c.bytes.size())), c.expected) << c.name;
    }
    EXPECT_EQ(adler32(0x12345678, word.data(), 0), 0x12345678u);
    EXPECT_EQ(adler32(0, Z_NULL, 0), 1u);
}

// Pieces that end anywhere, block boundaries included, give the sum of the whole.
TEST(Adler32, ContinuesAcrossPieces) {
    std::vector<Bytef> bytes = pattern(20000, 13);
    uLong whole = adler32(1, bytes.data(), uInt(bytes.size()));
    for (size_t cut : {size_t(1), size_t(5551), size_t(5552), size_t(5553), size_t(19999)}) {
        uLong sum = adler32(1, bytes.data(), uInt(cut));
        sum = adler32(sum, bytes.data() + cut, uInt(bytes.size() - cut));
        EXPECT_EQ(sum, whole) << cut;
    }
}

}  // namespace
