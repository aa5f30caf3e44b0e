#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "argument_values.h"
#include "driver_errors.h"
#include "png_writer.h"
#include "screenshot.h"
#include "step_actions.h"
#include "step_support.h"
#include "text_format.h"
#include "window_actions.h"
#include "window_list.h"
#include "window_text.h"

namespace carrow_driver {

namespace {

constexpr char kAnything[] = "*";
constexpr DWORD kTextSettleMs = 2000;
constexpr DWORD kTextPollMs = 50;

bool matches_pattern(const std::string& pattern, const std::string& value) {
    return pattern == kAnything || pattern == value;
}

std::string read_control_text(HWND control, int control_id) {
    const std::optional<std::string> text = ask_window_text(control);
    if (!text)
        throw StepFailure("expected the text of control " + std::to_string(control_id) +
                          ", but it did not answer");
    return normalise_line_ends(*text);
}

std::function<bool(HWND)> title_and_class_matcher(const StepArguments& arguments) {
    return [title = arguments[0], class_name = arguments[1]](HWND window) {
        return matches_pattern(title, stored_window_title(window)) &&
               matches_pattern(class_name, window_class_name(window));
    };
}

std::string wanted_window(const StepArguments& arguments) {
    return "a window titled " + quoted(arguments[0]) + " of class " + quoted(arguments[1]);
}

// The control again when the page it was on is gone: a page selected
// while the click before was still waiting in the queue is the old one,
// which that click then replaces.
HWND control_on_the_page_now(DriverSession& session, HWND root, HWND control, int control_id) {
    if (IsWindow(control) || IsWindow(session.current_window) || root == nullptr) return control;
    HWND page = settled_child_dialog(root);
    if (page == nullptr) return control;
    session.current_window = page;
    return require_control(page, control_id);
}

}  // namespace

void wait_for_window(DriverSession& session, const StepArguments& arguments) {
    session.current_window = wait_for_top_level_window(session, title_and_class_matcher(arguments),
                                                       wanted_window(arguments),
                                                       milliseconds_from_seconds(arguments[2]));
}

void follow_window(DriverSession& session, const StepArguments& arguments) {
    const DriverSession anywhere;  // nothing launched: every process's windows count
    session.current_window = wait_for_top_level_window(anywhere, title_and_class_matcher(arguments),
                                                       wanted_window(arguments) + " in any process",
                                                       milliseconds_from_seconds(arguments[2]));
    DWORD owner = 0;
    GetWindowThreadProcessId(session.current_window, &owner);
    session.followed_process = owner;
}

void expect_text(DriverSession& session, const StepArguments& arguments) {
    const int control_id = static_cast<int>(integer_value(arguments[0]));
    HWND window = require_current_window(session);
    HWND root = GetAncestor(window, GA_ROOT);
    HWND control = require_control(window, control_id);
    const std::string expected = normalise_line_ends(arguments[1]);
    // A program may still be reacting to the previous step (a click can be
    // handled only after its window has finished being activated), so the
    // text is given a moment to arrive before it counts as wrong.
    const ULONGLONG deadline = GetTickCount64() + kTextSettleMs;
    std::string seen = read_control_text(control, control_id);
    while (seen != expected && GetTickCount64() < deadline) {
        Sleep(kTextPollMs);
        control = control_on_the_page_now(session, root, control, control_id);
        seen = read_control_text(control, control_id);
    }
    if (seen != expected)
        throw StepFailure("expected control " + std::to_string(control_id) + " to read " + quoted(expected) +
                          ", saw " + quoted(seen));
}

void print_text(DriverSession& session, const StepArguments& arguments) {
    const int control_id = static_cast<int>(integer_value(arguments[0]));
    HWND control = require_control(require_current_window(session), control_id);
    std::printf("%s\n", single_line(read_control_text(control, control_id)).c_str());
    std::fflush(stdout);
}

void click_control(DriverSession& session, const StepArguments& arguments) {
    const int control_id = static_cast<int>(integer_value(arguments[0]));
    HWND button = require_clickable_control(require_current_window(session), control_id);
    // A click focuses the button; if that first has to activate its window,
    // the activation talks to other threads and the owner may answer the
    // driver's synchronising messages before it has finished the click.
    bring_to_front(GetAncestor(button, GA_ROOT));
    post_button_click(button);
    wait_for_window_thread(button);
}

void save_screenshot(DriverSession& session, const StepArguments& arguments) {
    const RgbImage image = capture_window(require_current_window(session));
    if (image.pixels.empty())
        throw StepFailure("expected a picture of " + describe_window(session.current_window) +
                          ", but the screen could not be read");
    if (!write_png_file(arguments[0], image))
        throw StepFailure("expected to write " + arguments[0] + ", but could not: " + std::strerror(errno));
}

}  // namespace carrow_driver
