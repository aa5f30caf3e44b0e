// Key presses that the system turns into window commands.
#include "step_actions.h"
#include "step_support.h"
#include "window_actions.h"

namespace carrow_driver {

namespace {

// The key-down message's context bit: Alt was held.
constexpr LPARAM kAltHeld = LPARAM(1) << 29;
constexpr LPARAM kOneRepeat = 1;

}  // namespace

// Alt+F4 as the keyboard delivers it to the active window; the window's
// default handling turns it into its close command.
void press_alt_f4(DriverSession& session, const StepArguments&) {
    HWND window = require_current_window(session);
    PostMessageA(window, WM_SYSKEYDOWN, VK_F4, kAltHeld | kOneRepeat);
    wait_for_window_thread(window);
}

}  // namespace carrow_driver
