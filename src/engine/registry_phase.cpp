// The registry phase: each item a value under a key that is created on the
// way, recorded so that removal deletes the value only when it was new.
#include "engine/install_phases.h"

#include "engine/install_log.h"
#include "engine/keys.h"
#include "engine/kept_originals.h"
#include "engine/log_fields.h"
#include "format/error_texts.h"
#include "frame/heap.h"
#include "frame/installer_state.h"
#include "frame/message_box.h"
#include "frame/path_utils.h"
#include "frame/registry.h"
#include "frame/text_utils.h"

namespace {

enum RegistryField { kRootNumber, kKeyPath, kValueName, kValueType, kValueData };

constexpr REGSAM kValueAccess = KEY_QUERY_VALUE | KEY_SET_VALUE;

struct ValueData {
    DWORD type;
    uint8_t* bytes;  // owned
    DWORD size;
};

// False for a type the program does not write: the item is skipped.
bool encode_value_data(DWORD type, const char* text, ValueData& data) {
    DWORD length = DWORD(lstrlenA(text));
    data = ValueData{type, nullptr, 0};
    switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
        data.bytes = reinterpret_cast<uint8_t*>(heap_copy_text(text));
        data.size = length + 1;
        break;
    case REG_BINARY:
        data.bytes = static_cast<uint8_t*>(heap_alloc(length / 2 + 1));
        if (data.bytes) data.size = decode_hex_bytes(text, data.bytes);
        break;
    case REG_DWORD: {
        uint32_t number = uint32_t(parse_number(text));
        data.bytes = static_cast<uint8_t*>(heap_alloc(sizeof(number)));
        for (size_t i = 0; data.bytes && i < sizeof(number); ++i) data.bytes[i] = uint8_t(number >> (8 * i));
        data.size = sizeof(number);
        break;
    }
    case REG_MULTI_SZ:
        data.bytes = reinterpret_cast<uint8_t*>(copy_text(text, 2));
        for (DWORD i = 0; data.bytes && i < length; ++i) {
            if (data.bytes[i] == '|') data.bytes[i] = 0;
        }
        data.size = length + 2;
        break;
    default:
        return false;
    }
    return true;
}

// Live only for a value that is new; never for one whose names would not
// read back as written.
void record_value(const char* root_field, const char* key_path, const char* value_name, bool existed) {
    const char* fields[] = {root_field, key_path, value_name};
    for (const char* field : fields) {
        if (!reads_back_as_one_field(field)) return;
    }
    char* line = join_texts(root_field, ",", key_path, ",", value_name);
    if (line) record_log_line(kLogValue, line, !existed, false);
    heap_free(line);
}

void set_registry_value(WorkerRun& run, HKEY key, const char* full_key, const char* key_path,
                        const ValueData& data) {
    const char* value_name = field_text(run.fields, kValueName);
    bool existed = RegQueryValueExA(key, value_name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    if (existed) keep_original_value(number_field(run.fields, kRootNumber, 0), key_path, value_name);
    LONG result = RegSetValueExA(key, value_name, 0, data.type, data.bytes, data.size);
    if (result == ERROR_SUCCESS) {
        record_value(field_text(run.fields, kRootNumber), key_path, value_name, existed);
        return;
    }
    g_state.install_ok = false;
    ask_to_go_on(run, format::kErrorCreateRegistryValue, value_name, full_key,
                 system_error_text(DWORD(result)));
}

// The key the last value went under stays open for the next one: a
// package's values come grouped by key, and opening and closing the key for
// each value would double the calls to the registry a value takes.
struct OpenKey {
    int root_number;
    char* path;  // owned
    HKEY key;
};

OpenKey g_last_key;

void close_last_key() {
    if (g_last_key.key) RegCloseKey(g_last_key.key);
    heap_free(g_last_key.path);
    g_last_key = OpenKey{};
}

LONG open_value_key(int root_number, char*& key_path, HKEY* key) {
    if (g_last_key.key && g_last_key.root_number == root_number && lstrcmpA(g_last_key.path, key_path) == 0) {
        *key = g_last_key.key;
        return ERROR_SUCCESS;
    }
    close_last_key();
    LONG result = create_key_path(root_number, key_path, kValueAccess, key);
    if (result == ERROR_SUCCESS) {
        g_last_key = OpenKey{root_number, key_path, *key};
        key_path = nullptr;
    }
    return result;
}

void write_registry_item(WorkerRun& run) {
    DWORD type = DWORD(number_field(run.fields, kValueType, REG_SZ));
    if (type == REG_NONE) type = REG_SZ;
    ValueData data;
    if (!encode_value_data(type, field_text(run.fields, kValueData), data)) return;
    int root_number = number_field(run.fields, kRootNumber, 0);
    const char* key_field = field_text(run.fields, kKeyPath);
    char* key_path = heap_copy_text(key_field + (*key_field == '\\' ? 1 : 0));
    if (!data.bytes || !key_path) {
        run.stop = true;
    } else {
        strip_trailing_separator(key_path);
        char* full_key = join_texts(registry_root_name(registry_root(root_number)), "\\", key_path);
        HKEY key = nullptr;
        LONG result = open_value_key(root_number, key_path, &key);
        if (result != ERROR_SUCCESS) {
            g_state.install_ok = false;
            ask_to_go_on(run, format::kErrorCreateRegistryKey, full_key, system_error_text(DWORD(result)));
        } else {
            set_registry_value(run, key, full_key, g_last_key.path, data);
        }
        heap_free(full_key);
    }
    heap_free(key_path);
    heap_free(data.bytes);
}

}  // namespace

// The uninstaller's registration comes in the final phase, yet it is the
// registry work the user is told about here.
void run_registry_phase(WorkerRun& run) {
    run_item_phase(run, g_state.registry_entries, kTextCreatingRegistryEntries, g_state.uninstaller_wanted,
                   write_registry_item);
    close_last_key();
}
