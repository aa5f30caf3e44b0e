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

bool is_gone(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// Whether the file is gone is told by the delete itself: a look for a name
// just deleted makes the system read its whole folder, which made a removal
// from one large folder grow with the square of its files. Only a refused
// delete clears the attributes (a read-only file refuses), once, as most
// files have none to clear; later tries pause between them, so that they do
// not starve the program holding the file. A file the window could not take
// is looked for at its end, so an unusual refusal is judged as before. The
// tick count wraps after 49 days; the unsigned difference does not care.
bool delete_within_window(const char* path) {
    bool cleared = false;
    for (DWORD start = GetTickCount(); !DeleteFileA(path);) {
        if (is_gone(GetLastError())) return true;
        if (GetTickCount() - start > kDeletionWindow) return !path_exists(path);
        if (cleared) {
            Sleep(kDeletionPause);
        } else {
            SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
            cleared = true;
        }
    }
    return true;
}

bool ask_to_retry(HWND window, const char* path) {
    return show_message(window, kInUseCaption, kInUseText, path, MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
}

void delete_or_schedule(HWND window, const char* path) {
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

// A file waiting to be replaced at restart keeps its place, its attributes
// cleared as every removed file's are.
void remove_installed_file(HWND window, const char* path) {
    if (strlist_find(g_state.pending_targets, path, 0, 0) >= 0) {
        SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
        return;
    }
    delete_or_schedule(window, path);
}

SharedRemoval remove_shared_file(HWND window, const char* path) {
    if (change_shared_count(path, CountDirection::down) != 0) return SharedRemoval::still_used;
    if (user_keeps_shared_file(window, path)) return SharedRemoval::kept;
    delete_or_schedule(nullptr, path);
    return SharedRemoval::removed;
}
