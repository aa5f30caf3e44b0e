#include <cstdio>
#include <string>

#include "argument_values.h"
#include "driver_errors.h"
#include "message_box.h"
#include "step_actions.h"
#include "step_support.h"
#include "text_format.h"
#include "window_actions.h"
#include "window_list.h"

namespace carrow_driver {

namespace {

// Long enough for any dialog to close after its button, short enough not
// to slow a test down much when the window is meant to stay.
constexpr DWORD kCloseWaitMs = 3000;
constexpr DWORD kClosePollMs = 20;
// The icon is read from the screen, where a window of another program may
// briefly cover the box or the box may not be painted yet: read it again for
// a while before calling a difference real.
constexpr DWORD kSettleMs = 2000;
constexpr DWORD kSettlePollMs = 100;

HWND require_message_box(const DriverSession& session) {
    HWND window = require_current_window(session);
    if (!is_message_box(window))
        throw StepFailure("expected the current window to be a message box, saw " + describe_window(window));
    return window;
}

void note_difference(std::string& differences, const std::string& what, const std::string& expected,
                     const std::string& seen) {
    if (expected == seen)
        return;
    if (!differences.empty())
        differences += "; ";
    differences += "expected " + what + " " + quoted(expected) + ", saw " + quoted(seen);
}

void wait_until_closed(HWND window) {
    const ULONGLONG deadline = GetTickCount64() + kCloseWaitMs;
    while (IsWindow(window) && IsWindowVisible(window) && GetTickCount64() < deadline)
        Sleep(kClosePollMs);
}

}  // namespace

void wait_for_message_box(DriverSession& session, const StepArguments& arguments) {
    session.current_window =
        wait_for_top_level_window(session, is_message_box, "a message box", milliseconds_from_seconds(arguments[0]));
}

std::string message_box_differences(HWND box, const StepArguments& arguments) {
    const MessageBoxContents seen = read_message_box(box);
    std::string differences;
    note_difference(differences, "caption", arguments[0], seen.caption);
    note_difference(differences, "text", normalise_line_ends(arguments[1]), seen.text);
    note_difference(differences, "icon", arguments[2], std::string(system_icon_name(seen.icon)));
    return differences;
}

void expect_message_box(DriverSession& session, const StepArguments& arguments) {
    HWND box = require_message_box(session);
    const ULONGLONG deadline = GetTickCount64() + kSettleMs;
    std::string differences = message_box_differences(box, arguments);
    while (!differences.empty() && GetTickCount64() < deadline) {
        Sleep(kSettlePollMs);
        differences = message_box_differences(box, arguments);
    }
    if (!differences.empty())
        throw StepFailure(differences);
}

void print_message_box(DriverSession& session, const StepArguments&) {
    const MessageBoxContents seen = read_message_box(require_message_box(session));
    std::printf("caption: %s\ntext: %s\nicon: %s\n", single_line(seen.caption).c_str(),
                single_line(seen.text).c_str(), std::string(system_icon_name(seen.icon)).c_str());
    std::fflush(stdout);
}

void press_button(DriverSession& session, const StepArguments& arguments) {
    HWND window = require_current_window(session);
    HWND button = require_clickable_control(window, static_cast<int>(integer_value(arguments[0])));
    post_button_command(GetAncestor(button, GA_PARENT), button);
    wait_until_closed(window);
}

}  // namespace carrow_driver
