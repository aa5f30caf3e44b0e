// The look's drawing objects: the gradient palette, the two fonts, the four
// brushes and the accent pen, built from the look the script set.
#pragma once
#include <windows.h>
#include <stdint.h>

// Palette layout: 20 reserved entries, the gradient colours, the accent, the
// button face.
constexpr int kReservedPaletteEntries = 20;

// A colour in the system colour flags encoding as a colour reference.
COLORREF colour_from_flags(uint32_t value);

// Creates every object; cannot fail (an object the system refuses stays none).
bool create_look_objects();
