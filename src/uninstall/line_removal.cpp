#include "uninstall/line_removal.h"

#include "engine/install_log.h"
#include "engine/launches.h"
#include "engine/registrations.h"
#include "frame/heap.h"
#include "frame/installer_state.h"
#include "frame/message_box.h"
#include "frame/path_utils.h"
#include "frame/registry.h"
#include "frame/text_utils.h"
#include "uninstall/file_removal.h"
#include "uninstall/removal_paths.h"

namespace {

constexpr char kFilesStatus[] = "Deleting files...";
constexpr char kShortcutsStatus[] = "Deleting Start menu shortcuts...";
constexpr char kSharedFilesStatus[] = "Deleting shared files...";
constexpr char kValuesStatus[] = "Deleting registry entries...";
constexpr char kKeysStatus[] = "Deleting registry keys...";
constexpr char kProgramsStatus[] = "Launching programs...";
constexpr char kLibraryCallsStatus[] = "Calling dll functions...";

constexpr char kValueErrorCaption[] = "Deleting Registry Value";
constexpr char kValueErrorText[] = "Error deleting registry value '%s' in the key '%s'.\n%s";
constexpr char kKeyErrorCaption[] = "Deleting Registry Key";
constexpr char kKeyErrorText[] = "Error deleting registry key '%s'.\n%s";

// Fields of the registry lines, and of the launch and call lines, which
// carry an end list entry's fields.
constexpr int kRootField = 0, kKeyField = 1, kValueNameField = 2, kRecursiveField = 2;
constexpr int kProgramField = 0, kFileField = 1, kFolderField = 2, kWaitField = 3;
// Key levels below a root from which a key may go with all its subkeys.
constexpr int kGuardedKeyLevels = 2;
constexpr int kClassesKeyLevels = 1;
constexpr int kLibraryField = 0, kFunctionField = 1, kFirstArgumentField = 2, kSecondArgumentField = 3;

const char* field(const LineRemoval& removal, int index) { return field_text(removal.fields, index); }

HKEY root_field(const LineRemoval& removal) {
    return registry_root(parse_number(field(removal, kRootField)));
}

// "HKLM\path", as the user knows the key.
void report_registry_error(const LineRemoval& removal, LONG result, const char* caption, const char* format,
                           const char* value_name) {
    if (result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND) return;
    char* key = join_texts(registry_root_name(root_field(removal)), "\\", field(removal, kKeyField));
    const char* error = system_error_text(DWORD(result));
    if (value_name) {
        show_message(removal.window, caption, format, value_name, key ? key : "", error, MB_OK | MB_ICONERROR);
    } else {
        show_message(removal.window, caption, format, key ? key : "", error, MB_OK | MB_ICONERROR);
    }
    heap_free(key);
}

// A folder that was there before the installation is recorded with a
// trailing backslash: it goes when empty, like the folders the installation
// made, but it is never offered for deletion with what it holds.
void remove_folder(LineRemoval&, const char* path) {
    SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
    // A folder that cannot be listed counts as empty: so is one that is gone.
    if (folder_is_empty(path, true)) {
        RemoveDirectoryA(path);
    } else if (path[lstrlenA(path) - 1] != '\\') {
        strlist_append(g_state.leftover_folders, path);
    }
}

void remove_file(LineRemoval& removal, const char* path) { remove_installed_file(removal.window, path); }

// The status and the path show only once the count reached zero.
void remove_shared(LineRemoval& removal, const char* path) {
    SharedRemoval outcome = remove_shared_file(removal.window, path);
    if (outcome == SharedRemoval::still_used) return;
    removal.status = kSharedFilesStatus;
    if (outcome == SharedRemoval::removed) removal.display = path;
}

void remove_value(LineRemoval& removal, const char*) {
    const char* value_name = field(removal, kValueNameField);
    LONG result = delete_registry_value(root_field(removal), field(removal, kKeyField), value_name);
    report_registry_error(removal, result, kValueErrorCaption, kValueErrorText, value_name);
}

// A root, or one of its first-level keys (Software, Control Panel, System),
// holds what every program keeps there: never deleted with all its subkeys,
// whatever a line says. The classes root is the exception, as its
// first-level keys are the extension and class keys that associations make.
bool may_delete_subkeys(HKEY root, const char* key_path) {
    int levels = root == HKEY_CLASSES_ROOT ? kClassesKeyLevels : kGuardedKeyLevels;
    for (char before = '\\'; *key_path; before = *key_path++) {
        if (before == '\\' && *key_path != '\\') --levels;
    }
    return levels <= 0;
}

void remove_key(LineRemoval& removal, const char*) {
    const char* key_path = field(removal, kKeyField);
    bool recursive = number_field(removal.fields, kRecursiveField, 0) != 0 &&
                     may_delete_subkeys(root_field(removal), key_path);
    LONG result = delete_registry_key(root_field(removal), key_path, recursive);
    report_registry_error(removal, result, kKeyErrorCaption, kKeyErrorText, nullptr);
}

void run_end_launch(LineRemoval& removal, const char*) {
    Launch launch = {field(removal, kProgramField), field(removal, kFileField), field(removal, kFolderField),
                     number_field(removal.fields, kWaitField, 1) != 0, false, 0};
    launch_entry(launch, ListSlot{});
}

void run_end_registration(LineRemoval& removal, const char*) {
    LibraryCall call = {field(removal, kLibraryField), field(removal, kFunctionField),
                        field(removal, kFirstArgumentField), field(removal, kSecondArgumentField), false};
    call_library_function(call, ListSlot{});
}

// Lines that carry one path take the whole text: the format has no escape,
// so a path holding a comma would otherwise be cut and the cut path, some
// other file or folder, removed. Each path is looked at before it is acted
// on, and shown as it goes.
struct LineKind {
    char kind;
    bool whole_path;
    const char* status;  // none: the line sets its own
    void (*remove)(LineRemoval& removal, const char* text);
};

constexpr LineKind kLineKinds[] = {
    {kLogFolder, true, kFilesStatus, remove_folder},
    {kLogFile, true, kFilesStatus, remove_file},
    {kLogShortcut, true, kShortcutsStatus, remove_file},
    {kLogSharedFile, true, nullptr, remove_shared},
    {kLogValue, false, kValuesStatus, remove_value},
    {kLogKey, false, kKeysStatus, remove_key},
    {kLogEndLaunch, false, kProgramsStatus, run_end_launch},
    {kLogEndRegistration, false, kLibraryCallsStatus, run_end_registration},
};

}  // namespace

void remove_log_line(LineRemoval& removal, const LogLine& line) {
    removal.display = "";
    for (const LineKind& kind : kLineKinds) {
        if (kind.kind != line.kind) continue;
        if (kind.whole_path ? !*line.text : !split_fields(removal.fields, line.text, false)) return;
        if (kind.status) removal.status = kind.status;
        if (kind.whole_path) {
            if (kind.status) removal.display = line.text;
            // The text lies in the log body, which the worker owns and cuts.
            char* path = const_cast<char*>(line.text);
            if (!holds_what_was_made(path, kind.kind == kLogFolder)) return;
        }
        kind.remove(removal, line.text);
        return;
    }
}
