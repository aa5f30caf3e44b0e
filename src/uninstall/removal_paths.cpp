#include "uninstall/removal_paths.h"

#include <windows.h>

#include "frame/installer_state.h"
#include "frame/text_utils.h"

namespace {

bool is_link(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Each folder above the path in turn, the path cut before its backslashes;
// the path is its line's text, whole again afterwards. A bare drive ("C:")
// names its current folder, not one on the way, and is skipped. The
// system's own folders may be links (Wine makes the user's folders so).
bool passes_planted_link(char* path) {
    bool found = false;
    for (char* cursor = path + 1; !found && *cursor; ++cursor) {
        if (*cursor != '\\' || cursor[-1] == ':') continue;
        *cursor = '\0';
        found = is_link(GetFileAttributesA(path)) && strlist_find(g_state.folder_paths, path, 0, 0) < 0;
        *cursor = '\\';
    }
    return found;
}

}  // namespace

bool holds_what_was_made(char* path, bool folder_line) {
    if (passes_planted_link(path)) return false;
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    bool folder = attributes & FILE_ATTRIBUTE_DIRECTORY;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        if (folder) RemoveDirectoryA(path);
        else DeleteFileA(path);
        return false;
    }
    if (folder == folder_line) return true;
    if (folder) strlist_append(g_state.leftover_folders, path);
    return false;
}
