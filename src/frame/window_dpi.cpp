/*
 * Asks the system for the window's own dots per inch and falls back to the screen's horizontal
 * figure.
 */
#include "frame/window_dpi.h"

#include "frame/entry_points.h"

int window_dpi(HWND window) {
    // The system answers 0 for no window.
    if (g_window_functions.dpi_for_window) {
        if (const UINT dpi = g_window_functions.dpi_for_window(window)) return int(dpi);
    }
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}
