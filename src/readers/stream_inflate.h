// The stream decoder's slice loop without its platform parts: the caller
// brings zlib's allocation functions and an observer of the progress, so the
// stub's decoder and the host's fuzzing rig run the very same loop.
#pragma once
#include <stdint.h>

#include "zlib.h"

constexpr int kDecodeSliceSize = 4096;

inline bool is_fatal_inflate_result(int result) {
    return result == Z_NEED_DICT || result == Z_DATA_ERROR || result == Z_STREAM_ERROR;
}

// Inflates the source into the destination and returns the bytes written, or
// -1 when the inflate stream cannot be set up. Streams end in a sync flush
// without a final block, so decoding stops when the input is used up: one
// call per slice, then a last one offering nothing and asking to finish.
// The observer hears begin() once the stream is set up and advance(consumed)
// after every slice but the last.
template <class Observer>
int inflate_in_slices(const uint8_t* source, int32_t source_length, uint8_t* destination,
                      uint32_t capacity, alloc_func allocate, free_func release, Observer& observer) {
    z_stream stream{};
    stream.zalloc = allocate;
    stream.zfree = release;
    stream.next_out = destination;
    stream.avail_out = capacity;
    if (inflateInit(&stream) != Z_OK) return -1;

    observer.begin();
    uint32_t consumed = 0;
    int32_t remaining = source_length;
    while (remaining >= 0) {
        int32_t chunk = remaining < kDecodeSliceSize ? remaining : kDecodeSliceSize;
        // Each slice starts at its own offset: input the previous call left
        // unconsumed (output already full) is dropped, never re-offered.
        stream.next_in = const_cast<Bytef*>(source + consumed);
        stream.avail_in = uInt(chunk);
        int result = inflate(&stream, remaining > 0 ? Z_NO_FLUSH : Z_FINISH);
        if (is_fatal_inflate_result(result) || remaining == 0) break;
        consumed += uint32_t(chunk);
        remaining -= chunk;
        observer.advance(consumed);
    }
    int written = int(stream.total_out);
    inflateEnd(&stream);
    return written;
}
