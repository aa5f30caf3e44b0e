#include "engine/folders.h"

#include "engine/access_check.h"
#include "engine/install_log.h"
#include "format/error_texts.h"
#include "frame/heap.h"
#include "frame/installer_state.h"
#include "frame/message_box.h"
#include "frame/path_utils.h"
#include "frame/text_utils.h"
#include "package/languages.h"

namespace {

constexpr UINT kQuestionStyle = MB_YESNO | MB_ICONHAND;
constexpr int kDriveRootLength = 3;  // "C:\"
constexpr int kBareDriveLength = 2;  // "C:"
constexpr int kNetworkPrefixLength = 2;

struct FolderRequest {
    const char* requested;  // the path as the caller gave it
    HWND owner;
};

// A missing text shows an empty question rather than formatting nothing.
int ask_error_text(const FolderRequest& request, int index, const char* arg1, const char* arg2) {
    const char* format = get_text(format::TextGroup::error, index);
    return show_message(request.owner, g_state.setup_caption, format ? format : "", arg1, arg2,
                        kQuestionStyle);
}

bool is_bare_drive(const char* path) { return lstrlenA(path) == kBareDriveLength && path[1] == ':'; }

// The part that is never created: the drive's "C:\", a share's
// "\\server\share\", or the first character of anything else.
int root_length(const char* path) {
    if (path[0] && path[1] == ':') return path[2] == '\\' ? kDriveRootLength : kBareDriveLength;
    if (path[0] != '\\' || path[1] != '\\') return path[0] ? 1 : 0;
    int server_end = find_character(path + kNetworkPrefixLength, '\\', kWholeText, Case::sensitive);
    if (server_end < 0) return lstrlenA(path);
    const char* share = path + kNetworkPrefixLength + server_end + 1;
    int share_end = find_character(share, '\\', kWholeText, Case::sensitive);
    if (share_end < 0) return lstrlenA(path);
    return int(share - path) + share_end + 1;
}

DWORD ask_access_denied(const FolderRequest& request, const char* level, bool lookup_refused) {
    char* parent = folder_part(level);
    if (!parent) return ERROR_NOT_ENOUGH_MEMORY;
    bool drive = is_bare_drive(parent);
    int index = drive ? format::kErrorDriveAccessDenied : format::kErrorFolderAccessDenied;
    if (!lookup_refused) {
        bool granted = false;
        if (check_file_access(g_state.thread_token, parent, FILE_ADD_SUBDIRECTORY, granted) ==
                ERROR_SUCCESS &&
            !granted) {
            index = drive ? format::kErrorNoFolderRightsOnDrive : format::kErrorNoSubfolderRights;
        }
    }
    int answer = ask_error_text(request, index, request.requested, parent);
    heap_free(parent);
    return answer == IDYES ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

DWORD ask_create_error(const FolderRequest& request, const char* level, DWORD error) {
    int answer = ask_error_text(request, format::kErrorCreateFolder, level, system_error_text(error));
    return answer == IDYES ? ERROR_SUCCESS : error;
}

// A requested folder that was there before the installation carries a
// trailing backslash: still the same folder to every reader, and removed
// when empty, but the uninstaller never offers it, with what the user keeps
// in it, for deletion. One this installation made earlier keeps its line.
void record_existing_folder(const char* folder) {
    if (strlist_find(g_state.folder_paths, folder, 0, 0) >= 0) return;
    const char kind[] = {kLogFolder, ',', '\0'};
    char* made = join_texts(kind, folder, "\n");
    if (made && !is_log_line_recorded(made)) {
        // The made line's line feed becomes the backslash: "a,<folder>\".
        made[lstrlenA(made) - 1] = '\\';
        record_log_line(kLogFolder, made + sizeof kind - 1, false, false);
    }
    heap_free(made);
}

// True when the level exists afterwards and the walk goes on; otherwise
// result holds what the whole creation returns.
bool create_level(const FolderRequest& request, const char* level, bool requested_folder,
                  DWORD& result) {
    result = ERROR_SUCCESS;
    bool created = CreateDirectoryA(level, nullptr) != FALSE;
    DWORD error = created ? ERROR_SUCCESS : GetLastError();
    bool exists = created || error == ERROR_ALREADY_EXISTS;
    if (error == ERROR_ACCESS_DENIED) {
        exists = path_exists(level);
        if (!exists) {
            result = ask_access_denied(request, level, GetLastError() == ERROR_ACCESS_DENIED);
            return false;
        }
    }
    if (!exists) {
        result = ask_create_error(request, level, error);
        return false;
    }
    // Removal takes away the requested folder too when it is empty, unless it
    // is one of the system's special folders; a rollback takes away only the
    // folders this installation made, so a folder that was there stays.
    if (created) {
        record_log_line(kLogFolder, level, true, requested_folder);
    } else if (requested_folder) {
        record_existing_folder(level);
    }
    return true;
}

// A bare drive stands for its current folder to the system: it is left as
// it is, a root that is never created.
char* request_folder(const char* path) {
    char* folder = is_bare_drive(path) ? heap_copy_text(path) : full_long_path(path);
    if (folder) strip_trailing_separator(folder);
    return folder;
}

}  // namespace

// The system's path calls take no more than MAX_PATH characters; a longer
// path is refused by them anyway and stays as it is.
char* full_long_path(const char* path) {
    char full[MAX_PATH];
    char long_path[MAX_PATH];
    DWORD size = GetFullPathNameA(path, MAX_PATH, full, nullptr);
    if (!size || size >= MAX_PATH) return heap_copy_text(path);
    size = GetLongPathNameA(full, long_path, MAX_PATH);
    return heap_copy_text(size && size < MAX_PATH ? long_path : full);
}

DWORD create_folder_path(const char* path, HWND owner) {
    if (!path) return ERROR_BAD_PATHNAME;
    FolderRequest request = {path, owner};
    if (!is_valid_installation_path(path)) {
        return ask_create_error(request, path, ERROR_BAD_PATHNAME);
    }
    char* folder = request_folder(path);
    if (!folder) return ERROR_NOT_ENOUGH_MEMORY;
    DWORD result = ERROR_SUCCESS;
    int start = root_length(folder);
    bool going_on = folder[start] != '\0';
    for (char* cursor = folder + start; going_on && *cursor; ++cursor) {
        if (*cursor != '\\') continue;
        *cursor = '\0';
        going_on = create_level(request, folder, false, result);
        *cursor = '\\';
    }
    if (going_on) create_level(request, folder, true, result);
    heap_free(folder);
    return result;
}

DWORD create_one_folder(const char* path, HWND owner, bool& asked) {
    FolderRequest request = {path, owner};
    DWORD result = ERROR_SUCCESS;
    char* folder = full_long_path(path);
    if (!folder) return ERROR_NOT_ENOUGH_MEMORY;
    asked = !create_level(request, folder, true, result);
    heap_free(folder);
    return result;
}
