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

// Creates every object, the fonts for the screen's dots per inch; cannot
// fail (an object the system refuses stays none).
bool create_look_objects();

// Makes the two fonts anew for other dots per inch (a window on another
// screen, a changed setting) and deletes the old ones; nothing when they
// fit already. Controls that hold the old fonts must be given the new.
void fit_look_fonts(int dpi);
