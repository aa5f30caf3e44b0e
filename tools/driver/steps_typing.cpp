// Typing into an edit control as a user would: the new text replaces what
// the control held, and the control tells its owner that it changed.
#include <string>

#include "argument_values.h"
#include "driver_errors.h"
#include "step_actions.h"
#include "step_support.h"
#include "window_actions.h"

namespace carrow_driver {

namespace {

constexpr UINT kTypingTimeoutMs = 5000;

}  // namespace

void type_text(DriverSession& session, const StepArguments& arguments) {
    const int control_id = static_cast<int>(integer_value(arguments[0]));
    HWND edit = require_clickable_control(require_current_window(session), control_id);
    // The system carries the text across to the program's process.
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(arguments[1].c_str()),
                             SMTO_ABORTIFHUNG, kTypingTimeoutMs, &result) ||
        !result)
        throw StepFailure("expected control " + std::to_string(control_id) + " to take a typed text, but it did not");
    wait_for_window_thread(edit);
}

}  // namespace carrow_driver
