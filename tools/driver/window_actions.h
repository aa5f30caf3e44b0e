#pragma once

#include <windows.h>

namespace carrow_driver {

// Returns, as a rule, once the thread owning the window has handled what
// was posted to it before this call, or has entered a nested message loop
// (such as a modal dialog) while doing so.
void wait_for_window_thread(HWND window);

// Raises the window above all others so screen pixels show it, and waits
// until its owner has repainted it.
void bring_to_front(HWND window);

// Tells the dialog that one of its buttons was pressed, without going
// through mouse capture or focus, which another process cannot rely on.
void post_button_command(HWND dialog, HWND button);

// Lets the button itself run its click handling (state, notification).
void post_button_click(HWND button);

}  // namespace carrow_driver
