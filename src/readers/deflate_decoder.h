// The stub's decoder of deflate streams (raw, or in the two-byte zlib
// wrapper), small enough to stay unpacked beside the boot, which inflates
// the packed program with it. It pulls the compressed bytes a slice at a
// time and writes the inflated ones into the output's buffer, which is also
// the window that back-references read: the destination itself, or a buffer
// of at least a window's size handed over each time it is full.
//
// It stops where zlib's inflate stops and keeps the same bytes: at a
// damaged block or code, a back-reference before the first byte, input that
// breaks off (the package's streams end in a sync flush without a final
// block), a byte past the capacity, or a refusal of the buffer.
#pragma once
#include <stdint.h>

constexpr int kDecodeSliceSize = 4096;
constexpr uint32_t kDeflateWindowSize = 1u << 15;

// The compressed bytes: `slice` hands out `length` of them from the offset,
// or none when they cannot be had, which ends the decoding.
struct InflateInput {
    const uint8_t* (*slice)(void* context, uint32_t offset, uint32_t length);
    void* context;
    uint32_t length;
};

// The inflated bytes go into the buffer; each time it is full, and at the
// end, `take` gets what it holds and the buffer is filled again from its
// start. A false answer ends the decoding. Without take the buffer is the
// destination itself, as large as the capacity, and never handed over.
struct InflateOutput {
    uint8_t* buffer;
    uint32_t buffer_size;
    bool (*take)(void* context, const uint8_t* bytes, uint32_t count);
    void* context;
};

enum class DeflateEnd : uint8_t { kBlockDone, kInputUsedUp, kStreamEnd, kFull, kRefused, kDamaged };

constexpr int kHuffmanMaxBits = 15;
constexpr int kHuffmanFastBits = 10;
constexpr int kLiteralLengthSymbols = 288;
constexpr int kDistanceSymbols = 32;

// A canonical Huffman code: how many codes each length has, the symbols in
// code order, and for the codes of at most kHuffmanFastBits bits an entry
// (length << 9 | symbol) at every index their reversed bits begin.
struct HuffmanCode {
    uint16_t counts[kHuffmanMaxBits + 1];
    uint16_t symbols[kLiteralLengthSymbols];
    uint16_t fast[1 << kHuffmanFastBits];
};

// One decoding. The caller sets input, output, capacity and the progress
// observer (may be null), which hears the offset at the end of every slice
// used up; inflate_deflate sets up the rest.
struct DeflateDecoder {
    InflateInput input;
    InflateOutput output;
    uint32_t capacity;
    void (*advance)(void* observer, uint32_t consumed);
    void* observer;

    const uint8_t* next;
    const uint8_t* end;
    uint32_t consumed;  // before the current slice
    uint32_t chunk;     // the current slice's length
    uint32_t bits;       // lowest first; above bit_count maybe the next byte's
    uint32_t bit_count;

    uint32_t position;  // in the output's buffer
    uint32_t total;     // bytes inflated

    HuffmanCode literals;
    HuffmanCode distances;
    uint8_t lengths[kLiteralLengthSymbols + kDistanceSymbols];
};

// Inflates the whole stream and says why it stopped; decoder.total has the
// bytes inflated, all of them handed over. For the observer, as for zlib's
// slice loop before, a full capacity uses up the current slice and a final
// block below the capacity every slice left.
DeflateEnd inflate_deflate(DeflateDecoder& decoder, bool zlib_wrapped);
