/*
 * Inflates a stream through inflate_in_slices, lending it a decoder held on the heap for the one
 * call and a tracker that turns consumed input into bar positions; the memory-block entry point
 * only wraps its buffers and passes them on.
 */
#include "package/stream_decoder.h"

#include "frame/heap.h"
#include "readers/percent.h"

namespace {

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
        // A bar that stood at 40 when the stream began shows 65 once a quarter of the denominator
        // is consumed.
        if (bar && denominator) move_progress_bar(*bar, percent_of(consumed, denominator) + base);
    }
};

}  // namespace

int decode_stream_to(const InflateInput& input, InflateOutput& output, uint32_t capacity,
                     ProgressBar* progress_bar, uint32_t progress_denominator) {
    ProgressTracker progress{progress_bar, progress_denominator, 0};
    auto* decoder = static_cast<DeflateDecoder*>(heap_alloc(sizeof(DeflateDecoder)));
    int written = inflate_in_slices(input, output, capacity, decoder, progress);
    heap_free(decoder);
    return written;
}

int decode_stream(const uint8_t* source, int32_t source_length, uint8_t* destination,
                  uint32_t capacity, ProgressBar* progress_bar, uint32_t progress_denominator) {
    // A negative source length counts as an empty input.
    InflateOutput output = block_output(destination, capacity);
    return decode_stream_to(block_input(source, source_length < 0 ? 0 : uint32_t(source_length)), output,
                            capacity, progress_bar, progress_denominator);
}
