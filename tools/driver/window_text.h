#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace carrow_driver {

// Asks the window itself (WM_GETTEXT), which is the only way to see the
// live contents of another process's edit controls. Empty optional when
// the window is gone or does not answer in time.
std::optional<std::string> ask_window_text(HWND window);

// The title as stored for the window; never blocks on a hung program.
std::string stored_window_title(HWND window);

std::string window_class_name(HWND window);

// Controls may sit inside nested child dialogs (wizard pages), so all
// descendants are searched; a visible match wins over a hidden one.
HWND find_control(HWND parent, int control_id);

}  // namespace carrow_driver
