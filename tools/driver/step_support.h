#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "driver_session.h"

namespace carrow_driver {

// Polls the program's visible top-level windows until one matches. Throws
// StepFailure naming the windows that do exist when none turns up in time,
// or at once when the program ends while it waits.
HWND wait_for_top_level_window(const DriverSession& session, const std::function<bool(HWND)>& matches,
                               const std::string& wanted, DWORD timeout_ms);

// The window chosen by the last wait step; throws when there is none or it
// has been closed since.
HWND require_current_window(const DriverSession& session);

// Control id 0 stands for the window itself.
HWND require_control(HWND window, int control_id);

// A control that is about to be clicked must also be visible and enabled.
HWND require_clickable_control(HWND window, int control_id);

// The child dialog (a wizard's page) that the window shows once it has
// stayed the same for a moment; null when it shows none.
HWND settled_child_dialog(HWND root);

}  // namespace carrow_driver
