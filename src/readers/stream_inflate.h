// The stream decoder's slice loop without its platform parts: the caller
// brings zlib's allocation functions, where the compressed bytes come from,
// where the inflated ones go and an observer of the progress, so the stub's
// decoder of the setup script, its writer of archived files and the host's
// fuzzing rig run the very same loop.
#pragma once
#include <stdint.h>

#include "zlib.h"

constexpr int kDecodeSliceSize = 4096;

inline bool is_fatal_inflate_result(int result) {
    return result == Z_NEED_DICT || result == Z_DATA_ERROR || result == Z_STREAM_ERROR;
}

// The compressed bytes: `slice` hands out `length` of them from the offset,
// or none when they cannot be had, which ends the decoding.
struct InflateInput {
    const uint8_t* (*slice)(void* context, uint32_t offset, uint32_t length);
    void* context;
    uint32_t length;
};

// The inflated bytes go into the buffer; each time it is full, and at the
// end, `take` gets what it holds and the buffer is offered again. A false
// answer ends the decoding. Without take the buffer is the destination
// itself, as large as the capacity, and never offered twice.
struct InflateOutput {
    uint8_t* buffer;
    uint32_t buffer_size;
    bool (*take)(void* context, const uint8_t* bytes, uint32_t count);
    void* context;
};

inline const uint8_t* slice_of_block(void* block, uint32_t offset, uint32_t) {
    return static_cast<const uint8_t*>(block) + offset;
}

inline InflateInput block_input(const uint8_t* block, uint32_t length) {
    return InflateInput{slice_of_block, const_cast<uint8_t*>(block), length};
}

inline InflateOutput block_output(uint8_t* destination, uint32_t capacity) {
    return InflateOutput{destination, capacity, nullptr, nullptr};
}

// The output's buffer during a decoding: what it holds is handed over, and
// the room it offers next never passes the capacity left.
struct InflateBuffer {
    z_stream& stream;
    InflateOutput& output;
    uint32_t left;  // of the capacity
    bool taken;

    bool hand_over() {
        uint32_t held = uint32_t(stream.next_out - output.buffer);
        if (held && output.take && !output.take(output.context, output.buffer, held)) taken = false;
        left -= held;
        stream.next_out = output.buffer;
        stream.avail_out = left < output.buffer_size ? left : output.buffer_size;
        return taken && left > 0;
    }
};

// Inflates at most `capacity` bytes and returns how many it inflated, or -1
// when the inflate stream cannot be set up. Streams end in a sync flush
// without a final block, so decoding stops when the input is used up: one
// call per slice, then a last one offering nothing and asking to finish; it
// stops early once the capacity is reached. The observer hears begin() once
// the stream is set up and advance(consumed) after every slice but the last.
template <class Observer>
int inflate_in_slices(const InflateInput& input, InflateOutput& output, uint32_t capacity,
                      alloc_func allocate, free_func release, Observer& observer) {
    z_stream stream{};
    stream.zalloc = allocate;
    stream.zfree = release;
    stream.next_out = output.buffer;
    if (inflateInit(&stream) != Z_OK) return -1;

    observer.begin();
    InflateBuffer buffer{stream, output, capacity, true};
    buffer.hand_over();  // holds nothing yet: offers the first room
    // The room runs out only once the capacity is reached.
    for (uint32_t consumed = 0; buffer.taken && stream.avail_out > 0;) {
        uint32_t remaining = input.length - consumed;
        uint32_t chunk = remaining < uint32_t(kDecodeSliceSize) ? remaining : uint32_t(kDecodeSliceSize);
        stream.next_in = const_cast<Bytef*>(input.slice(input.context, consumed, chunk));
        stream.avail_in = uInt(chunk);
        if (!stream.next_in) break;
        int flush = chunk ? Z_NO_FLUSH : Z_FINISH;
        int result = inflate(&stream, flush);
        // A full buffer is handed over and offered again for the rest of the slice.
        while (stream.avail_out == 0 && !is_fatal_inflate_result(result) && buffer.hand_over()) {
            result = inflate(&stream, flush);
        }
        if (is_fatal_inflate_result(result) || chunk == 0 || !buffer.taken) break;
        consumed += chunk;
        observer.advance(consumed);
    }
    buffer.hand_over();
    int written = int(stream.total_out);
    inflateEnd(&stream);
    return written;
}
