#include "uninstall/removal_paths.h"

#include <windows.h>

#include "engine/install_log.h"
#include "frame/heap.h"
#include "frame/path_utils.h"
#include "frame/text_utils.h"
#include "uninstall/log_text.h"

namespace {

constexpr size_t kKindAndComma = 2;

bool is_link(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Each folder above the path in turn, the path cut before its backslashes.
bool passes_link_at_logged_folder(const char* path, const StrList& logged_folders) {
    char* above = heap_copy_text(path);
    bool found = false;
    for (char* cursor = above; above && !found && *cursor; ++cursor) {
        if (*cursor != '\\') continue;
        *cursor = '\0';
        found = strlist_find(logged_folders, above, 0, 0) >= 0 && is_link(GetFileAttributesA(above));
        *cursor = '\\';
    }
    heap_free(above);
    return found;
}

}  // namespace

void note_logged_folders(const char* body, size_t size, StrList& folders) {
    size_t start = 0;
    for (size_t end = 0; end < size; ++end) {
        if (body[end] != kLogLineFeed) continue;
        if (end >= start + kKindAndComma && body[start] == kLogFolder && body[start + 1] == ',') {
            char* folder = copy_text_part(body + start + kKindAndComma, int(end - start - kKindAndComma));
            if (folder) {
                strip_trailing_separator(folder);
                strlist_append(folders, folder);
            }
            heap_free(folder);
        }
        start = end + 1;
    }
}

PathFound look_at_removal_path(const char* path, bool folder_line, const StrList& logged_folders) {
    if (passes_link_at_logged_folder(path, logged_folders)) return PathFound::through_link;
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return PathFound::expected;
    if (is_link(attributes)) return PathFound::link;
    bool folder = attributes & FILE_ATTRIBUTE_DIRECTORY;
    return folder == folder_line ? PathFound::expected : PathFound::other_kind;
}

void remove_link(const char* path) {
    if (GetFileAttributesA(path) & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveDirectoryA(path);
    } else {
        DeleteFileA(path);
    }
}
