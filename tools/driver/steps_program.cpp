/*
 * Steps that start the program under test, wait for it to end with a given exit code, and pause
 * the script. They share the session's target, and a wait for exit needs an earlier launch.
 */
#include <string>

#include "argument_values.h"
#include "driver_errors.h"
#include "step_actions.h"
#include "window_list.h"

namespace carrow_driver {

namespace {

std::string exit_code_text(DWORD code) {
    std::string text = std::to_string(code);
    // Large codes are repeated in hex: 259 stays "259", while 3221225477 becomes "3221225477
    // (0xC0000005)". The suffix takes 13 characters and a terminator, which fits the buffer.
    if (code > 0xFFFF) {
        char hexadecimal[16];
        wsprintfA(hexadecimal, " (0x%08lX)", code);
        text += hexadecimal;
    }
    return text;
}

}  // namespace

void launch_program(DriverSession& session, const StepArguments& arguments) {
    session.target.launch(arguments[0], arguments[1]);
    // Reached only when the launch did not throw, so a failed launch leaves the earlier window and
    // followed process selected.
    session.current_window = nullptr;
    session.followed_process.reset();
}

void wait_for_exit(DriverSession& session, const StepArguments& arguments) {
    if (!session.target.is_launched())
        throw StepFailure("expected a launched program, but no launch step ran");
    // The cast lets a script expect a negative code: -1 becomes 4294967295, as Windows reports it.
    const auto expected = static_cast<DWORD>(integer_value(arguments[0]));
    const DWORD timeout_ms = milliseconds_from_seconds(arguments[1]);
    if (!session.target.wait_for_exit(timeout_ms))
        throw StepFailure("timed out after " + std::to_string(timeout_ms) + " ms waiting for exit code " +
                          exit_code_text(expected) + "; the program still runs, showing " +
                          describe_windows(visible_top_level_windows(session.window_owner())));
    const DWORD seen = session.target.exit_code().value_or(0);
    if (seen != expected)
        throw StepFailure("expected exit code " + exit_code_text(expected) + ", saw " + exit_code_text(seen));
}

void sleep_for(DriverSession&, const StepArguments& arguments) {
    const long long milliseconds = integer_value(arguments[0]);
    // Without this test, -1 would turn into INFINITE and the step would never return.
    if (milliseconds > 0)
        Sleep(static_cast<DWORD>(milliseconds));
}

}  // namespace carrow_driver
