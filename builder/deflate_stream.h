// zlib streams as packages carry them: header and deflate blocks ended by a
// sync flush, with no final block and no Adler-32 trailer, so the stub's
// decoder stops exactly at the data's end.
#pragma once
#include "byte_buffer.h"

namespace build {

// The data may be compressed in pieces, each on its own core: a piece
// continues the stream of the pieces before it (raw deflate primed with the
// last window of their data), and every piece ends with a sync flush, so the
// pieces' outputs laid end to end are one stream. Only the first piece
// carries the zlib header.
constexpr size_t kDeflateWindow = 32768;
Bytes compress_piece(const uint8_t* data, size_t size, const uint8_t* window, size_t window_size, bool first,
                     int level);

Bytes compress_sync_flushed(const uint8_t* data, size_t size, int level);
inline Bytes compress_sync_flushed(const Bytes& data, int level) {
    return compress_sync_flushed(data.data(), data.size(), level);
}

// Inflates a sync-flushed stream; false when it is damaged or does not give
// exactly `expected` bytes.
bool inflate_sync_flushed(const uint8_t* data, size_t size, size_t expected, Bytes& out);

}  // namespace build
