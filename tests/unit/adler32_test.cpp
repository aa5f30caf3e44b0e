#include <gtest/gtest.h>

#include <vector>

#include "package/adler32_width.h"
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

// The sums by their definition, the modulus taken at every byte.
uLong defined_adler32(uLong adler, const Bytef* bytes, size_t size) {
    uLong sum = adler & 0xffff, sum_of_sums = adler >> 16;
    for (size_t i = 0; i < size; ++i) {
        sum = (sum + bytes[i]) % 65521;
        sum_of_sums = (sum_of_sums + sum) % 65521;
    }
    return sum | sum_of_sums << 16;
}

// Each width the processor takes, the plain loop's included, on sizes about
// the vector pieces (16 and 32 bytes) and the blocks (5536, 5552), at
// unaligned starts; all-0xFF bytes from a start
// near the modulus give the largest sums before each modulus.
TEST(Adler32, EveryVectorWidthMatchesTheDefinition) {
    const unsigned widest = adler32_vector_width();
    ASSERT_GE(widest, 16u) << "the vector routine is not taken";
    const size_t sizes[] = {0, 1, 15, 16, 17, 31, 32, 33, 5535, 5536, 5537, 5551, 5552, 5553, 100000};
    const std::vector<Bytef> high(100003, 0xff), varied = pattern(100003, 7);
    for (unsigned width : {0u, 16u, widest}) {
        adler32_use_vector_width(width);
        for (const std::vector<Bytef>* bytes : {&high, &varied}) {
            for (size_t offset : {0, 1, 3}) {
                for (size_t size : sizes) {
                    for (uLong start : {uLong(1), uLong(0xfff0fff0)}) {
                        const Bytef* at = bytes->data() + offset;
                        EXPECT_EQ(adler32_z(start, at, size), defined_adler32(start, at, size))
                            << "width " << width << ", first byte " << int(*at) << ", offset " << offset
                            << ", size " << size << ", start 0x" << std::hex << start;
                    }
                }
            }
        }
    }
    adler32_use_vector_width(widest);
}

}  // namespace
