// What the program draws in pixels (bands, the accent stripe, its own
// fonts) was laid out for a screen of 96 dots per inch. The dialog manager
// sizes the controls from the template font made for the window's dots per
// inch, so the painted pieces grow with the dots per inch too.
#pragma once
#include <windows.h>

constexpr int kLayoutDpi = 96;

// The window's dots per inch where the system tells them per window, else
// the screen's; the screen's too for no window.
int window_dpi(HWND window);

// Pixels of the 96 dpi layout at the given dots per inch: the same number
// at 96.
inline int scale_to_dpi(int pixels, int dpi) { return MulDiv(pixels, dpi, kLayoutDpi); }
