#include "step_support.h"

#include "driver_errors.h"
#include "text_format.h"
#include "window_list.h"
#include "window_text.h"

namespace carrow_driver {

namespace {

// The benches time a program up to a window it shows: the window is seen
// within this time of its showing.
constexpr DWORD kPollIntervalMs = 10;

std::string describe_children(HWND window) {
    std::string description;
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!description.empty())
            description += ", ";
        description += std::to_string(GetDlgCtrlID(child)) + " " +
                       quoted(ask_window_text(child).value_or("")) + " [" + window_class_name(child) + "]";
    }
    return description.empty() ? "none" : description;
}

}  // namespace

HWND wait_for_top_level_window(const DriverSession& session, const std::function<bool(HWND)>& matches,
                               const std::string& wanted, DWORD timeout_ms) {
    const ULONGLONG deadline = GetTickCount64() + timeout_ms;
    for (;;) {
        // The exit code is taken before looking at the windows, so a program
        // that shows its window and then quits is not reported as gone.
        // A followed process is not the launched one, whose end says nothing.
        const std::optional<DWORD> exit_code =
            session.followed_process ? std::nullopt : session.target.exit_code();
        for (HWND window : visible_top_level_windows(session.window_owner()))
            if (matches(window))
                return window;
        if (exit_code)
            throw StepFailure("expected " + wanted + ", but the program exited with code " +
                              std::to_string(*exit_code));
        if (GetTickCount64() >= deadline)
            throw StepFailure("timed out after " + std::to_string(timeout_ms) + " ms waiting for " + wanted +
                              "; saw " + describe_windows(visible_top_level_windows(session.window_owner())));
        Sleep(kPollIntervalMs);
    }
}

HWND require_current_window(const DriverSession& session) {
    if (session.current_window == nullptr)
        throw StepFailure("expected a current window, but no wait-window or wait-message-box step found one");
    // A dialog is hidden as soon as it ends and destroyed a little later;
    // either way it can no longer be driven.
    if (!IsWindow(session.current_window) || !IsWindowVisible(session.current_window))
        throw StepFailure("expected the current window to be open, but it has been closed");
    return session.current_window;
}

HWND require_control(HWND window, int control_id) {
    if (control_id == 0)
        return window;
    HWND control = find_control(window, control_id);
    if (control == nullptr)
        throw StepFailure("expected a control with id " + std::to_string(control_id) + " in " +
                          describe_window(window) + "; saw controls " + describe_children(window));
    return control;
}

HWND require_clickable_control(HWND window, int control_id) {
    HWND control = require_control(window, control_id);
    const std::string name =
        "control " + std::to_string(control_id) + " " + quoted(ask_window_text(control).value_or(""));
    if (!IsWindowVisible(control))
        throw StepFailure("expected " + name + " to be visible, but it is hidden");
    if (!IsWindowEnabled(control))
        throw StepFailure("expected " + name + " to be enabled, but it is disabled");
    return control;
}

}  // namespace carrow_driver
