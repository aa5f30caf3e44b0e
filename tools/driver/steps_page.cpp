// Steps into the child dialogs that a window shows inside itself (a
// wizard's pages), whose controls may carry the same ids as the outer
// window's own, and the choice of a list item as a user makes it.
#include <string>

#include "argument_values.h"
#include "driver_errors.h"
#include "step_actions.h"
#include "step_support.h"
#include "text_format.h"
#include "window_actions.h"
#include "window_list.h"
#include "window_text.h"

namespace carrow_driver {

namespace {

constexpr char kDialogClass[] = "#32770";
constexpr DWORD kPageSettleMs = 100;
constexpr DWORD kPageSettleLimitMs = 2000;

BOOL CALLBACK note_visible_child_dialog(HWND child, LPARAM found_address) {
    if (!IsWindowVisible(child) || window_class_name(child) != kDialogClass)
        return TRUE;
    *reinterpret_cast<HWND*>(found_address) = child;
    return FALSE;
}

HWND visible_child_dialog(HWND window) {
    HWND found = nullptr;
    EnumChildWindows(window, note_visible_child_dialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

}  // namespace

// The click before may not have been handled yet (see wait_for_window_thread),
// so the page counts once the same one is still there a moment later.
HWND settled_child_dialog(HWND root) {
    const ULONGLONG deadline = GetTickCount64() + kPageSettleLimitMs;
    HWND page = visible_child_dialog(root);
    for (;;) {
        Sleep(kPageSettleMs);
        wait_for_window_thread(root);
        HWND again = visible_child_dialog(root);
        const bool settled = again == page && page != nullptr;
        page = again;
        if (settled || GetTickCount64() >= deadline)
            return page;
    }
}

void select_page(DriverSession& session, const StepArguments&) {
    HWND root = GetAncestor(require_current_window(session), GA_ROOT);
    HWND page = settled_child_dialog(root);
    if (page == nullptr)
        throw StepFailure("expected a child dialog inside " + describe_window(root) + ", but it shows none");
    session.current_window = page;
}

void select_frame(DriverSession& session, const StepArguments&) {
    session.current_window = GetAncestor(require_current_window(session), GA_ROOT);
}

// Selects the item and tells the list's owner, as a choice with the mouse
// would (selecting by message alone notifies nobody).
void choose_item(DriverSession& session, const StepArguments& arguments) {
    const int control_id = static_cast<int>(integer_value(arguments[0]));
    HWND list = require_clickable_control(require_current_window(session), control_id);
    const LPARAM wanted = reinterpret_cast<LPARAM>(arguments[1].c_str());
    if (SendMessageA(list, CB_SELECTSTRING, WPARAM(-1), wanted) == CB_ERR)
        throw StepFailure("expected control " + std::to_string(control_id) + " to offer " +
                          quoted(arguments[1]) + ", but it does not");
    PostMessageA(GetParent(list), WM_COMMAND, MAKEWPARAM(control_id, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list));
    wait_for_window_thread(list);
}

}  // namespace carrow_driver
