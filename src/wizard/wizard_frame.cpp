#include "wizard/wizard_frame.h"

#include <windowsx.h>

#include "engine/install_phases.h"
#include "engine/install_worker.h"
#include "engine/run_lists.h"
#include "engine/work_gate.h"
#include "format/control_ids.h"
#include "format/message_texts.h"
#include "format/page_fonts.h"
#include "frame/entry_points.h"
#include "frame/heap.h"
#include "frame/installer_state.h"
#include "frame/look_objects.h"
#include "frame/message_box.h"
#include "frame/window_dpi.h"
#include "frame/window_geometry.h"
#include "package/languages.h"
#include "uninstall/silent_rollback.h"
#include "wizard/destination_page.h"
#include "wizard/dialog_templates.h"
#include "wizard/page_painting.h"
#include "wizard/page_procedure.h"
#include "wizard/window_text.h"
#include "wizard/worker_wait.h"

namespace {

constexpr int kFrameDialogId = 142;
constexpr WORD kProgramIconId = 100;
constexpr int kSeparatorWidening = 3;
// The link area covers the left part of both labels and a little above them.
constexpr int kLinkAreaWidth = 100;
constexpr int kLinkAreaRise = 5;
constexpr char kMakerWebAddress[] = CARROW_MAKER_WEB_ADDRESS;
// The accent stripe's foot lies this far left of the right edge at the
// bottom; across the band it leans by the band's share of the height.
constexpr int kStripeFootInset = 139;
constexpr int kStripeSlantScale = 50;

// A reserved index has nothing to show, enabled or not.
bool page_shown(int page) { return g_state.pages[page].enabled && !is_reserved_page(page); }

// The first shown page from the given one on; kScriptPageCount when none.
int next_shown_page(int page) {
    while (page < kScriptPageCount && !page_shown(page)) ++page;
    return page;
}

void create_current_page(HWND frame) {
    const PageRecord& page = g_state.pages[g_state.current_page];
    g_state.page_window = create_dialog(page.dialog_id, frame, page_procedure, g_state.current_page);
}

void replace_page(HWND frame) {
    DestroyWindow(g_state.page_window);
    create_current_page(frame);
}

void close_wizard(HWND frame) {
    DestroyWindow(g_state.page_window);
    DestroyWindow(frame);
}

void show_button(HWND frame, int control, bool shown) {
    HWND button = GetDlgItem(frame, control);
    ShowWindow(button, shown ? SW_SHOW : SW_HIDE);
    EnableWindow(button, shown);
}

// The destination page's folder, checked before the wizard may leave it.
bool destination_accepted(HWND frame) {
    char* folder = copy_window_text(GetDlgItem(g_state.page_window, kControlFolderEdit));
    if (!folder) return false;
    const bool accepted = check_destination_folder(frame, folder);
    heap_free(folder);
    return accepted;
}

void go_next(HWND frame) {
    const int current = g_state.current_page;
    if (current == kDestinationPage && !destination_accepted(frame)) return;
    g_state.previous_page = current;
    const int next = next_shown_page(current + 1);
    if (next >= kScriptPageCount) {
        close_wizard(frame);
        g_state.exit_page = current;
        return;
    }
    // The lists run before the page is destroyed, so they see the variables
    // as they were before the page saved this visit's changes.
    for (int page = current; page < next; ++page) {
        run_entry_lists(g_state.pages[page].launches, g_state.pages[page].registrations, g_state.fields);
    }
    g_state.current_page = next;
    replace_page(frame);
    const bool working = next >= kInstallingPage;
    show_button(frame, kControlBack, !working);
    if (working) show_button(frame, kControlNext, false);
}

void go_back(HWND frame) {
    int page = g_state.previous_page;
    if (page < 0) return;
    g_state.current_page = page;
    do --page;
    while (page >= 0 && !page_shown(page));
    g_state.previous_page = page;
    if (page < 0) show_button(frame, kControlBack, false);
    replace_page(frame);
}

bool confirm_leaving(HWND frame, int question) {
    return show_message(frame, g_state.setup_caption, get_text(format::TextGroup::message, question),
                        nullptr, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void cancel_wizard(HWND frame) {
    const int current = g_state.current_page;
    const int question =
        current == kInstallingPage ? format::kMessageConfirmCancelInstall : format::kMessageConfirmExit;
    close_work_gate();
    if (g_state.worker_thread_id && WaitForSingleObject(g_state.install_done, 0) != WAIT_OBJECT_0) {
        const bool stop = confirm_leaving(frame, question);
        if (stop) order_worker_stop(g_state.worker_thread_id);
        open_work_gate();
        if (!stop) return;
        wait_for_worker_thread();
        run_silent_rollback();
    } else {
        open_work_gate();
        wait_for_worker_thread();
        if (current < kFinishPage && !confirm_leaving(frame, question)) return;
        // The finish page's Cancel button is its Finish button.
        if (current == kFinishPage) g_state.exit_page = kFinishedExitPage;
    }
    close_wizard(frame);
}

void handle_command(HWND frame, int command) {
    switch (command) {
    case IDOK:
        if (g_state.current_page >= kInstallingPage) return;
        [[fallthrough]];
    case kControlNext:
        go_next(frame);
        return;
    case kControlBack:
        go_back(frame);
        return;
    case IDCANCEL:
    case kControlCancel:
        cancel_wizard(frame);
        return;
    }
}

void give_frame_fonts(HWND frame) {
    for (int control : format::kFrameTextFontControls) {
        SendDlgItemMessageA(frame, control, WM_SETFONT, WPARAM(g_state.text_font), FALSE);
    }
}

void init_frame(HWND frame) {
    g_state.hand_cursor = LoadCursorA(nullptr, IDC_HAND);
    if (g_state.background_window) {
        SetWindowLongA(frame, GWL_STYLE, GetWindowLongA(frame, GWL_STYLE) & ~WS_MINIMIZEBOX);
    } else {
        SetClassLongA(frame, GCL_HICON, LONG(LoadIconA(g_state.module, MAKEINTRESOURCEA(kProgramIconId))));
    }
    // The frame may open on a screen other than the one the fonts were made for.
    const int dpi = window_dpi(frame);
    fit_look_fonts(dpi);
    give_frame_fonts(frame);
    HWND separator = GetDlgItem(frame, kControlFrameSeparator);
    const RECT line = rect_in_window(separator, frame);
    MoveWindow(separator, line.left, line.top, line.right - line.left + scale_to_dpi(kSeparatorWidening, dpi),
               line.bottom - line.top, FALSE);
    g_state.current_page = next_shown_page(g_state.current_page + 1);
    create_current_page(frame);
}

// New fonts for the frame and the page; the system has the dialogs laid
// out anew, and the bands follow at the next painting.
void follow_dpi_change(HWND frame, WPARAM dpi, LPARAM suggested) {
    fit_look_fonts(HIWORD(dpi));
    give_frame_fonts(frame);
    give_page_fonts(g_state.page_window);
    move_to_suggested_place(frame, suggested);
}

// The bottom band and, in the standard layout, the lower end of the accent
// stripe that every page draws at its right edge.
void paint_frame_background(HWND frame, HDC dc) {
    RECT client;
    GetClientRect(frame, &client);
    const int dpi = window_dpi(frame);
    const int band = scale_to_dpi(g_state.button_band_height, dpi);
    const int top = client.bottom - band;
    fill_band(dc, top, client.right, client.bottom, g_state.button_band_brush);
    if (g_state.layout_offset) return;
    const int slant = band * scale_to_dpi(kStripeSlantScale, dpi) / client.bottom;
    const int foot = client.right - scale_to_dpi(kStripeFootInset, dpi);
    const POINT stripe[] = {{foot + slant, top},
                            {client.right - 1, top},
                            {client.right - 1, client.bottom - 1},
                            {foot - 1, client.bottom - 1}};
    draw_accent_stripe(dc, stripe);
}

void follow_web_link(HWND frame, UINT message, LPARAM lparam) {
    RECT client;
    GetClientRect(frame, &client);
    const int dpi = window_dpi(frame);
    const RECT link = {0, client.bottom - scale_to_dpi(g_state.button_band_height + kLinkAreaRise, dpi),
                       scale_to_dpi(kLinkAreaWidth, dpi), client.bottom};
    if (!PtInRect(&link, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)})) return;
    if (g_state.hand_cursor) SetCursor(g_state.hand_cursor);
    if (message == WM_LBUTTONUP && g_shell_functions.execute) {
        g_shell_functions.execute(frame, "open", kMakerWebAddress, nullptr, nullptr, SW_SHOWNORMAL);
    }
}

// Size, maximize and the keyboard menu never apply; minimizing only when
// there is no background window to stay behind.
bool swallow_system_command(WPARAM command) {
    if (is_fixed_size_command(command)) return true;
    return (command & 0xFFF0) == SC_MINIMIZE && g_state.background_window != nullptr;
}

INT_PTR CALLBACK wizard_frame_procedure(HWND frame, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_INITDIALOG:
        init_frame(frame);
        return FALSE;  // the page sets its own focus
    case WM_COMMAND:
        handle_command(frame, LOWORD(wparam));
        return TRUE;
    case kMessageCloseWizard:
        wait_for_worker_thread();
        close_wizard(frame);
        return TRUE;
    case WM_ERASEBKGND:
        paint_frame_background(frame, HDC(wparam));
        return TRUE;
    case WM_CTLCOLORSTATIC:
        SetTextColor(HDC(wparam), darkened_button_band_colour());
        SetBkMode(HDC(wparam), TRANSPARENT);
        return INT_PTR(GetStockObject(HOLLOW_BRUSH));
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        follow_web_link(frame, message, lparam);
        return TRUE;
    case WM_SYSCOMMAND:
        return swallow_system_command(wparam);
    case WM_SYSCOLORCHANGE:
        SendMessageA(g_state.page_window, WM_SYSCOLORCHANGE, 0, 0);
        return TRUE;
    case WM_DPICHANGED:
        follow_dpi_change(frame, wparam, lparam);
        return TRUE;
    case WM_DESTROY:
        PostQuitMessage(0);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

// A script that enables no page gets no wizard: an empty frame with nothing
// to press but Cancel would only ask whether to quit what never began.
void create_wizard_frame() {
    if (next_shown_page(0) == kScriptPageCount) return;
    HWND parent = g_state.background_window ? g_state.background_window : GetDesktopWindow();
    g_state.parent_window = parent;
    g_state.wizard_frame =
        create_dialog(kFrameDialogId + g_state.layout_offset, parent, wizard_frame_procedure, 0);
}
