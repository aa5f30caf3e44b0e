#pragma once

#include <windows.h>

#include "rgb_image.h"

namespace carrow_driver {

// The window's whole area, frame included, as it appears on screen once it
// has been brought to the front.
RgbImage capture_window(HWND window);

}  // namespace carrow_driver
