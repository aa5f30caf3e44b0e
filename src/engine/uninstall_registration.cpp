#include "engine/uninstall_registration.h"

#include "engine/install_log.h"
#include "frame/heap.h"
#include "frame/installer_state.h"
#include "frame/registry.h"
#include "frame/text_utils.h"

namespace {

constexpr char kDisplayNameValue[] = "DisplayName";
constexpr char kUninstallStringValue[] = "UninstallString";
constexpr char kRegistrationLineHead[] = "2,";  // HKEY_LOCAL_MACHINE
constexpr char kWithSubkeysField[] = ",1";

HKEY registration_root() { return HKEY_LOCAL_MACHINE; }

// The uninstaller deletes the entry's key with all its subkeys, reading the
// key back from its log line split at commas. An empty name, or one with a
// backslash, would name the uninstall key itself or a key above the
// product's; one with a comma would be read back cut, a key of another
// product or the uninstall key itself ("...\Uninstall\Co, Inc" deletes
// "...\Uninstall\Co"). Such a product is not registered.
bool is_registrable_name(const char* name) {
    return name && *name && find_character(name, '\\', kWholeText, Case::sensitive) < 0 &&
           find_character(name, ',', kWholeText, Case::sensitive) < 0;
}

// The uninstall command is quoted: unquoted, a path with spaces such as
// C:\Program Files\Foo\uninstall.exe is started by trying C:\Program.exe
// first, so a program planted there would run in its place.
char* uninstall_command() { return join_texts("\"", g_state.uninstaller_path, "\""); }

LONG write_text_value(const char* key, const char* name, const char* text) {
    return write_registry_value(registration_root(), key, name, REG_SZ, text, DWORD(lstrlenA(text) + 1));
}

// The "e" line is live only for an entry this run made: a rollback of an
// installation over an earlier one leaves that one's entry.
uint32_t register_under(const char* key, bool is_new) {
    char* command = uninstall_command();
    char* line = join_texts(kRegistrationLineHead, key, kWithSubkeysField);
    const char* title = g_state.product_title ? g_state.product_title : "";
    LONG error = command && line ? write_text_value(key, kDisplayNameValue, title) : ERROR_NOT_ENOUGH_MEMORY;
    if (error == ERROR_SUCCESS) error = write_text_value(key, kUninstallStringValue, command);
    if (error == ERROR_SUCCESS) record_log_line(kLogKey, line, is_new, false);
    heap_free(line);
    heap_free(command);
    return uint32_t(error);
}

}  // namespace

char* uninstall_key_path() { return join_texts(kUninstallKeyPrefix, g_state.product_name); }

RegisteredUninstaller registered_uninstaller() {
    char* key = uninstall_key_path();
    DWORD type = REG_NONE;
    char* registered =
        key ? static_cast<char*>(read_registry_value(registration_root(), key, kUninstallStringValue, &type))
            : nullptr;
    char* command = uninstall_command();
    RegisteredUninstaller result = RegisteredUninstaller::none;
    if (registered) {
        bool same = command && (lstrcmpiA(registered, command) == 0 ||
                                lstrcmpiA(registered, g_state.uninstaller_path) == 0);
        result = same ? RegisteredUninstaller::this_one : RegisteredUninstaller::another;
    }
    heap_free(command);
    heap_free(registered);
    heap_free(key);
    return result;
}

// Another installation's entry stays as it is: taking it over would leave
// that installation without its entry, and removing this one would delete it.
uint32_t write_uninstall_registration() {
    if (!g_state.uninstaller_wanted || !g_state.uninstaller_path || !is_registrable_name(g_state.product_name))
        return ERROR_SUCCESS;
    RegisteredUninstaller before = registered_uninstaller();
    if (before == RegisteredUninstaller::another) return ERROR_SUCCESS;
    char* key = uninstall_key_path();
    uint32_t error = key ? register_under(key, before == RegisteredUninstaller::none) : uint32_t(ERROR_NOT_ENOUGH_MEMORY);
    heap_free(key);
    return error;
}
