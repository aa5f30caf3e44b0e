#include "uninstall/silent_rollback.h"

#include <windows.h>

#include "engine/install_log.h"
#include "engine/log_reader.h"
#include "frame/installer_state.h"
#include "uninstall/uninstall_worker.h"

// The run's live lines in memory hold what the live log file holds, also
// when that file could not be written; a log left by another run is read
// from its file.
void run_silent_rollback() {
    uint32_t size = 0;
    char* live_lines = take_live_log_text(&size);
    if (!(live_lines ? take_install_log_text(live_lines, size) : read_install_log(g_state.live_log_path))) return;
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
