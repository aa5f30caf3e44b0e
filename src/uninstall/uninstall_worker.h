// The uninstall worker: replays a log body (g_state.log_body) from its last
// line to its first, undoing each line, on a thread of its own.
#pragma once
#include <windows.h>

constexpr DWORD kWorkerFinished = 0;  // ran to its end, or was told to quit
constexpr DWORD kWorkerNoLines = 1;   // the body holds no line feed

// The parameter is the uninstall window, or none for a silent rollback,
// which shows nothing and asks nothing about files in use.
DWORD WINAPI uninstall_worker(void* window);
// On the window's thread, before the worker starts: the window's timer shows
// the status and path of the line last removed, until the window is
// destroyed; the worker never waits for it.
void start_showing_removal(HWND window);
