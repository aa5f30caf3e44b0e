// The stream decoder's slice loop without its platform parts: the caller
// brings the decoder's memory, where the compressed bytes come from, where
// the inflated ones go and an observer of the progress, so that the stub's
// decoder of the setup script, its writer of archived files and the host's
// fuzzing rig run the very same loop.
#pragma once
#include <stdint.h>

#include "readers/deflate_decoder.h"

inline const uint8_t* slice_of_block(void* block, uint32_t offset, uint32_t) {
    return static_cast<const uint8_t*>(block) + offset;
}

inline InflateInput block_input(const uint8_t* block, uint32_t length) {
    return InflateInput{slice_of_block, const_cast<uint8_t*>(block), length};
}

inline InflateOutput block_output(uint8_t* destination, uint32_t capacity) {
    return InflateOutput{destination, capacity, nullptr, nullptr};
}

// Inflates at most `capacity` bytes of a zlib stream and returns how many it
// inflated, or -1 without a decoder, or with a handed-over buffer smaller
// than the window. Streams end in a sync flush without a final block, so
// decoding stops when the input is used up; it stops early once the
// capacity is reached. The observer hears begin() once the decoding is set
// up and advance(consumed) after every slice used up.
template <class Observer>
int inflate_in_slices(const InflateInput& input, InflateOutput& output, uint32_t capacity,
                      DeflateDecoder* decoder, Observer& observer) {
    if (!decoder || (output.take && output.buffer_size < kDeflateWindowSize)) return -1;
    observer.begin();
    decoder->input = input;
    decoder->output = output;
    // Without take the buffer is all there is to fill.
    decoder->capacity = output.take || capacity < output.buffer_size ? capacity : output.buffer_size;
    decoder->advance = [](void* context, uint32_t consumed) { static_cast<Observer*>(context)->advance(consumed); };
    decoder->observer = &observer;
    inflate_deflate(*decoder, true);
    return int(decoder->total);
}
