// Inflates one zlib stream lying whole in memory into the caller's buffer,
// moving a progress bar while it works.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "frame/progress_bar.h"
#include "readers/stream_inflate.h"

// Returns the bytes written to the destination, or -1 when the inflate
// stream cannot be set up. Streams end in a sync flush without a final
// block, so decoding stops when the input is used up, not at a stream end.
// With a bar and a nonzero denominator the bar moves by the consumed share
// of the denominator, starting from the position last sent to it.
int decode_stream(const uint8_t* source, int32_t source_length, uint8_t* destination,
                  uint32_t capacity, ProgressBar* progress_bar, uint32_t progress_denominator);
