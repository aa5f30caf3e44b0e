// What the fuzz targets share: a checked property that stops the run, the
// package file as the stub reads it, and the decoder's host-side hooks.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "format/package_format.h"
#include "readers/stream_inflate.h"

// A broken property is a finding: libFuzzer saves the input that broke it.
#define FUZZ_CHECK(condition)                                                        \
    do {                                                                             \
        if (!(condition)) {                                                          \
            std::fprintf(stderr, "%s:%d: broken: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                            \
        }                                                                            \
    } while (0)

namespace fuzz {

// The stub allocates what a package asks for and goes on without it when the
// heap refuses; the targets refuse above this size so that a run stays fast.
constexpr uint32_t kMaxBlockSize = 1 << 20;

// The input as the program's own file: positioned reads that come short at
// the end, as ReadFile does.
struct PackageFile {
    const uint8_t* data;
    size_t size;
    size_t position;

    void seek(uint32_t offset) { position = offset; }
    size_t read(uint8_t* buffer, size_t length) {
        size_t available = position < size ? size - position : 0;
        size_t count = length < available ? length : available;
        if (count) std::memcpy(buffer, data + position, count);
        position += count;
        return count;
    }
};

// Checks what the decoder reports: slices move forward within the source.
struct SliceObserver {
    uint32_t source_length;
    bool begun = false;
    uint32_t consumed = 0;

    void begin() {
        FUZZ_CHECK(!begun);
        begun = true;
    }
    void advance(uint32_t now) {
        FUZZ_CHECK(begun && now > consumed && now <= source_length);
        FUZZ_CHECK(now - consumed <= uint32_t(kDecodeSliceSize));
        consumed = now;
    }
};

// Decodes as the stub does, into a block of exactly the capacity (so that a
// write past it is caught), and checks the count.
inline int decode_checked(const uint8_t* source, uint32_t length, uint32_t capacity) {
    uint8_t* destination = static_cast<uint8_t*>(std::calloc(capacity ? capacity : 1, 1));
    SliceObserver observer{length};
    InflateOutput output = block_output(destination, capacity);
    auto* decoder = static_cast<DeflateDecoder*>(std::calloc(1, sizeof(DeflateDecoder)));
    int written = inflate_in_slices(block_input(source, length), output, capacity, decoder, observer);
    FUZZ_CHECK(written >= 0 && uint32_t(written) <= capacity);
    FUZZ_CHECK(observer.begun);
    std::free(decoder);
    std::free(destination);
    return written;
}

}  // namespace fuzz
