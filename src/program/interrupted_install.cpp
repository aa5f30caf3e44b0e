/*
 * Searches the temporary folder for files that begin with the install log's signature and hands
 * each to the rollback together with the product name. It needs the transactional flag and the
 * name from the setup script, and runs after claim_product_guard, before this run's own start
 * launches.
 */
#include "program/interrupted_install.h"

#include <windows.h>

#include "engine/install_log.h"
#include "frame/heap.h"
#include "frame/installer_state.h"
#include "frame/path_utils.h"
#include "frame/text_utils.h"
#include "uninstall/silent_rollback.h"

namespace {

constexpr char kTempNamePattern[] = "*.tmp";

// Only the first line is read: the folder's other temporary files (content
// waiting for a restart) may be large.
bool starts_as_log(const char* path) {
    char head[sizeof kLogSignature + 1] = {};  // the signature, its line feed and a zero byte
    // Sharing only reads makes the open fail while another process holds the file open for
    // writing, which keeps a running installation's log out.
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD read = 0;
    DWORD wanted = sizeof head - 1;
    // A file shorter than the signature line cannot be a log.
    bool whole = ReadFile(file, head, wanted, &read, nullptr) && read == wanted;
    CloseHandle(file);
    return whole && head[wanted - 1] == kLogLineFeed &&
           find_text(head, kLogSignature, kWholeText, Case::sensitive) == 0;
}

}  // namespace

void finish_interrupted_installations() {
    if (!g_state.transactional || !g_state.temp_folder || !g_state.product_name) return;
    char* pattern = join_texts(g_state.temp_folder, "\\", kTempFilePrefix, kTempNamePattern);
    WIN32_FIND_DATAA found;
    HANDLE search = pattern ? FindFirstFileA(pattern, &found) : INVALID_HANDLE_VALUE;
    heap_free(pattern);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        // Here continue still goes through FindNextFileA in the loop's condition, so the search
        // moves on.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        char* path = join_path(g_state.temp_folder, found.cFileName);
        if (path && starts_as_log(path)) roll_back_left_live_log(path, g_state.product_name);
        heap_free(path);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}
