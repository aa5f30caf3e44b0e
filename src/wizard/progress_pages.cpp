/*
 * Starts the install worker when the installing page is set up, and fills the finish page from the
 * outcome held in g_state. The finish page shows either the restart choice or the finish items,
 * and saving it writes the ticked boxes back to g_state. The flags in finish_item_open therefore
 * change meaning: before the page they say which items to offer, after saving which ones the user
 * left ticked.
 */
#include "wizard/progress_pages.h"

#include "engine/current_item.h"
#include "engine/install_worker.h"
#include "format/control_ids.h"
#include "frame/installer_state.h"
#include "frame/window_geometry.h"
#include "package/languages.h"
#include "uninstall/silent_rollback.h"
#include "wizard/wizard_frame.h"

namespace {

// The check boxes of finish items 1 and 2.
constexpr int kFinishItemControls[kFinishItemCount] = {kControlFinishItem1, kControlFinishItem2};
constexpr int kTextRestartForFiles = 9;
constexpr int kTextRestartForScript = 10;

void initialise_installing_page(HWND page) {
    SetDlgItemTextA(page, kControlCurrentItem, "");
    // The display and the rollback hook are set up before the thread is created, because the
    // worker may run at once.
    start_showing_current_items(page);
    g_install_rollback = run_silent_rollback;
    g_state.worker_thread = CreateThread(nullptr, 0, install_worker, page, 0, &g_state.worker_thread_id);
}

void show_control(HWND page, int control) { ShowWindow(GetDlgItem(page, control), SW_SHOW); }

void check_and_show(HWND page, int control) {
    CheckDlgButton(page, control, BST_CHECKED);
    show_control(page, control);
}

// A lone first item takes the upper place, that of the second.
void offer_finish_items(HWND page) {
    show_control(page, kControlResultText);
    if (g_state.finish_item_open[1]) {
        check_and_show(page, kFinishItemControls[1]);
    } else {
        // The rectangle is taken relative to the page, since MoveWindow places a child in its
        // parent's coordinates. No repaint is asked for, as the box is shown only afterwards.
        const RECT upper = rect_in_window(GetDlgItem(page, kFinishItemControls[1]), page);
        MoveWindow(GetDlgItem(page, kFinishItemControls[0]), upper.left, upper.top, upper.right - upper.left,
                   upper.bottom - upper.top, FALSE);
    }
    if (g_state.finish_item_open[0]) check_and_show(page, kFinishItemControls[0]);
}

void initialise_finish_page(HWND page) {
    if (!g_state.install_ok) show_control(page, kControlErrorNote);
    // A needed restart replaces the finish items: their boxes stay unticked, so saving the page
    // clears both flags.
    if (!g_state.restart_required) {
        offer_finish_items(page);
        return;
    }
    const char* result =
        get_page_text(kFinishPage, g_state.restart_for_files ? kTextRestartForFiles : kTextRestartForScript);
    SetDlgItemTextA(page, kControlResultText, result ? result : "");
    check_and_show(page, kControlRestartNow);
    show_control(page, kControlRestartNote);
}

// A check box that was never shown is unchecked, so its flag is cleared.
void save_finish_choices(HWND page) {
    g_state.restart_now = IsDlgButtonChecked(page, kControlRestartNow) == BST_CHECKED;
    for (int item = 0; item < kFinishItemCount; ++item)
        g_state.finish_item_open[item] = IsDlgButtonChecked(page, kFinishItemControls[item]) == BST_CHECKED;
}

}  // namespace

const PageSteps kInstallingPageSteps = {initialise_installing_page, nullptr, nullptr, nullptr};
const PageSteps kFinishPageSteps = {initialise_finish_page, save_finish_choices, nullptr, nullptr};
