#include "uninstall/silent_rollback.h"

#include <windows.h>

#include "engine/log_reader.h"
#include "frame/installer_state.h"
#include "uninstall/uninstall_worker.h"

void run_silent_rollback() {
    if (!read_install_log(g_state.live_log_path)) return;
    DeleteFileA(g_state.live_log_path);
    // The worker's thread has a message queue of its own, so nothing meant
    // for the calling thread can stop it halfway.
    HANDLE thread = CreateThread(nullptr, 0, uninstall_worker, nullptr, 0, nullptr);
    if (thread) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    } else {
        uninstall_worker(nullptr);
    }
    release_install_log();
}
