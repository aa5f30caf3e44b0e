#include "frame/window_geometry.h"

RECT rect_in_window(HWND control, HWND window) {
    RECT rect = {};
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

void repaint_under(HWND control, HWND window) {
    if (!control) return;
    RECT rect = rect_in_window(control, window);
    InvalidateRect(window, &rect, TRUE);
}
