#include "engine/kept_originals.h"

#include "engine/install_log.h"
#include "engine/log_fields.h"
#include "frame/heap.h"
#include "frame/installer_state.h"
#include "frame/path_utils.h"
#include "frame/registry.h"
#include "frame/text_utils.h"
#include "readers/log_text.h"

namespace {

constexpr char kKeptNameFormat[] = "%s%X.tmp";
constexpr int kKeptNameSize = 16;
// Names taken by someone else are passed over; a folder that answers every
// name as taken is given up on after so many.
constexpr int kKeptNameTries = 64;
constexpr char kValueHeadFormat[] = "%d,%u,";
constexpr int kValueHeadSize = 24;
enum KeptValueField { kKeptRoot, kKeptType, kKeptData, kKeptKeyPath, kKeptValueFields };

StrList g_kept_files;     // this run's kept files, for the commit to delete
StrList g_changed_files;  // the files keep_changed_file_once has seen
DWORD g_last_kept_number;

bool append_to(StrList& list, const char* text) {
    if (!list.array) strlist_create(list);
    return strlist_append(list, text) >= 0;
}

bool is_absent(const char* path) {
    return GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES && GetLastError() == ERROR_FILE_NOT_FOUND;
}

// A name in the file's folder that nothing has: the rollback moves whatever
// stands under the recorded name onto the path, so it must be this run's.
char* unused_kept_name(const char* path) {
    char* folder = folder_part(path);
    char* kept = nullptr;
    for (int tries = 0; folder && tries < kKeptNameTries && !kept; ++tries) {
        char name[kKeptNameSize];
        wsprintfA(name, kKeptNameFormat, kTempFilePrefix, ++g_last_kept_number);
        kept = join_path(folder, name);
        if (kept && !is_absent(kept)) {
            heap_free(kept);
            kept = nullptr;
        }
    }
    heap_free(folder);
    return kept;
}

DWORD error_or(DWORD fallback) {
    DWORD error = GetLastError();
    return error ? error : fallback;
}

// The copy gets the original's times as they were before it was read.
DWORD copy_with_times(const char* path, const char* kept) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return error_or(ERROR_FILE_NOT_FOUND);
    if (!CopyFileA(path, kept, TRUE)) {
        DWORD error = error_or(ERROR_WRITE_FAULT);
        DeleteFileA(kept);
        return error;
    }
    SetFileAttributesA(kept, FILE_ATTRIBUTE_NORMAL);
    HANDLE file = CreateFileA(kept, FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        SetFileTime(file, &data.ftCreationTime, &data.ftLastAccessTime, &data.ftLastWriteTime);
        CloseHandle(file);
    }
    SetFileAttributesA(kept, data.dwFileAttributes);
    return ERROR_SUCCESS;
}

// The line goes first: a run killed between the line and the move leaves
// a name that holds nothing, which the rollback passes over.
DWORD keep_under(const char* path, const char* kept, KeepBy how) {
    char* line = join_texts(name_part(kept), ",", path);
    bool recorded = line && record_live_only_line(kLogKeptFile, line);
    heap_free(line);
    if (!recorded || !append_to(g_kept_files, kept)) return ERROR_NOT_ENOUGH_MEMORY;
    if (how == KeepBy::move && MoveFileA(path, kept)) return ERROR_SUCCESS;
    return copy_with_times(path, kept);
}

void put_back_kept_line(const char* text) {
    int comma = find_character(text, ',', kWholeText, Case::sensitive);
    if (comma <= 0) return;
    const char* path = text + comma + 1;
    char* name = copy_text_part(text, comma);
    char* folder = folder_part(path);
    // Only a name of the program's own goes back: the line names what is
    // moved onto the path.
    bool own_name = name && find_text(name, kTempFilePrefix, kWholeText, Case::sensitive) == 0;
    char* kept = own_name && folder ? join_path(folder, name_part(name)) : nullptr;
    if (kept) put_back_original_file(kept, path);
    heap_free(kept);
    heap_free(folder);
    heap_free(name);
}

