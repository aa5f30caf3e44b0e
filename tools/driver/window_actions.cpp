#include "window_actions.h"

namespace carrow_driver {

namespace {

constexpr UINT kSyncTimeoutMs = 3000;
// The display server shows a window's new pixels a little after the owning
// program has finished painting them.
constexpr DWORD kDisplayFlushMs = 150;

void send_null_message(HWND window) {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kSyncTimeoutMs, &ignored);
}

}  // namespace

void wait_for_window_thread(HWND window) {
    // A sent message is handled before posted ones the next time the owner
    // looks at its queue, so the first reply only shows that it has reached
    // the queue; the second comes after the posted messages were dispatched.
    // Not airtight: an owner that is itself waiting on another thread (as
    // Wine's window activation does) answers from inside that wait, which
    // is why text checks also give a program a moment to catch up.
    send_null_message(window);
    send_null_message(window);
}

void bring_to_front(HWND window) {
    SetForegroundWindow(window);
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    wait_for_window_thread(window);
    Sleep(kDisplayFlushMs);
}

void post_button_command(HWND dialog, HWND button) {
    const WPARAM command = MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED);
    PostMessageA(dialog, WM_COMMAND, command, reinterpret_cast<LPARAM>(button));
}

void post_button_click(HWND button) {
    PostMessageA(button, BM_CLICK, 0, 0);
}

}  // namespace carrow_driver
