#include "uninstall/silent_rollback.h"

#include <windows.h>

#include "engine/install_log.h"
#include "engine/kept_originals.h"
#include "engine/log_reader.h"
#include "frame/installer_state.h"
#include "uninstall/uninstall_worker.h"

namespace {

// The removal of what the run added, then what it replaced or changed put
// back. The worker's thread has a message queue of its own, so nothing
// meant for the calling thread can stop it halfway.
void replay_loaded_log() {
    HANDLE thread = CreateThread(nullptr, 0, uninstall_worker, nullptr, 0, nullptr);
    if (thread) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    } else {
        uninstall_worker(nullptr);
    }
    restore_kept_originals();
    release_install_log();
}

}  // namespace

// This run's live log comes whole, also when its file could not be
// written (the lines from there on were kept in memory); a log left by
// another run is read from its file. The file goes once everything is back:
// a rollback cut short is finished by the next start.
void run_silent_rollback() {
    uint32_t size = 0;
    char* live_lines = take_live_log_text(&size);
    if (!(live_lines ? take_install_log_text(live_lines, size) : read_install_log(g_state.live_log_path))) return;
    replay_loaded_log();
    DeleteFileA(g_state.live_log_path);
}

bool roll_back_left_live_log(const char* path, const char* product_name) {
    DWORD size = 0;
    LogHeader header = {};
    char* text = read_whole_file(path, &size);
    if (!take_log_body(text, size, header)) return false;
    if (lstrcmpiA(header.name, product_name) != 0) {
        release_install_log();
        return false;
    }
    replay_loaded_log();
    DeleteFileA(path);
    return true;
}