// The fields of a kept value; the value name is the rest of the line, and
// may hold commas of its own.
void put_back_value_line(const char* text) {
    StrList fields = {};
    const char* value_name = text;
    for (int i = 0; i < kKeptValueFields && value_name; ++i) {
        int comma = find_character(value_name, ',', kWholeText, Case::sensitive);
        value_name = comma < 0 ? nullptr : value_name + comma + 1;
    }
    if (!value_name || !strlist_create(fields) || !split_fields(fields, text, false)) {
        strlist_destroy(fields);
        return;
    }
    const char* hex = field_text(fields, kKeptData);
    uint8_t* data = static_cast<uint8_t*>(heap_alloc(uint32_t(lstrlenA(hex)) / 2 + 1));
    if (data) {
        uint32_t size = decode_hex_bytes(hex, data);
        write_registry_value(registry_root(number_field(fields, kKeptRoot, -1)), field_text(fields, kKeptKeyPath),
                             value_name, DWORD(number_field(fields, kKeptType, REG_NONE)), data, size);
    }
    heap_free(data);
    strlist_destroy(fields);
}

}  // namespace

DWORD keep_original_file(const char* path, KeepBy how, char** kept_path) {
    *kept_path = nullptr;
    if (!g_state.transactional) return ERROR_SUCCESS;
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return error_or(ERROR_FILE_NOT_FOUND);
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return ERROR_DIRECTORY;
    *kept_path = unused_kept_name(path);
    if (!*kept_path) return error_or(ERROR_CANNOT_MAKE);
    DWORD error = keep_under(path, *kept_path, how);
    if (error != ERROR_SUCCESS) {
        heap_free(*kept_path);
        *kept_path = nullptr;
    }
    return error;
}

void put_back_original_file(const char* kept_path, const char* path) {
    if (GetFileAttributesA(kept_path) == INVALID_FILE_ATTRIBUTES) return;
    SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
    MoveFileExA(kept_path, path, MOVEFILE_REPLACE_EXISTING);
}

// A file this run placed new (its line in the live log) goes with the
// rollback's removal: a copy put back would outlive it.
DWORD keep_changed_file_once(const char* path, bool existed) {
    if (!g_state.transactional || strlist_find(g_changed_files, path, 0, 0) >= 0) return ERROR_SUCCESS;
    char* kept = nullptr;
    bool keep = existed && !is_in_live_log(kLogFile, path);
    DWORD error = keep ? keep_original_file(path, KeepBy::copy, &kept) : ERROR_SUCCESS;
    heap_free(kept);
    if (error == ERROR_SUCCESS) append_to(g_changed_files, path);
    return error;
}

void keep_original_value(int root_number, const char* key_path, const char* value_name) {
    if (!g_state.transactional || !reads_back_as_one_field(key_path)) return;
    DWORD type = REG_NONE, size = 0;
    uint8_t* data =
        static_cast<uint8_t*>(read_registry_value(registry_root(root_number), key_path, value_name, &type, &size));
    char head[kValueHeadSize];
    wsprintfA(head, kValueHeadFormat, root_number, unsigned(type));
    char* hex = encode_hex_bytes(data, size);
    char* line = hex ? join_texts(head, hex, ",", key_path, ",") : nullptr;
    char* whole = line ? join_texts(line, value_name) : nullptr;
    if (whole) record_live_only_line(kLogKeptValue, whole);
    heap_free(whole);
    heap_free(line);
    heap_free(hex);
    heap_free(data);
}

void settle_kept_originals(bool committed) {
    // Most kept files are not read-only: their attributes are cleared only
    // when the deletion is refused, as each call by name costs the platform.
    for (int i = 0; committed && i < strlist_count(g_kept_files); ++i) {
        const char* kept = strlist_get(g_kept_files, i);
        if (DeleteFileA(kept)) continue;
        SetFileAttributesA(kept, FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(kept);
    }
    strlist_destroy(g_kept_files);
    strlist_destroy(g_changed_files);
}

// The walk cuts each line at its line feed and puts the feed back after
// it, as the removal's walks do, so the body stays whole.
void restore_kept_originals() {
    LineWalk walk;
    if (!g_state.log_body || !start_line_walk(g_state.log_body, g_state.log_body_size, walk)) return;
    LogLine line;
    for (size_t cut = walk.end; take_previous_line(walk, line); cut = walk.end) {
        if (line.kind == kLogKeptFile) put_back_kept_line(line.text);
        if (line.kind == kLogKeptValue) put_back_value_line(line.text);
        walk.body[cut] = kLogLineFeed;
    }
}
