/*
 * Runs the uninstall worker behind a single window, then lets the user delete leftovers from a
 * tree. Creating the window starts the worker, and commands and tree notifications go to the
 * leftover functions, which also receive the Delete button. Closing has to agree with the worker
 * first, through the work gate, the uninstall_done event and the stop order.
 */
#include "wizard/uninstall_window.h"

#include "engine/work_gate.h"
#include "format/control_ids.h"
#include "frame/installer_state.h"
#include "frame/message_box.h"
#include "package/languages.h"
#include "uninstall/leftover_tree.h"
#include "uninstall/uninstall_worker.h"
#include "wizard/dialog_templates.h"
#include "wizard/page_procedure.h"
#include "wizard/page_steps.h"
#include "wizard/worker_wait.h"

namespace {

constexpr char kQuitQuestion[] =
    "The uninstall procedure is not complete. \nIf you quit now, the program will not be uninstalled "
    "properly. \n\nAre you sure you want to quit?";
constexpr char kDeleteCaption[] = "Confirm Operation";
constexpr char kDeleteQuestion[] = "Are you sure you want to delete all selected files and folders?";

void start_uninstall_worker(HWND window) {
    start_showing_removal(window);
    g_state.worker_thread =
        CreateThread(nullptr, 0, uninstall_worker, window, 0, &g_state.worker_thread_id);
}

// Once the removal is complete the window closes at once; before that only
// after the user agreed to leave the product half removed, and then nothing
// is deleted at restart either.
void close_uninstall_window(HWND window) {
    // The gate stays closed from the test of uninstall_done until any stop order is given, so the
    // order is in place before the gate opens. It opens again on each path, also when the user
    // answers No, and before the wait for the thread.
    close_work_gate();
    // A zero timeout only tests the event and does not wait.
    const bool complete = WaitForSingleObject(g_state.uninstall_done, 0) == WAIT_OBJECT_0;
    const bool quit = !complete && show_message(window, get_page_text(kUninstallPage, 0), kQuitQuestion,
                                                nullptr, MB_YESNO | MB_ICONWARNING) == IDYES;
    if (quit) order_worker_stop(g_state.worker_thread_id);
    open_work_gate();
    if (!complete && !quit) return;
    wait_for_worker_thread();
    // Cleared only after the worker has ended, so that it can no longer add entries.
    if (quit) strlist_clear(g_state.restart_deletions);
    EndDialog(window, 0);
}

void delete_ticked_leftovers(HWND window, HWND tree) {
    if (show_message(window, kDeleteCaption, kDeleteQuestion, nullptr, MB_YESNO | MB_ICONQUESTION) != IDYES) {
        return;
    }
    delete_checked_leftovers(tree);
    HWND delete_button = GetDlgItem(window, kControlDelete);
    // A disabled button keeps no keys: the focus goes on to the next one.
    if (GetFocus() == delete_button) SendMessageA(window, WM_NEXTDLGCTL, 0, FALSE);
    EnableWindow(delete_button, FALSE);
}

bool handle_window_command(HWND window, WPARAM wparam, LPARAM) {
    HWND tree = GetDlgItem(window, kControlLeftoverTree);
    switch (LOWORD(wparam)) {
    // Enter, Esc and the Cancel button all take the same way out, including its question.
    case IDOK:
    case IDCANCEL:
    case kControlCancel:
        close_uninstall_window(window);
        break;
    case kControlSelectAll:
        select_all_leftovers(tree, GetDlgItem(window, kControlDelete));
        break;
    case kControlDelete:
        delete_ticked_leftovers(window, tree);
        break;
    }
    return true;
}

bool handle_tree_notification(HWND window, const NMHDR& header) {
    if (header.idFrom != kControlLeftoverTree) return false;
    if (header.code == TVN_ITEMEXPANDEDA) {
        // The cast is valid because NMTREEVIEW, like NMTVKEYDOWN below, begins with an NMHDR.
        expand_leftover_item(header.hwndFrom, reinterpret_cast<const NMTREEVIEWA&>(header).itemNew.hItem);
    } else if (header.code == NM_CLICK) {
        click_leftover_item(header.hwndFrom, GetDlgItem(window, kControlDelete));
    } else if (header.code == TVN_KEYDOWN) {
        key_on_leftover_item(header.hwndFrom, reinterpret_cast<const NMTVKEYDOWN&>(header).wVKey,
                             GetDlgItem(window, kControlDelete));
    }
    // Reports false even after acting on a notification, so it is not claimed as handled.
    return false;
}

}  // namespace

const PageSteps kUninstallWindowSteps = {start_uninstall_worker, nullptr, handle_window_command,
                                         handle_tree_notification};

void show_uninstall_window() {
    // The page index serves twice: it picks the record with the dialog id, and it goes to
    // page_procedure as the creation parameter.
    show_dialog(g_state.pages[kUninstallPage].dialog_id, nullptr, page_procedure, kUninstallPage);
}
