#include "engine/keys.h"

#include "engine/install_log.h"
#include "engine/log_fields.h"
#include "frame/heap.h"
#include "frame/path_utils.h"
#include "frame/registry.h"

namespace {

// Room for the root number and the comma in front of the key path.
constexpr int kRootFieldSize = 16;

LONG create_key(HKEY root, const char* path, REGSAM access, HKEY* key, bool& created) {
    DWORD disposition = 0;
    LONG result = RegCreateKeyExA(root, path, 0, const_cast<char*>(""), REG_OPTION_NON_VOLATILE,
                                  access, nullptr, key, &disposition);
    created = result == ERROR_SUCCESS && disposition == REG_CREATED_NEW_KEY;
    return result;
}

void record_created_key(int root_number, const char* path) {
    if (!reads_back_as_one_field(path)) return;
    char* line = static_cast<char*>(heap_alloc(kRootFieldSize + lstrlenA(path)));
    if (!line) return;
    wsprintfA(line, "%u,%s", unsigned(root_number), path);
    record_log_line(kLogKey, line, true, false);
    heap_free(line);
}

}  // namespace

LONG create_key_path(int root_number, const char* key_path, REGSAM access, HKEY* key) {
    *key = nullptr;
    HKEY root = registry_root(root_number);
    if (!root || !key_path) return ERROR_INVALID_PARAMETER;
    if (*key_path == '\\') ++key_path;
    char* path = heap_copy_text(key_path);
    if (!path) return ERROR_NOT_ENOUGH_MEMORY;
    strip_trailing_separator(path);
    // A key that is there has every level above it: one call to the
    // registry instead of one a level, for all but a key's first value.
    if (RegOpenKeyExA(root, path, 0, access, key) == ERROR_SUCCESS) {
        heap_free(path);
        return ERROR_SUCCESS;
    }
    *key = nullptr;
    bool created = false;
    for (char* cursor = path; *cursor; ++cursor) {
        if (*cursor != '\\') continue;
        *cursor = '\0';
        HKEY level = nullptr;
        if (create_key(root, path, KEY_QUERY_VALUE, &level, created) == ERROR_SUCCESS) {
            RegCloseKey(level);
        }
        if (created) record_created_key(root_number, path);
        *cursor = '\\';
    }
    LONG result = create_key(root, path, access, key, created);
    if (created) record_created_key(root_number, path);
    heap_free(path);
    return result;
}
