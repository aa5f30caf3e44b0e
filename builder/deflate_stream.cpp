#include "deflate_stream.h"

#include <zlib.h>

#include <cstdlib>
#include <stdexcept>

namespace build {

namespace {

// Given explicitly: the cross build's zlib has no default allocators.
voidpf zlib_alloc(voidpf, uInt items, uInt size) { return calloc(items, size); }
void zlib_free(voidpf, voidpf block) { free(block); }

// Memory level and window of zlib's defaults; the level is the caller's.
constexpr int kWindowBits = 15;
constexpr int kMemoryLevel = 8;
// zlib's avail fields are 32 bits; feed large inputs in slices.
constexpr size_t kSlice = size_t(1) << 30;

}  // namespace

Bytes compress_sync_flushed(const uint8_t* data, size_t size, int level) {
    return compress_piece(data, size, nullptr, 0, true, level);
}

Bytes compress_piece(const uint8_t* data, size_t size, const uint8_t* window, size_t window_size, bool first,
                     int level) {
    z_stream stream{};
    stream.zalloc = zlib_alloc;
    stream.zfree = zlib_free;
    if (deflateInit2(&stream, level, Z_DEFLATED, first ? kWindowBits : -kWindowBits, kMemoryLevel,
                     Z_DEFAULT_STRATEGY) != Z_OK ||
        (window_size && deflateSetDictionary(&stream, window, uInt(window_size)) != Z_OK)) {
        throw std::runtime_error("the compressor could not start");
    }
    Bytes out(deflateBound(&stream, uLong(size)) + 16);
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    size_t done = 0;
    int result = Z_OK;
    do {
        const size_t slice = std::min(kSlice, size - done);
        stream.next_in = const_cast<Bytef*>(data + done);
        stream.avail_in = uInt(slice);
        done += slice;
        result = deflate(&stream, done == size ? Z_SYNC_FLUSH : Z_NO_FLUSH);
    } while (result == Z_OK && done < size);
    out.resize(stream.total_out);
    out.shrink_to_fit();  // the bound is far above what most data needs, and pieces wait to be written
    deflateEnd(&stream);
    if (result != Z_OK) throw std::runtime_error("the compressor failed");
    return out;
}

bool inflate_sync_flushed(const uint8_t* data, size_t size, size_t expected, Bytes& out) {
    // Deflate never expands more than about 1032 to 1: a damaged size field
    // must not make a reader allocate gigabytes for a few bytes of stream.
    constexpr size_t kMaxExpansion = 1032;
    constexpr size_t kStreamOverhead = 64;
    if (expected / kMaxExpansion > size + kStreamOverhead) return false;
    z_stream stream{};
    stream.zalloc = zlib_alloc;
    stream.zfree = zlib_free;
    if (inflateInit(&stream) != Z_OK) return false;
    out.assign(expected, 0);
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = uInt(size);
    stream.next_out = out.data();
    stream.avail_out = uInt(expected);
    int result = inflate(&stream, Z_SYNC_FLUSH);
    const bool whole = stream.total_out == expected && stream.avail_in == 0;
    inflateEnd(&stream);
    return whole && (result == Z_OK || result == Z_BUF_ERROR);
}

}  // namespace build
