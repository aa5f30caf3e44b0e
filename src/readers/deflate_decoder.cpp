#include "readers/deflate_decoder.h"

namespace {

using End = DeflateEnd;

constexpr int kStoredBlock = 0;
constexpr int kFixedBlock = 1;
constexpr int kDynamicBlock = 2;
constexpr int kEndOfBlock = 256;
constexpr int kFirstLengthSymbol = 257;
constexpr int kLengthSymbols = 29;  // 257..285; 286 and 287 are invalid
constexpr int kLongestMatch = 258;
constexpr int kShortestMatch = 3;
constexpr int kDistanceCodes = 30;  // 30 and 31 are invalid
constexpr int kMostLiteralLengthCodes = 286;
constexpr int kCodeLengthSymbols = 19;
constexpr int kFastLengthShift = 9;
constexpr uint16_t kFastSymbolMask = (1u << kFastLengthShift) - 1;
// A symbol is at least 0; these are what decode_symbol says instead.
constexpr int kNoInput = -int(End::kInputUsedUp);
constexpr int kInvalidCode = -int(End::kDamaged);

// zlib's wrapper: compression method 8, a window of at most 32 KiB, no
// preset dictionary, the two bytes a multiple of 31.
constexpr uint32_t kDeflateMethod = 8;
constexpr uint32_t kLargestWindowInfo = 7;
constexpr uint32_t kPresetDictionaryFlag = 0x20;
constexpr uint32_t kHeaderCheckDivisor = 31;

uint32_t smaller(uint32_t a, uint32_t b) { return a < b ? a : b; }

// ---- the compressed bytes, a slice at a time

// The current slice counts as used up; the next one is measured, not read.
void count_slice_used(DeflateDecoder& d) {
    d.consumed += d.chunk;
    if (d.chunk && d.advance) d.advance(d.observer, d.consumed);
    d.chunk = smaller(d.input.length - d.consumed, kDecodeSliceSize);
}

// A slice that cannot be had ends the input where it begins.
bool read_next_slice(DeflateDecoder& d) {
    count_slice_used(d);
    d.next = d.chunk ? d.input.slice(d.input.context, d.consumed, d.chunk) : nullptr;
    if (!d.next) d.chunk = 0, d.input.length = d.consumed;
    d.end = d.next + d.chunk;
    return d.next;
}

// At least `count` (at most 16) bits at hand, false when the input ends
// first. Within a slice a whole word comes at once, for two or three bytes:
// the word's further bits, above the count, are those of the next byte
// still to come, so the bytes read later set them again as they are.
bool fill_bits(DeflateDecoder& d, uint32_t count) {
    if (d.end - d.next >= 4) {
        uint32_t word;
        __builtin_memcpy(&word, d.next, sizeof word);
        d.bits |= word << d.bit_count;
        d.next += (31 - d.bit_count) >> 3;
        d.bit_count |= 24;
    }
    while (d.bit_count < count) {
        if (d.next == d.end && !read_next_slice(d)) return false;
        d.bits |= uint32_t(*d.next++) << d.bit_count;
        d.bit_count += 8;
    }
    return true;
}

// Inlined, as the decoder's commonest steps.
[[gnu::always_inline]] inline bool need_bits(DeflateDecoder& d, uint32_t count) {
    return d.bit_count >= count || fill_bits(d, count);
}

[[gnu::always_inline]] inline uint32_t drop_bits(DeflateDecoder& d, uint32_t count) {
    uint32_t value = d.bits & ((1u << count) - 1);
    d.bits >>= count;
    d.bit_count -= count;
    return value;
}

bool read_bits(DeflateDecoder& d, uint32_t count, uint32_t& value) {
    if (!need_bits(d, count)) return false;
    value = drop_bits(d, count);
    return true;
}

// ---- the inflated bytes

End hand_over_full_buffer(DeflateDecoder& d) {
    d.position = 0;
    const InflateOutput& out = d.output;
    return out.take && !out.take(out.context, out.buffer, out.buffer_size) ? End::kRefused : End::kBlockDone;
}

// How many of `count` bytes fit before the buffer's end and the capacity.
uint32_t room_for(const DeflateDecoder& d, uint32_t count) {
    return smaller(smaller(count, d.output.buffer_size - d.position), d.capacity - d.total);
}

// Writes `count` bytes from `source`, which may overlap what they write
// (a back-reference repeats what it is copying).
End write_run(DeflateDecoder& d, const uint8_t* source, uint32_t count) {
    uint8_t* out = d.output.buffer + d.position;
    for (uint32_t i = 0; i < count; ++i) out[i] = source[i];
    d.position += count;
    d.total += count;
    return d.position == d.output.buffer_size ? hand_over_full_buffer(d) : End::kBlockDone;
}

// Whether `count` bytes go straight into place: within the capacity and
// short of the buffer's end, so that none of them hands the buffer over.
[[gnu::always_inline]] inline bool fits_in_place(const DeflateDecoder& d, uint32_t count) {
    return d.output.buffer_size - d.position > count && d.capacity - d.total >= count;
}

End write_byte(DeflateDecoder& d, uint8_t byte) {
    if (fits_in_place(d, 1)) {
        d.output.buffer[d.position++] = byte;
        ++d.total;
        return End::kBlockDone;
    }
    return room_for(d, 1) ? write_run(d, &byte, 1) : End::kFull;
}

// The buffer is the window: a distance reaches back across its start.
End copy_match(DeflateDecoder& d, uint32_t distance, uint32_t length) {
    if (distance > d.total) return End::kDamaged;
    uint32_t size = d.output.buffer_size;
    uint32_t from = d.position >= distance ? d.position - distance : d.position + size - distance;
    // Most matches do not wrap around the buffer's end either.
    if (from + length < size && fits_in_place(d, length)) {
        uint8_t* out = d.output.buffer;
        d.total += length;
        while (length--) out[d.position++] = out[from++];
        return End::kBlockDone;
    }
    while (length) {
        uint32_t run = smaller(room_for(d, length), size - from);
        if (!run) return End::kFull;
        if (End end = write_run(d, d.output.buffer + from, run); end != End::kBlockDone) return end;
        from = from + run == size ? 0 : from + run;
        length -= run;
    }
    return End::kBlockDone;
}

// ---- Huffman codes

// Builds the code of `count` lengths; false for a set zlib refuses: one
// with too many codes of a length, or an incomplete one, which a literal or
// distance code may be only when it has at most one code, of one bit.
bool build_code(HuffmanCode& code, const uint8_t* lengths, int count, bool may_be_single) {
    for (uint16_t& c : code.counts) c = 0;
    for (int i = 0; i < count; ++i) ++code.counts[lengths[i]];
    uint16_t offsets[kHuffmanMaxBits + 2];
    int left = 1;
    offsets[1] = 0;
    for (int bits = 1; bits <= kHuffmanMaxBits; ++bits) {
        left = (left << 1) - code.counts[bits];
        if (left < 0) return false;
        offsets[bits + 1] = uint16_t(offsets[bits] + code.counts[bits]);
    }
    int used = count - code.counts[0];
    if (left && !(may_be_single && used == code.counts[1] && used <= 1)) return false;
    for (int symbol = 0; symbol < count; ++symbol)
        if (lengths[symbol]) code.symbols[offsets[lengths[symbol]]++] = uint16_t(symbol);

    for (uint16_t& entry : code.fast) entry = 0;
    uint32_t next_code = 0;
    int index = 0;
    for (uint32_t bits = 1; bits <= kHuffmanFastBits; ++bits, next_code <<= 1) {
        for (int n = 0; n < code.counts[bits]; ++n, ++next_code, ++index) {
            uint32_t reversed = 0;
            for (uint32_t b = 0; b < bits; ++b) reversed |= (next_code >> b & 1) << (bits - 1 - b);
            for (uint32_t at = reversed; at < (1u << kHuffmanFastBits); at += 1u << bits)
                code.fast[at] = uint16_t(bits << kFastLengthShift | code.symbols[index]);
        }
    }
    return true;
}

// The next symbol, or kNoInput / kInvalidCode: through the fast table when
// enough bits are at hand, else one bit at a time.
int decode_symbol(DeflateDecoder& d, const HuffmanCode& code) {
    if (need_bits(d, kHuffmanFastBits)) {
        if (uint16_t entry = code.fast[d.bits & ((1u << kHuffmanFastBits) - 1)]) {
            drop_bits(d, entry >> kFastLengthShift);
            return entry & kFastSymbolMask;
        }
    }
    int value = 0, first = 0, index = 0;
    for (int bits = 1; bits <= kHuffmanMaxBits; ++bits) {
        if (!need_bits(d, 1)) return kNoInput;
        value |= int(drop_bits(d, 1));
        int count = code.counts[bits];
        if (value - first < count) return code.symbols[index + value - first];
        index += count;
        first = (first + count) << 1;
        value <<= 1;
    }
    return kInvalidCode;
}

// Length and distance bases: the first codes of each range add no extra
// bits, then every `group` codes one extra bit more.
uint32_t base_of(uint32_t code, uint32_t group_bits, uint32_t& extra_bits) {
    uint32_t group = 1u << group_bits;
    extra_bits = code < 2 * group ? 0 : (code >> group_bits) - 1;
    return extra_bits ? (group + (code & (group - 1))) << extra_bits : code;
}

// ---- blocks

End decode_block(DeflateDecoder& d) {
    for (;;) {
        int symbol = decode_symbol(d, d.literals);
        if (symbol < 0) return End(-symbol);
        if (symbol < kEndOfBlock) {
            if (End end = write_byte(d, uint8_t(symbol)); end != End::kBlockDone) return end;
            continue;
        }
        if (symbol == kEndOfBlock) return End::kBlockDone;
        uint32_t code = uint32_t(symbol - kFirstLengthSymbol), extra;
        if (code >= kLengthSymbols) return End::kDamaged;
        uint32_t length = kShortestMatch + base_of(code, 2, extra);
        if (code == kLengthSymbols - 1) length = kLongestMatch, extra = 0;
        if (!need_bits(d, extra)) return End::kInputUsedUp;
        length += drop_bits(d, extra);
        int distance_code = decode_symbol(d, d.distances);
        if (distance_code < 0) return End(-distance_code);
        if (distance_code >= kDistanceCodes) return End::kDamaged;
        uint32_t distance = 1 + base_of(uint32_t(distance_code), 1, extra);
        if (!need_bits(d, extra)) return End::kInputUsedUp;
        if (End end = copy_match(d, distance + drop_bits(d, extra), length); end != End::kBlockDone) return end;
    }
}

// Bytes still in the bit buffer come first, then runs straight from the slices.
End copy_stored(DeflateDecoder& d) {
    drop_bits(d, d.bit_count & 7);
    uint32_t length, check;
    if (!read_bits(d, 16, length) || !read_bits(d, 16, check)) return End::kInputUsedUp;
    if (length != (~check & 0xffff)) return End::kDamaged;
    while (length) {
        uint32_t run;
        if (d.bit_count) {
            run = room_for(d, 1);
            uint8_t byte = uint8_t(d.bits);
            if (End end = run ? write_run(d, &byte, 1) : End::kFull; end != End::kBlockDone) return end;
            drop_bits(d, 8);
        } else {
            d.bits = 0;  // the next byte's bits from a word, which comes from the slice now
            if (d.next == d.end && !read_next_slice(d)) return End::kInputUsedUp;
            run = room_for(d, smaller(length, uint32_t(d.end - d.next)));
            if (!run) return End::kFull;
            const uint8_t* source = d.next;
            d.next += run;
            if (End end = write_run(d, source, run); end != End::kBlockDone) return end;
        }
        length -= run;
    }
    return End::kBlockDone;
}

void build_fixed_codes(DeflateDecoder& d) {
    constexpr int kNineBitsFrom = 144, kSevenBitsFrom = 256, kEightBitsAgainFrom = 280;
    for (int symbol = 0; symbol < kLiteralLengthSymbols; ++symbol)
        d.lengths[symbol] = symbol < kNineBitsFrom ? 8 : symbol < kSevenBitsFrom ? 9 : symbol < kEightBitsAgainFrom ? 7 : 8;
    build_code(d.literals, d.lengths, kLiteralLengthSymbols, false);
    for (int symbol = 0; symbol < kDistanceSymbols; ++symbol) d.lengths[symbol] = 5;
    build_code(d.distances, d.lengths, kDistanceSymbols, false);
}

// The code lengths of both codes, through the code-length code (built in
// the distance code's place, which is built last).
End read_code_lengths(DeflateDecoder& d, uint32_t total) {
    static const uint8_t kOrder[kCodeLengthSymbols] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    uint32_t count, value;
    if (!read_bits(d, 4, count)) return End::kInputUsedUp;
    for (uint8_t& length : d.lengths) length = 0;
    for (uint32_t i = 0; i < count + 4; ++i) {
        if (!read_bits(d, 3, value)) return End::kInputUsedUp;
        d.lengths[kOrder[i]] = uint8_t(value);
    }
    if (!build_code(d.distances, d.lengths, kCodeLengthSymbols, false)) return End::kDamaged;
    for (uint32_t have = 0; have < total;) {
        int symbol = decode_symbol(d, d.distances);
        if (symbol < 0) return End(-symbol);
        if (symbol < 16) {
            d.lengths[have++] = uint8_t(symbol);
            continue;
        }
        // 16: the previous length 3 to 6 times; 17 and 18: zeros, 3 to 10 or 11 to 138 times.
        static const uint8_t kRepeatBits[3] = {2, 3, 7}, kRepeatLeast[3] = {3, 3, 11};
        int kind = symbol - 16;
        if (kind == 0 && have == 0) return End::kDamaged;
        if (!read_bits(d, kRepeatBits[kind], value)) return End::kInputUsedUp;
        uint32_t repeat = kRepeatLeast[kind] + value;
        if (have + repeat > total) return End::kDamaged;
        uint8_t length = kind == 0 ? d.lengths[have - 1] : 0;
        while (repeat--) d.lengths[have++] = length;
    }
    return End::kBlockDone;
}

End read_dynamic_codes(DeflateDecoder& d) {
    uint32_t literal_count, distance_count;
    if (!read_bits(d, 5, literal_count) || !read_bits(d, 5, distance_count)) return End::kInputUsedUp;
    literal_count += kFirstLengthSymbol;
    distance_count += 1;
    if (literal_count > kMostLiteralLengthCodes || distance_count > kDistanceCodes) return End::kDamaged;
    if (End end = read_code_lengths(d, literal_count + distance_count); end != End::kBlockDone) return end;
    if (!d.lengths[kEndOfBlock] || !build_code(d.literals, d.lengths, int(literal_count), true) ||
        !build_code(d.distances, d.lengths + literal_count, int(distance_count), true))
        return End::kDamaged;
    return End::kBlockDone;
}

End read_zlib_header(DeflateDecoder& d) {
    uint32_t header;
    if (!read_bits(d, 16, header)) return End::kInputUsedUp;
    uint32_t method = header & 0xff, flags = header >> 8;
    bool usable = ((method << 8 | flags) % kHeaderCheckDivisor) == 0 && (method & 0xf) == kDeflateMethod &&
                  (method >> 4) <= kLargestWindowInfo && !(flags & kPresetDictionaryFlag);
    return usable ? End::kBlockDone : End::kDamaged;
}

End inflate_blocks(DeflateDecoder& d, bool zlib_wrapped) {
    if (zlib_wrapped)
        if (End end = read_zlib_header(d); end != End::kBlockDone) return end;
    for (;;) {
        uint32_t header;
        if (!read_bits(d, 3, header)) return End::kInputUsedUp;
        uint32_t type = header >> 1;
        End end = End::kDamaged;
        if (type == kStoredBlock) {
            end = copy_stored(d);
        } else if (type == kFixedBlock) {
            build_fixed_codes(d);
            end = decode_block(d);
        } else if (type == kDynamicBlock) {
            end = read_dynamic_codes(d);
            if (end == End::kBlockDone) end = decode_block(d);
        }
        if (end != End::kBlockDone) return end;
        // The wrapper's closing Adler-32 is not read: what it covers is
        // handed over already, and nothing follows it.
        if (header & 1) return End::kStreamEnd;
    }
}

}  // namespace

DeflateEnd inflate_deflate(DeflateDecoder& d, bool zlib_wrapped) {
    d.next = d.end = nullptr;
    d.consumed = d.chunk = d.bits = d.bit_count = d.position = d.total = 0;
    End end = inflate_blocks(d, zlib_wrapped);
    if (d.position && d.output.take && end != End::kRefused) d.output.take(d.output.context, d.output.buffer, d.position);
    // zlib reads no further once the capacity is reached, and after the
    // stream's end passes over every slice left.
    bool full = d.total == d.capacity;
    if (end == End::kFull || (end == End::kStreamEnd && full)) {
        count_slice_used(d);
    } else if (end == End::kStreamEnd) {
        do count_slice_used(d);
        while (d.chunk);
    }
    return end;
}
