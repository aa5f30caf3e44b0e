#include "package/stream_decoder.h"

#include "frame/heap.h"
#include "readers/percent.h"

namespace {

voidpf zlib_alloc(voidpf, uInt items, uInt size) { return heap_alloc(size_t(items) * size); }
void zlib_free(voidpf, voidpf block) { heap_free(block); }

struct ProgressTracker {
    ProgressBar* bar;
    uint32_t denominator;
    uint32_t base;

    // The stream's share is counted from where the bar stands when the
    // stream is set up; a stream that fails to start moves nothing.
    void begin() {
        if (bar) base = bar->position;
    }

    void advance(uint32_t consumed) {
        if (bar && denominator) move_progress_bar(*bar, percent_of(consumed, denominator) + base);
    }
};

}  // namespace

int decode_stream(const uint8_t* source, int32_t source_length, uint8_t* destination,
                  uint32_t capacity, ProgressBar* progress_bar, uint32_t progress_denominator) {
    ProgressTracker progress{progress_bar, progress_denominator, 0};
    return inflate_in_slices(source, source_length, destination, capacity, zlib_alloc, zlib_free,
                             progress);
}
