/*
 * Takes paths apart, joins them, checks their form and looks them up on disk. The text functions
 * either cut the caller's buffer in place or work on a heap copy; the two lookups build a search
 * pattern in such a copy and free it before they return. Validation looks at the text alone and
 * never touches the disk, so a valid path need not exist.
 */
#include "frame/path_utils.h"

#include <windows.h>

#include "frame/heap.h"
#include "frame/text_utils.h"

namespace {

constexpr char kListAll[] = "\\*";
constexpr char kForbiddenPathCharacters[] = "?*/<>|";

int last_backslash(const char* path) {
    return find_last_character(path, '\\', kWholeText, Case::sensitive);
}

// Matches just "." and "..", which listings contain even for an empty folder; a name such as
// ".git" or "..a" still counts as an entry.
bool is_dot_entry(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// "C:" or "C:\.": names that the lookup only finds as a root listing.
bool is_bare_drive(const char* path) {
    int length = lstrlenA(path);
    if (!path[0] || path[1] != ':') return false;
    return length == 2 || (length == 4 && path[2] == '\\' && path[3] == '.');
}

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool has_character(const char* text, char character) {
    return find_character(text, character, kWholeText, Case::sensitive) >= 0;
}

bool has_doubled_backslash(const char* text) {
    return find_text(text, "\\\\", kWholeText, Case::sensitive) >= 0;
}

bool has_forbidden_character(const char* text) {
    for (const char* c = kForbiddenPathCharacters; *c; ++c) {
        if (has_character(text, *c)) return true;
    }
    return false;
}

// "\\server\share...": the share name must begin with a plain ASCII character.
bool is_network_path(const char* text) {
    if (has_doubled_backslash(text + 1)) return false;
    int share = find_character(text + 2, '\\', kWholeText, Case::sensitive);
    if (share < 0) return false;
    // For "\\server\share" the search from offset 2 gives 6, so this reads text[9], the "s". In
    // "\\server\" it reads the terminator, 0, and the path is refused. The unsigned cast keeps
    // bytes above 127 from turning negative.
    unsigned char first = static_cast<unsigned char>(text[2 + share + 1]);
    return first >= 1 && first <= 127;
}

// "C:dir", which is relative to the drive's current folder, is refused because a backslash or the
// end must follow the colon.
bool is_drive_path(const char* text) {
    return !has_doubled_backslash(text) && is_letter(text[0]) && text[1] == ':' &&
           (text[2] == '\0' || text[2] == '\\');
}

}  // namespace

// The last character is found from the start, so that the trail byte of a
// double-byte character is never taken for a separator.
void strip_trailing_separator(char* path) {
    int length = lstrlenA(path);
    if (length == 0) return;
    char* last = CharPrevA(path, path + length);
    if (*last == '\\' || *last == '/') *last = '\0';
}

void cut_at_last_backslash(char* path) {
    int last = last_backslash(path);
    if (last >= 0) path[last] = '\0';
}

const char* name_part(const char* path) {
    int last = last_backslash(path);
    return last < 0 ? path : path + last + 1;
}

char* base_name(const char* path) {
    const char* name = name_part(path);
    // Searching the name and not the whole path keeps a dot in a folder from counting:
    // "C:\v1.2\readme" gives "readme". "setup.tar.gz" gives "setup.tar".
    int dot = find_last_character(name, '.', kWholeText, Case::sensitive);
    return dot < 0 ? copy_text(name, 0) : copy_text_part(name, dot);
}

char* folder_part(const char* path) {
    char* folder = copy_text(path, 0);
    if (folder) cut_at_last_backslash(folder);
    return folder;
}

char* join_path(const char* folder, const char* relative) {
    if (!relative) relative = "";
    if (has_character(relative, ':')) return copy_text(relative, 0);
    if (*relative == '\\') ++relative;
    // The extra room is for the relative path and the backslash put before it.
    char* result = copy_text(folder ? folder : "", lstrlenA(relative) + 1);
    if (!result) return nullptr;
    strip_trailing_separator(result);
    // "C:\dir\" with "\file" gives "C:\dir\file"; an empty relative path leaves the folder without
    // a trailing separator.
    if (*relative) append_text(append_text(result + lstrlenA(result), "\\"), relative);
    return result;
}

bool folder_is_empty(const char* folder, bool count_files) {
    char* pattern = copy_text(folder, lstrlenA(kListAll));
    if (!pattern) return true;
    strip_trailing_separator(pattern);
    lstrcatA(pattern, kListAll);
    WIN32_FIND_DATAA entry;
    HANDLE listing = FindFirstFileA(pattern, &entry);
    heap_free(pattern);
    if (listing == INVALID_HANDLE_VALUE) return true;
    bool empty = true;
    do {
        // In a do-while loop, continue goes to the condition, so the next entry is still fetched.
        if (is_dot_entry(entry.cFileName)) continue;
        if (count_files || (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) empty = false;
    } while (empty && FindNextFileA(listing, &entry));
    FindClose(listing);
    return empty;
}

bool path_exists(const char* path) {
    char* query = copy_text(path, lstrlenA(kListAll));
    if (!query) return false;
    strip_trailing_separator(query);
    // Tested after the strip, so "C:\" has already become "C:" and is recognised too.
    const bool drive = is_bare_drive(query);
    if (drive) lstrcatA(query, kListAll);
    WIN32_FIND_DATAA entry;
    HANDLE found = FindFirstFileA(query, &entry);
    // Saved at once, as freeing the query could change the last error before it is examined and
    // restored below.
    DWORD error = GetLastError();
    heap_free(query);
    if (found == INVALID_HANDLE_VALUE) {
        // The root of an empty drive lists nothing, yet the drive is there.
        if (drive && error == ERROR_FILE_NOT_FOUND) return true;
        SetLastError(error);
        return false;
    }
    FindClose(found);
    return true;
}

bool is_valid_installation_path(const char* text) {
    if (!text || !*text || has_forbidden_character(text)) return false;
    // A colon belongs only in a drive's second character.
    if (lstrlenA(text) >= 3 && has_character(text + 2, ':')) return false;
    if (text[0] == '\\' && text[1] == '\\') return is_network_path(text);
    return is_drive_path(text);
}
