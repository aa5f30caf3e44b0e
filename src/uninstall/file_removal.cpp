#include "uninstall/file_removal.h"

#include "engine/shared_counts.h"
#include "frame/heap.h"
#include "frame/installer_state.h"
#include "frame/message_box.h"
#include "frame/path_utils.h"

namespace {

// A file that a program is closing usually frees itself within this time.
constexpr DWORD kDeletionWindow = 2000;  // ms
constexpr DWORD kDeletionPause = 20;     // ms between tries, so the tries do not starve that program

constexpr char kInUseCaption[] = "Deleting File";
constexpr char kInUseText[] =
    "The file %s \nis currently in use by another application.\nWould you like to try deleting the "
    "file again, rather than \ninitiating a reboot at the end of the uninstallation process?";
constexpr char kSharedCaption[] = "Shared File Detected";
constexpr char kSharedText[] =
    "The system indicates that the following shared file is no longer used by any programs. If any "
    "programs are still using this file and it is removed, those programs may not function. Are you "
    "sure you want to remove the shared file? \n\nFile name: %s\nLocated in: %s\n\nLeaving this file "
    "will not harm your system. If you are not sure what to do, it is suggested that you choose to "
    "not to remove this shared component.";
constexpr char kConfirmCaption[] = "Confirm Operation";
constexpr char kConfirmText[] =
    "You have chosen to remove all shared components which the system indicates \nare no longer "
    "being used. This may cause some programs not to function if they \nstill require any of this "
    "files. Are you sure you want to proceed?";

// The tick count wraps after 49 days; the unsigned difference does not care.
bool delete_within_window(const char* path) {
    DWORD start = GetTickCount();
    while (path_exists(path)) {
        if (GetTickCount() - start > kDeletionWindow) return false;
        if (!DeleteFileA(path)) Sleep(kDeletionPause);
    }
    return true;
}

bool ask_to_retry(HWND window, const char* path) {
    return show_message(window, kInUseCaption, kInUseText, path, MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
}

void delete_or_schedule(HWND window, const char* path) {
    SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
    bool deleted = delete_within_window(path);
    while (!deleted && window && ask_to_retry(window, path)) deleted = delete_within_window(path);
    if (!deleted) strlist_append(g_state.restart_deletions, path);
}

bool user_keeps_shared_file(HWND window, const char* path) {
    if (g_state.remove_all_shared) return false;
    char* folder = folder_part(path);
    char text[kMessageTextSize];
    // wsprintfA writes at most 1,024 bytes, so a long path is cut, never overrun.
    wsprintfA(text, kSharedText, name_part(path), folder ? folder : "");
    heap_free(folder);
    int answer = g_shared_file_question(window, kSharedCaption, text);
    if (answer == kSharedFileYesToAll &&
        show_message(window, kConfirmCaption, kConfirmText, nullptr, MB_YESNO | MB_ICONQUESTION) == IDYES) {
        g_state.remove_all_shared = true;
    }
    return answer != kSharedFileYes && answer != kSharedFileYesToAll;
}

}  // namespace

void remove_installed_file(HWND window, const char* path) {
    SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
    if (strlist_find(g_state.pending_targets, path, 0, 0) >= 0) return;
    delete_or_schedule(window, path);
}

SharedRemoval remove_shared_file(HWND window, const char* path) {
    if (change_shared_count(path, CountDirection::down) != 0) return SharedRemoval::still_used;
    if (user_keeps_shared_file(window, path)) return SharedRemoval::kept;
    delete_or_schedule(nullptr, path);
    return SharedRemoval::removed;
}
