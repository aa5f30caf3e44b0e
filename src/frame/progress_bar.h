// A progress bar driven from a worker thread, with the position last sent to
// it: each position is a message the bar's thread must answer while the
// worker waits, so an unchanged one is not sent again.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <stdint.h>

struct ProgressBar {
    HWND window;  // none: nothing is sent
    uint32_t position;
};

inline void move_progress_bar(ProgressBar& bar, uint32_t position) {
    if (!bar.window || position == bar.position) return;
    SendMessageA(bar.window, PBM_SETPOS, WPARAM(position), 0);
    bar.position = position;
}
