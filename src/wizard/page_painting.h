// Drawing pieces shared by the pages, the uninstall window and the wizard
// frame, which together paint one background: header band, body, button
// band and the slanted accent stripe at the right edge.
#pragma once
#include <windows.h>

// Fills (0, top) to (right, bottom) with the brush.
void fill_band(HDC dc, int top, int right, int bottom, HBRUSH brush);

// Draws the four-point accent polygon with the accent brush and pen, the
// look's palette selected and realized; the previous brush and pen return.
void draw_accent_stripe(HDC dc, const POINT stripe[4]);

// The colour of text on the button band: each of red, green and blue of the
// button band colour at three quarters (a quarter rounded down, times 3).
COLORREF darkened_button_band_colour();
