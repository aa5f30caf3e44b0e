// The width of the pieces adler32_z sums at once with vector instructions:
// 16 bytes with SSE2, 0 where the plain loop sums everything.
// A tail shorter than a piece always goes through the plain loop.
#pragma once

unsigned adler32_vector_width();
// For the tests that hold each width against the definition: adler32_z
// sums with this width from now on; 0, or 16 if the processor takes it.
void adler32_use_vector_width(unsigned width);
