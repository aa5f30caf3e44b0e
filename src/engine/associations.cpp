/*
 * Writes one file association into the classes root and logs the keys it created for the removal.
 * The extension key comes first, then the type key's own values and its subkeys, and the shell is
 * notified only after all of them succeeded. Whether a key is new is settled before the first
 * write, as writing creates it.
 */
#include "engine/associations.h"

#include <windows.h>
#include <shlobj.h>

#include "engine/install_log.h"
#include "engine/log_fields.h"
#include "frame/entry_points.h"
#include "frame/heap.h"
#include "frame/registry.h"
#include "frame/text_utils.h"

namespace {

constexpr char kContentTypeValue[] = "Content Type";
constexpr char kInfoTipValue[] = "InfoTip";
constexpr char kOpenCommandKey[] = "\\shell\\open\\command";
constexpr char kDefaultIconKey[] = "\\DefaultIcon";
constexpr char kWholeTreeFlag[] = "1";
// The longest text, ",-2147483648", takes 13 characters with its NUL.
constexpr int kIconIndexSize = 16;  // a comma, a signed 32-bit number, the NUL

bool key_exists(const char* path) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

bool write_text(const char* key_path, const char* value_name, const char* text,
                DWORD type = REG_SZ) {
    // The size includes the NUL, as registry strings are stored with it.
    return write_registry_value(HKEY_CLASSES_ROOT, key_path, value_name, type, text,
                                lstrlenA(text) + 1) == ERROR_SUCCESS;
}

// The type key's values under one of its subkeys; an empty text writes nothing.
bool write_type_subkey(const char* type_name, const char* subkey, const char* text) {
    if (!*text) return true;
    char* path = join_texts(type_name, subkey);
    if (!path) return false;
    bool written = write_text(path, nullptr, text);
    heap_free(path);
    return written;
}

bool write_icon(const Association& a) {
    // Checked here because the joined text is never empty: without a file it would be ",0", and
    // write_type_subkey would write that.
    if (!*a.icon_file) return true;
    char index[kIconIndexSize];
    wsprintfA(index, ",%d", a.icon_index);
    // File "app.exe" with index -101 gives "app.exe,-101".
    char* location = join_texts(a.icon_file, index);
    if (!location) return false;
    bool written = write_type_subkey(a.type_name, kDefaultIconKey, location);
    heap_free(location);
    return written;
}

// The created key goes with all its subkeys at removal.
void record_created_class(const char* key_path) {
    if (!reads_back_as_one_field(key_path)) return;
    // A created ".abc" is logged as "0,.abc,1".
    char* line = join_texts("0,", key_path, ",", kWholeTreeFlag);
    if (!line) return;
    record_log_line(kLogKey, line, true, false);
    heap_free(line);
}

}  // namespace

bool write_association(const Association& a) {
    if (!a.extension || !*a.extension || !a.type_name || !*a.type_name) return false;
    bool extension_existed = key_exists(a.extension);
    bool type_existed = key_exists(a.type_name);
    if (!write_text(a.extension, nullptr, a.type_name)) return false;
    // Logged before the next write, so a failure further down still leaves the new extension key
    // on record.
    if (!extension_existed) record_created_class(a.extension);
    if (!write_text(a.extension, kContentTypeValue, a.content_type)) return false;
    if (*a.description && !write_text(a.type_name, nullptr, a.description)) return false;
    // The expandable type lets a tip hold environment variables, which are replaced when it is
    // read.
    if (*a.info_tip && !write_text(a.type_name, kInfoTipValue, a.info_tip, REG_EXPAND_SZ)) {
        return false;
    }
    if (!write_type_subkey(a.type_name, kOpenCommandKey, a.open_command)) return false;
    if (!write_icon(a)) return false;
    notify_associations_changed();
    // With every type text empty no type key comes into being, so the second look keeps a key that
    // does not exist out of the log.
    if (!type_existed && key_exists(a.type_name)) record_created_class(a.type_name);
    return true;
}
