// Steps for measuring a long run: waiting as long as it takes for a text to
// appear (the installing page turning into the finish page), and printing
// a timestamp so that a script can take the time between two steps.
#include <cstdio>
#include <string>

#include "argument_values.h"
#include "driver_errors.h"
#include "step_actions.h"
#include "step_support.h"
#include "text_format.h"
#include "window_text.h"

namespace carrow_driver {

namespace {

constexpr DWORD kLongWaitPollMs = 100;

struct TextSearch {
    int control_id;
    const std::string* expected;
    bool found;
};

BOOL CALLBACK note_control_reading(HWND control, LPARAM search_address) {
    TextSearch& search = *reinterpret_cast<TextSearch*>(search_address);
    if (GetDlgCtrlID(control) == search.control_id && IsWindowVisible(control) &&
        ask_window_text(control).value_or("") == *search.expected)
        search.found = true;
    return !search.found;
}

// Every visible control with the id counts, looked up afresh each time:
// pages come and go, and a window may carry the id outside its pages too.
bool control_reads(HWND root, int control_id, const std::string& expected) {
    TextSearch search{control_id, &expected, false};
    EnumChildWindows(root, note_control_reading, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace

void wait_for_text(DriverSession& session, const StepArguments& arguments) {
    const int control_id = static_cast<int>(integer_value(arguments[0]));
    const std::string expected = normalise_line_ends(arguments[1]);
    HWND root = GetAncestor(require_current_window(session), GA_ROOT);
    const ULONGLONG deadline = GetTickCount64() + milliseconds_from_seconds(arguments[2]);
    while (!control_reads(root, control_id, expected)) {
        if (!IsWindow(root) || GetTickCount64() >= deadline)
            throw StepFailure("timed out waiting for control " + std::to_string(control_id) + " to read " +
                              quoted(expected));
        Sleep(kLongWaitPollMs);
    }
}

void print_time(DriverSession&, const StepArguments& arguments) {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    std::printf("time %s %.3f\n", arguments[0].c_str(), double(now.QuadPart) / double(frequency.QuadPart));
    std::fflush(stdout);
}

}  // namespace carrow_driver
