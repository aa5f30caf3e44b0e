// Where a control lies in another window, for the labels drawn transparently
// over a painted background: changing such a label's text must have the
// window under it repaint too, or the old text stays behind the new.
#pragma once
#include <windows.h>

// The control's rectangle in the window's client coordinates.
RECT rect_in_window(HWND control, HWND window);

// Has the window repaint (background included) what lies under the
// control; nothing for a missing control.
void repaint_under(HWND control, HWND window);

// Moves a window to the place the system suggests with a change of dots per
// inch (the rectangle the message's second parameter points to) and has it
// repaint, children included.
void move_to_suggested_place(HWND window, LPARAM suggested);
