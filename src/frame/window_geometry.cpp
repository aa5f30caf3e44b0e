/*
 * Maps a control's screen rectangle into another window to invalidate what lies beneath it, and
 * applies the rectangle suggested with a change of dots per inch.
 */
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

void move_to_suggested_place(HWND window, LPARAM suggested) {
    const RECT& place = *reinterpret_cast<const RECT*>(suggested);
    // FALSE: nothing repaints here, the next call invalidates it all.
    MoveWindow(window, place.left, place.top, place.right - place.left, place.bottom - place.top, FALSE);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}
