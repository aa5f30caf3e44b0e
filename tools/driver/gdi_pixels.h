#pragma once

#include <windows.h>

#include "rgb_image.h"

namespace carrow_driver {

// What the display shows in that screen rectangle right now, including any
// window that overlaps it.
RgbImage capture_screen_area(const RECT& area);

// The icon drawn at the top-left of a width x height canvas of one colour.
RgbImage render_icon(HICON icon, int width, int height, COLORREF background);

}  // namespace carrow_driver
