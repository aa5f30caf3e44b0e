#include "screenshot.h"

#include "gdi_pixels.h"
#include "window_actions.h"

namespace carrow_driver {

// The screen is read rather than asking the window to print itself, because
// a device context cannot be handed to a window of another process. Only
// the part on the screen is read: a maximized window's borders lie outside
// it, and a copy reaching past the screen's edge copies nothing at all.
RgbImage capture_window(HWND window) {
    bring_to_front(window);
    RECT area{};
    GetWindowRect(window, &area);
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const RECT screen{left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN), top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    IntersectRect(&area, &area, &screen);
    return capture_screen_area(area);
}

}  // namespace carrow_driver
