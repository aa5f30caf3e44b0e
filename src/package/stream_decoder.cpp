#include "package/stream_decoder.h"

#include <commctrl.h>

#include "frame/heap.h"
#include "frame/percent.h"

namespace {

voidpf zlib_alloc(voidpf, uInt items, uInt size) { return heap_alloc(size_t(items) * size); }
void zlib_free(voidpf, voidpf block) { heap_free(block); }

struct ProgressTracker {
    HWND bar;
    uint32_t denominator;
    int base;
    int last_sent;

    // Read only once the stream is set up: a stream that fails to start
    // sends the bar nothing.
    void begin() {
        if (!bar) return;
        base = int(SendMessageA(bar, PBM_GETPOS, 0, 0));
        last_sent = base;
    }

    void advance(uint32_t consumed) {
        if (!bar || !denominator) return;
        int position = int(percent_of(consumed, denominator)) + base;
        if (position == last_sent) return;
        SendMessageA(bar, PBM_SETPOS, WPARAM(position), 0);
        last_sent = position;
    }
};

}  // namespace

int decode_stream(const uint8_t* source, int32_t source_length, uint8_t* destination,
                  uint32_t capacity, HWND progress_bar, uint32_t progress_denominator) {
    ProgressTracker progress{progress_bar, progress_denominator, 0, 0};
    return inflate_in_slices(source, source_length, destination, capacity, zlib_alloc, zlib_free,
                             progress);
}
