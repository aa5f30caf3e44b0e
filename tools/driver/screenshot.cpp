#include "screenshot.h"

#include "gdi_pixels.h"
#include "window_actions.h"

namespace carrow_driver {

// The screen is read rather than asking the window to print itself, because
// a device context cannot be handed to a window of another process.
RgbImage capture_window(HWND window) {
    bring_to_front(window);
    RECT area{};
    GetWindowRect(window, &area);
    return capture_screen_area(area);
}

}  // namespace carrow_driver
