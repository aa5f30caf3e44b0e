// zlib's inflate behind the stub decoder's slice loop, as the stub ran it
// before it had a decoder of its own: the reference the decoder's output is
// compared with.
#pragma once
#include <cstdint>
#include <cstdlib>

#include "readers/stream_inflate.h"
#include "zlib.h"

namespace fuzz {

inline voidpf zlib_alloc(voidpf, uInt items, uInt size) { return std::calloc(items, size); }
inline void zlib_free(voidpf, voidpf block) { std::free(block); }

inline bool is_fatal_inflate_result(int result) {
    return result == Z_NEED_DICT || result == Z_DATA_ERROR || result == Z_STREAM_ERROR;
}

// The output's buffer during a decoding: what it holds is handed over, and
// the room it offers next never passes the capacity left.
struct ZlibBuffer {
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

// One call per slice, then a last one offering nothing and asking to
// finish; stops early once the capacity is reached. Returns the bytes
// inflated, or -1 when zlib cannot be set up.
inline int zlib_inflate_in_slices(const InflateInput& input, InflateOutput& output, uint32_t capacity) {
    z_stream stream{};
    stream.zalloc = zlib_alloc;
    stream.zfree = zlib_free;
    stream.next_out = output.buffer;
    if (inflateInit(&stream) != Z_OK) return -1;
    ZlibBuffer buffer{stream, output, capacity, true};
    buffer.hand_over();
    for (uint32_t consumed = 0; buffer.taken && stream.avail_out > 0;) {
        uint32_t remaining = input.length - consumed;
        uint32_t chunk = remaining < uint32_t(kDecodeSliceSize) ? remaining : uint32_t(kDecodeSliceSize);
        stream.next_in = const_cast<Bytef*>(input.slice(input.context, consumed, chunk));
        stream.avail_in = uInt(chunk);
        if (!stream.next_in) break;
        int flush = chunk ? Z_NO_FLUSH : Z_FINISH;
        int result = inflate(&stream, flush);
        while (stream.avail_out == 0 && !is_fatal_inflate_result(result) && buffer.hand_over()) {
            result = inflate(&stream, flush);
        }
        if (is_fatal_inflate_result(result) || chunk == 0 || !buffer.taken) break;
        consumed += chunk;
    }
    buffer.hand_over();
    int written = int(stream.total_out);
    inflateEnd(&stream);
    return written;
}

// Raw deflate whole in memory, as the boot inflates the packed program:
// true when the stream ends exactly at the capacity.
inline bool zlib_inflate_raw_whole(const uint8_t* source, uint32_t length, uint8_t* out, uint32_t capacity,
                                   uint32_t& written) {
    z_stream stream{};
    stream.zalloc = zlib_alloc;
    stream.zfree = zlib_free;
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return false;
    stream.next_in = const_cast<Bytef*>(source);
    stream.avail_in = length;
    stream.next_out = out;
    stream.avail_out = capacity;
    bool whole = inflate(&stream, Z_FINISH) == Z_STREAM_END && stream.avail_out == 0;
    written = uint32_t(stream.total_out);
    inflateEnd(&stream);
    return whole;
}

}  // namespace fuzz
