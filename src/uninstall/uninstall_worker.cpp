#include "uninstall/uninstall_worker.h"

#include <commctrl.h>

#include "engine/current_item.h"
#include "engine/work_gate.h"
#include "format/control_ids.h"
#include "frame/heap.h"
#include "frame/installer_state.h"
#include "frame/latest_slot.h"
#include "frame/text_utils.h"
#include "frame/window_geometry.h"
#include "readers/log_text.h"
#include "uninstall/leftover_folders.h"
#include "uninstall/leftover_view.h"
#include "uninstall/line_removal.h"
#include "uninstall/removal_order.h"

namespace {

constexpr int kProgressSteps = 100;
// About one second of pauses over the whole removal, so that a short log
// can still be followed on screen.
constexpr DWORD kPauseBudget = 1000;  // ms
constexpr UINT_PTR kShowTimer = 0x4350;
constexpr UINT kShowInterval = 40;  // ms

struct ProgressView {
    size_t line_feeds;
    size_t total;
};

// What the window shows of the line last removed: the bar's position, its
// status (one of the constant texts) and the path it acted on, with room
// for the ellipsis.
struct ShownLine {
    uint32_t position;
    const char* status;
    char display[1];
};

// The lines go to the window's own thread, which shows the latest on its
// timer: sent for each log line, their texts made the removal wait for that
// thread on every line, most of its time, and the bar, sent at each of its
// hundred steps, repainted as often.
LatestSlot g_waiting_line;

void advance_progress(ProgressView& view) {
    view.total += kProgressSteps;
    Sleep(DWORD(kPauseBudget / view.line_feeds));
}

// The standard layout's status line spans the file line and the bar below
// its text: it repaints down to the file line only, and whole where the file
// line lies below it, so that no earlier status shows through its labels.
void repaint_status_line(HWND status_line, HWND file_line) {
    HWND parent = GetParent(status_line);
    RECT rect = rect_in_window(status_line, parent);
    const RECT file = rect_in_window(file_line, parent);
    if (file_line && file.top > rect.top && file.top < rect.bottom) rect.bottom = file.top;
    InvalidateRect(parent, &rect, TRUE);
}

void show_line(HWND window, ShownLine& shown) {
    SendDlgItemMessageA(window, kControlProgressBar, PBM_SETPOS, shown.position, 0);
    HWND status_line = GetDlgItem(window, kControlStatusLine);
    HWND file_line = GetDlgItem(window, kControlFileLine);
    if (status_line) SetWindowTextA(status_line, shown.status);
    if (file_line) {
        shorten_path_to_line(file_line, shown.display);
        SetWindowTextA(file_line, shown.display);
    }
    if (status_line) repaint_status_line(status_line, file_line);
    repaint_under(file_line, GetParent(file_line));
}

void leave_line(const LineRemoval& removal, const ProgressView& view) {
    const char* display = removal.display ? removal.display : "";
    auto* shown = static_cast<ShownLine*>(heap_alloc(sizeof(ShownLine) + lstrlenA(display) + kPathEllipsisRoom));
    if (!shown) return;
    shown->position = uint32_t(view.total / view.line_feeds);
    shown->status = removal.status;
    append_text(shown->display, display);
    leave_latest(g_waiting_line, shown);
}

void show_waiting_line(HWND window) {
    ShownLine* shown = static_cast<ShownLine*>(take_latest(g_waiting_line));
    if (!shown) return;
    show_line(window, *shown);
    heap_free(shown);
}

void CALLBACK show_on_timer(HWND window, UINT, UINT_PTR, DWORD) { show_waiting_line(window); }

// One pass over the lines from the last to the first; each line is put back
// whole afterwards, for the next pass. False when the window's user quit.
bool walk_lines_back(RemovalPass pass, const OwnLines& own, LineRemoval& removal, ProgressView& view) {
    LineWalk walk;
    start_line_walk(g_state.log_body, g_state.log_body_size, walk);
    LogLine line;
    for (size_t cut = walk.end; take_previous_line(walk, line); cut = walk.end) {
        if (pass_of_line(line, own) == pass) {
            if (removal.window) {
                if (worker_told_to_stop()) return false;
                advance_progress(view);
            }
            remove_log_line(removal, line);
            if (removal.window) leave_line(removal, view);
        }
        walk.body[cut] = kLogLineFeed;
    }
    return true;
}

bool walk_every_pass(HWND window, LineRemoval& removal, size_t line_feeds) {
    OwnLines own = {};
    note_own_lines(own, g_state.install_log_path);
    ProgressView view = {line_feeds, 0};
    bool walked = true;
    for (int pass = 0; walked && pass < kRemovalPasses; ++pass) {
        walked = walk_lines_back(RemovalPass(pass), own, removal, view);
    }
    forget_own_lines(own);
    return walked;
}

// The shell is told of the associations gone at the end of the run, after
// its message.
void finish_walk(HWND window) {
    if (worker_told_to_stop()) return;
    SetEvent(g_state.uninstall_done);
    if (!window) return;
    if (strlist_count(g_state.leftover_folders) == 0) {
        EndDialog(window, 0);
        return;
    }
    reduce_leftover_folders(g_state.leftover_folders);
    show_leftover_view(window, g_state.leftover_folders);
}

}  // namespace

void start_showing_removal(HWND window) { SetTimer(window, kShowTimer, kShowInterval, show_on_timer); }

DWORD WINAPI uninstall_worker(void* parameter) {
    HWND window = static_cast<HWND>(parameter);
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
    if (g_state.temp_folder) SetCurrentDirectoryA(g_state.temp_folder);
    LineWalk walk;
    if (!g_state.log_body || !start_line_walk(g_state.log_body, g_state.log_body_size, walk)) return kWorkerNoLines;
    LineRemoval removal = {window, {}, "", ""};
    bool walked = strlist_create(removal.fields) && walk_every_pass(window, removal, walk.line_feeds);
    // The last line's texts stand exactly: sent, after any timer step.
    if (window) show_waiting_line(window);
    strlist_destroy(removal.fields);
    if (walked) finish_walk(window);
    return kWorkerFinished;
}
