// Key presses: the ones the system turns into window commands, and real
// keyboard input with what it leaves behind (focus, enabled state, ticks).
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <utility>

#include "argument_values.h"
#include "driver_errors.h"
#include "step_actions.h"
#include "step_support.h"
#include "window_actions.h"

namespace carrow_driver {

namespace {

// The key-down message's context bit: Alt was held.
constexpr LPARAM kAltHeld = LPARAM(1) << 29;
constexpr LPARAM kOneRepeat = 1;
// What the program shows after a key may lag behind it by a message or two.
constexpr DWORD kSettleMs = 2000;
constexpr DWORD kPollMs = 50;

struct KeyName {
    const char* name;
    WORD key;
    bool shifted;
};

constexpr KeyName kKeys[] = {
    {"space", VK_SPACE, false}, {"tab", VK_TAB, false},   {"shift-tab", VK_TAB, true},
    {"enter", VK_RETURN, false}, {"escape", VK_ESCAPE, false}, {"down", VK_DOWN, false},
    {"up", VK_UP, false},       {"page-down", VK_NEXT, false}, {"end", VK_END, false},
};

const KeyName& key_named(const std::string& name) {
    for (const KeyName& key : kKeys)
        if (name == key.name)
            return key;
    throw StepFailure("no key is named \"" + name + "\"");
}

INPUT key_input(WORD key, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

HWND focused_window(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
    return info.hwndFocus;
}

// Waits for the program to reach what the check wants; the last look's
// description goes into the failure.
void expect_settled(const std::function<std::pair<bool, std::string>()>& look, const std::string& wanted) {
    const ULONGLONG deadline = GetTickCount64() + kSettleMs;
    std::pair<bool, std::string> seen = look();
    while (!seen.first && GetTickCount64() < deadline) {
        Sleep(kPollMs);
        seen = look();
    }
    if (!seen.first)
        throw StepFailure("expected " + wanted + ", saw " + seen.second);
}

// The tree's items depth first, '1' for a ticked one; the item handles
// and states cross the process boundary as plain numbers.
void append_ticks(HWND tree, HTREEITEM item, std::string& ticks) {
    for (; item; item = HTREEITEM(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXT, LPARAM(item)))) {
        const LRESULT state = SendMessageA(tree, TVM_GETITEMSTATE, WPARAM(item), TVIS_STATEIMAGEMASK);
        ticks += state == INDEXTOSTATEIMAGEMASK(2) ? '1' : '0';
        append_ticks(tree, HTREEITEM(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD, LPARAM(item))), ticks);
    }
}

}  // namespace

// Alt+F4 as the keyboard delivers it to the active window; the window's
// default handling turns it into its close command.
void press_alt_f4(DriverSession& session, const StepArguments&) {
    HWND window = require_current_window(session);
    PostMessageA(window, WM_SYSKEYDOWN, VK_F4, kAltHeld | kOneRepeat);
    wait_for_window_thread(window);
}

// A real key press through the system's input queue, into the current
// window brought to the front; it goes where the program's focus is.
void press_key(DriverSession& session, const StepArguments& arguments) {
    const KeyName& key = key_named(arguments[0]);
    HWND window = require_current_window(session);
    if (GetForegroundWindow() != window)
        bring_to_front(window);
    INPUT inputs[4];
    UINT count = 0;
    if (key.shifted)
        inputs[count++] = key_input(VK_SHIFT, false);
    inputs[count++] = key_input(key.key, false);
    inputs[count++] = key_input(key.key, true);
    if (key.shifted)
        inputs[count++] = key_input(VK_SHIFT, true);
    if (SendInput(count, inputs, sizeof(INPUT)) != count)
        throw StepFailure("the key " + arguments[0] + " could not be sent");
    wait_for_window_thread(window);
}

void expect_focus(DriverSession& session, const StepArguments& arguments) {
    HWND window = require_current_window(session);
    const int wanted = static_cast<int>(integer_value(arguments[0]));
    expect_settled(
        [&] {
            HWND focus = focused_window(window);
            const int id = focus ? GetDlgCtrlID(focus) : 0;
            return std::pair{focus && id == wanted, focus ? "control " + std::to_string(id) : "no focus"};
        },
        "the focus on control " + arguments[0]);
}

void expect_enabled(DriverSession& session, const StepArguments& arguments) {
    HWND control = require_control(require_current_window(session), static_cast<int>(integer_value(arguments[0])));
    const bool wanted = integer_value(arguments[1]) != 0;
    expect_settled(
        [&] {
            const bool enabled = IsWindowEnabled(control) != FALSE;
            return std::pair{enabled == wanted, enabled ? std::string("enabled") : std::string("disabled")};
        },
        "control " + arguments[0] + (wanted ? " enabled" : " disabled"));
}

void expect_ticks(DriverSession& session, const StepArguments& arguments) {
    HWND tree = require_control(require_current_window(session), static_cast<int>(integer_value(arguments[0])));
    expect_settled(
        [&] {
            std::string ticks;
            append_ticks(tree, HTREEITEM(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)), ticks);
            return std::pair{ticks == arguments[1], "\"" + ticks + "\""};
        },
        "the ticks \"" + arguments[1] + "\"");
}

}  // namespace carrow_driver
