#include "frame/registry.h"

#include "frame/heap.h"

namespace {

constexpr ULONG_PTR kPredefinedRootBase = 0x80000000u;
// Room for a wide-text terminator after the data, for text read as either.
constexpr DWORD kTerminatorBytes = 2;

constexpr const char* kRootNames[kRegistryRootCount] = {"HKCR", "HKCU", "HKLM", "HKU",
                                                        "HKPD", "HKCC", "HKDD"};

const char* skip_leading_backslash(const char* key_path) {
    if (key_path && *key_path == '\\') return key_path + 1;
    return key_path;
}

LONG open_key(HKEY root, const char* key_path, REGSAM access, HKEY* key) {
    return RegOpenKeyExA(root, skip_leading_backslash(key_path), 0, access, key);
}

// A text value holding only its terminator is as empty as one without data.
bool is_empty_text(DWORD type, const BYTE* data) {
    return (type == REG_SZ || type == REG_EXPAND_SZ) && !data[0];
}

void* query_value(HKEY key, const char* value_name, DWORD* type, DWORD& size) {
    if (RegQueryValueExA(key, value_name, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS ||
        !size) {
        return nullptr;
    }
    BYTE* data = static_cast<BYTE*>(heap_alloc(size + kTerminatorBytes));
    if (!data) return nullptr;
    DWORD value_type = REG_NONE;
    // The value may have grown between the two calls; it is then not read.
    if (RegQueryValueExA(key, value_name, nullptr, &value_type, data, &size) != ERROR_SUCCESS ||
        is_empty_text(value_type, data)) {
        heap_free(data);
        return nullptr;
    }
    if (type) *type = value_type;
    return data;
}

// ERROR_NO_MORE_ITEMS once no subkey is left; 0 when one is left because
// recursive is off; else the error that stopped the deletion. Subkey 0 is
// taken again and again, as each deletion moves the others down.
LONG delete_subkeys(HKEY key, bool recursive) {
    DWORD longest_name = 0;
    LONG result = RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, &longest_name, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr);
    if (result != ERROR_SUCCESS) return result;
    DWORD name_size = longest_name + 1;
    char* name = static_cast<char*>(heap_alloc(name_size));
    if (!name) return ERROR_NOT_ENOUGH_MEMORY;
    while ((result = RegEnumKeyA(key, 0, name, name_size)) == ERROR_SUCCESS) {
        if (!recursive) break;
        result = delete_registry_key(key, name, true);
        if (result != ERROR_SUCCESS) break;
    }
    heap_free(name);
    return result;
}

}  // namespace

HKEY registry_root(int number) {
    if (number < 0 || number >= kRegistryRootCount) return nullptr;
    return reinterpret_cast<HKEY>(kPredefinedRootBase + ULONG_PTR(number));
}

HKEY registry_root_by_name(const char* name) {
    if (!name) return nullptr;
    for (int number = 0; number < kRegistryRootCount; ++number) {
        if (lstrcmpiA(name, kRootNames[number]) == 0) return registry_root(number);
    }
    return nullptr;
}

const char* registry_root_name(HKEY root) {
    ULONG_PTR number = reinterpret_cast<ULONG_PTR>(root) - kPredefinedRootBase;
    return number < ULONG_PTR(kRegistryRootCount) ? kRootNames[number] : "";
}

void* read_registry_value(HKEY root, const char* key_path, const char* value_name, DWORD* type,
                          DWORD* size) {
    DWORD data_size = 0;
    void* data = nullptr;
    HKEY key;
    if (open_key(root, key_path, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
        data = query_value(key, value_name, type, data_size);
        RegCloseKey(key);
    }
    if (size) *size = data ? data_size : 0;
    return data;
}

LONG write_registry_value(HKEY root, const char* key_path, const char* value_name, DWORD type,
                          const void* data, DWORD size) {
    HKEY key;
    char no_class[] = "";
    LONG result = RegCreateKeyExA(root, skip_leading_backslash(key_path), 0, no_class, 0,
                                  KEY_SET_VALUE, nullptr, &key, nullptr);
    if (result != ERROR_SUCCESS) return result;
    result = RegSetValueExA(key, value_name, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
    return result;
}

LONG delete_registry_value(HKEY root, const char* key_path, const char* value_name) {
    HKEY key;
    LONG result = open_key(root, key_path, DELETE | KEY_SET_VALUE | KEY_QUERY_VALUE, &key);
    if (result != ERROR_SUCCESS) return result;
    result = RegDeleteValueA(key, value_name);
    RegCloseKey(key);
    return result;
}

LONG delete_registry_key(HKEY root, const char* key_path, bool recursive) {
    key_path = skip_leading_backslash(key_path);
    // An empty path opens the root itself: with the recursive flag, a damaged
    // log line would otherwise empty a whole hive.
    if (!key_path || !*key_path) return ERROR_INVALID_PARAMETER;
    HKEY key;
    LONG result = open_key(root, key_path, DELETE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE, &key);
    if (result != ERROR_SUCCESS) return result;
    result = delete_subkeys(key, recursive);
    RegCloseKey(key);
    if (result == ERROR_NO_MORE_ITEMS) return RegDeleteKeyA(root, key_path);
    return result;
}
