#include "package/stream_decoder.h"

#include <commctrl.h>

#include "frame/heap.h"
#include "zlib.h"

namespace {

voidpf zlib_alloc(voidpf, uInt items, uInt size) { return heap_alloc(size_t(items) * size); }
void zlib_free(voidpf, voidpf block) { heap_free(block); }

struct ProgressTracker {
    HWND bar;
    uint32_t denominator;
    int base;
    int last_sent;

    void report(uint32_t consumed) {
        if (!bar || !denominator) return;
        // 64-bit so that streams past 42 MB do not wrap the product.
        int position = int(uint64_t(consumed) * 100 / denominator) + base;
        if (position == last_sent) return;
        SendMessageA(bar, PBM_SETPOS, WPARAM(position), 0);
        last_sent = position;
    }
};

bool is_fatal(int result) {
    return result == Z_NEED_DICT || result == Z_DATA_ERROR || result == Z_STREAM_ERROR;
}

}  // namespace

int decode_stream(const uint8_t* source, int32_t source_length, uint8_t* destination,
                  uint32_t capacity, HWND progress_bar, uint32_t progress_denominator) {
    z_stream stream{};
    stream.zalloc = zlib_alloc;
    stream.zfree = zlib_free;
    stream.next_out = destination;
    stream.avail_out = capacity;
    if (inflateInit(&stream) != Z_OK) return -1;

    ProgressTracker progress{progress_bar, progress_denominator, 0, 0};
    if (progress_bar) {
        progress.base = int(SendMessageA(progress_bar, PBM_GETPOS, 0, 0));
        progress.last_sent = progress.base;
    }
    uint32_t consumed = 0;
    int32_t remaining = source_length;
    while (remaining >= 0) {
        int32_t chunk = remaining < kDecodeSliceSize ? remaining : kDecodeSliceSize;
        // Each slice starts at its own offset: input the previous call left
        // unconsumed (output already full) is dropped, never re-offered.
        stream.next_in = const_cast<Bytef*>(source + consumed);
        stream.avail_in = uInt(chunk);
        int result = inflate(&stream, remaining > 0 ? Z_NO_FLUSH : Z_FINISH);
        if (is_fatal(result) || remaining == 0) break;
        consumed += uint32_t(chunk);
        remaining -= chunk;
        progress.report(consumed);
    }
    int written = int(stream.total_out);
    inflateEnd(&stream);
    return written;
}
