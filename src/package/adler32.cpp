// Adler-32 as zlib defines it, for zlib's inflate and the package checksum.
// The start-up check sums the whole package, so whole pieces of 16 bytes go
// through SSE2 when the processor has it; a plain loop stands in for zlib's
// unrolled one (ten times its size) for the rest and on processors without.
// The results are the same for every input. (AVX2's pieces of 32 bytes saved
// about 3 ms on a package of 200 MB, the sum waiting on memory; their bytes
// went to the deflate decoder beside them.)
#include "adler32_width.h"

#include "zlib.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#define CARROW_ADLER32_VECTORS 1
#endif

namespace {
constexpr uLong kAdlerModulus = 65521;
// The most bytes whose sums stay within 32 bits before the modulus is taken,
// and the most of them in whole 16-byte pieces.
constexpr uInt kAdlerBlockSize = 5552;
constexpr uInt kVectorBlockSize = kAdlerBlockSize / 16 * 16;

// 0 until the processor is asked, then the width plus 1. Threads that ask
// at once store the same.
unsigned g_width_plus_one;

uLong sum_plain(uLong adler, const Bytef* buf, z_size_t len) {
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

#ifdef CARROW_ADLER32_VECTORS
uLong reduced(uLong sum, uLong sum_of_sums) {
    return sum % kAdlerModulus | sum_of_sums % kAdlerModulus << 16;
}

// The sum of the four 32-bit lanes.
__attribute__((target("sse2"), always_inline)) inline uLong lane_total(__m128i lanes) {
    lanes = _mm_add_epi32(lanes, _mm_shuffle_epi32(lanes, _MM_SHUFFLE(1, 0, 3, 2)));
    lanes = _mm_add_epi32(lanes, _mm_shuffle_epi32(lanes, _MM_SHUFFLE(2, 3, 0, 1)));
    return uInt(_mm_cvtsi128_si32(lanes));
}

// The block routines sum whole pieces. Over a block, a byte's share of the
// sum of sums is its distance from the block's end: the piece width for
// every piece after its own (the running byte sum before each piece, added
// up) plus the width down to 1 by its place in its piece. Loads are
// unaligned and the vectors stay in registers, so the stub's 4-byte stack
// alignment is enough.
__attribute__((target("sse2"))) uLong sum_sse2_block(uLong adler, const Bytef* buf, z_size_t block) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i first_weights = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
    const __m128i last_weights = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
    uLong sum = adler & 0xffff;
    uLong sum_of_sums = (adler >> 16 & 0xffff) + sum * block;
    __m128i sums = zero, sums_before = zero, placed = zero;
    do {
        __m128i piece = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf));
        sums_before = _mm_add_epi32(sums_before, sums);
        sums = _mm_add_epi32(sums, _mm_sad_epu8(piece, zero));
        placed = _mm_add_epi32(placed, _mm_madd_epi16(_mm_unpacklo_epi8(piece, zero), first_weights));
        placed = _mm_add_epi32(placed, _mm_madd_epi16(_mm_unpackhi_epi8(piece, zero), last_weights));
        buf += 16;
    } while (block -= 16);
    return reduced(sum + lane_total(sums),
                   sum_of_sums + lane_total(_mm_add_epi32(_mm_slli_epi32(sums_before, 4), placed)));
}

unsigned asked_vector_width() {
    unsigned eax, ebx, ecx, edx;
    __cpuid(1, eax, ebx, ecx, edx);
    return edx & bit_SSE2 ? 16 : 0;
}
#endif
}  // namespace

unsigned adler32_vector_width() {
#ifdef CARROW_ADLER32_VECTORS
    unsigned known = __atomic_load_n(&g_width_plus_one, __ATOMIC_RELAXED);
    if (!known) {
        known = asked_vector_width() + 1;  // once: CPUID is slow in a virtual machine
        __atomic_store_n(&g_width_plus_one, known, __ATOMIC_RELAXED);
    }
    return known - 1;
#else
    return 0;
#endif
}

void adler32_use_vector_width(unsigned width) {
    __atomic_store_n(&g_width_plus_one, width + 1, __ATOMIC_RELAXED);
}

extern "C" uLong ZEXPORT adler32_z(uLong adler, const Bytef* buf, z_size_t len) {
    if (!buf) return 1;
#ifdef CARROW_ADLER32_VECTORS
    if (unsigned width = adler32_vector_width()) {
        while (len >= width) {
            z_size_t block = len < kVectorBlockSize ? len & ~z_size_t(width - 1) : kVectorBlockSize;
            adler = sum_sse2_block(adler, buf, block);
            buf += block;
            len -= block;
        }
    }
#endif
    return sum_plain(adler, buf, len);
}

extern "C" uLong ZEXPORT adler32(uLong adler, const Bytef* buf, uInt len) {
    return adler32_z(adler, buf, len);
}
