// Adler-32 as zlib defines it, for zlib's inflate and the package checksum.
// A plain loop stands in for zlib's own, whose unrolled sums are ten times
// its size; the results are the same for every input.
#include "zlib.h"

namespace {
constexpr uLong kAdlerModulus = 65521;
// The most bytes whose sums stay within 32 bits before the modulus is taken.
constexpr uInt kAdlerBlockSize = 5552;
}  // namespace

extern "C" uLong ZEXPORT adler32_z(uLong adler, const Bytef* buf, z_size_t len) {
    if (!buf) return 1;
    uLong sum = adler & 0xffff;
    uLong sum_of_sums = adler >> 16 & 0xffff;
    while (len > 0) {
        z_size_t block = len < kAdlerBlockSize ? len : kAdlerBlockSize;
        len -= block;
        do {
            sum += *buf++;
            sum_of_sums += sum;
        } while (--block > 0);
        sum %= kAdlerModulus;
        sum_of_sums %= kAdlerModulus;
    }
    return sum | sum_of_sums << 16;
}

extern "C" uLong ZEXPORT adler32(uLong adler, const Bytef* buf, uInt len) {
    return adler32_z(adler, buf, len);
}
