// The phases after the files: shortcuts, INI entries and associations, and
// the steps that every item of a phase shares. The registry phase has a file
// of its own.
#include "engine/install_phases.h"

#include "engine/associations.h"
#include "engine/folders.h"
#include "engine/installation_commit.h"
#include "engine/install_log.h"
#include "engine/kept_originals.h"
#include "engine/shortcuts.h"
#include "engine/special_folders.h"
#include "engine/work_gate.h"
#include "format/error_texts.h"
#include "frame/heap.h"
#include "frame/installer_state.h"
#include "frame/message_box.h"
#include "frame/path_utils.h"
#include "frame/text_utils.h"
#include "frame/variables.h"
#include "frame/window_geometry.h"
#include "package/languages.h"
#include "package/shortcut_entries.h"

namespace {

constexpr UINT kQuestionStyle = MB_YESNO | MB_ICONHAND;
constexpr int kDefaultShowCommand = SW_SHOWNORMAL;

enum ShortcutField {
    kLinkPath,
    kTarget,
    kArguments,
    kWorkingFolder,
    kIconFile,
    kIconIndex,
    kShowCommand,
    kHotKey
};
enum IniField { kIniFile, kIniSection, kIniKey, kIniValue };
enum AssociationField {
    kExtension,
    kTypeName,
    kContentType,
    kDescription,
    kInfoTip,
    kOpenCommand,
    kAssociationIcon,
    kAssociationIconIndex
};

const char* none_when_empty(const char* text) { return text && *text ? text : nullptr; }

// The mentions are those of the script's own text: once its folder tokens
// are replaced, a desktop link no longer says that it is one.
bool shortcut_chosen(int index) {
    uint8_t mentions = shortcut_entry_mentions(index);
    for (int kind = 0; kind < kShortcutKindCount; ++kind) {
        bool mentioned = (mentions & mention_bit(ShortcutKind(kind))) != 0;
        if (mentioned && !g_state.shortcut_choices[kind].chosen) return false;
    }
    return true;
}

// A link that was there is kept for the rollback; one that cannot be kept
// is left as it is, as is one whose replacement failed.
void write_shortcut(WorkerRun& run, const ShortcutLink& link, bool existed) {
    char* kept = nullptr;
    bool keepable = !existed || keep_original_file(link.link_path, KeepBy::move, &kept) == ERROR_SUCCESS;
    if (keepable && create_shortcut(link)) {
        record_log_line(kLogShortcut, link.link_path, !existed, false);
    } else {
        if (kept) put_back_original_file(kept, link.link_path);
        g_state.install_ok = false;
        ask_to_go_on(run, format::kErrorCreateShortcut, link.link_path);
    }
    heap_free(kept);
}

void create_one_shortcut(WorkerRun& run) {
    const char* link_path = field_text(run.fields, kLinkPath);
    bool existed = path_exists(link_path);
    show_current_path(run.current_item, link_path);
    char* working_folder = heap_copy_text(field_text(run.fields, kWorkingFolder));
    char* link_folder = heap_copy_text(link_path);
    if (!working_folder || !link_folder) {
        run.stop = true;
    } else {
        strip_trailing_separator(working_folder);
        cut_at_last_backslash(link_folder);
        ShortcutLink link = {link_path,
                             field_text(run.fields, kTarget),
                             field_text(run.fields, kArguments),
                             *working_folder ? working_folder : get_variable(kInstallPathVariable),
                             field_text(run.fields, kIconFile),
                             number_field(run.fields, kIconIndex, 0),
                             number_field(run.fields, kShowCommand, kDefaultShowCommand),
                             DWORD(number_field(run.fields, kHotKey, 0))};
        if (create_item_folder(run, link_folder)) write_shortcut(run, link, existed);
    }
    heap_free(working_folder);
    heap_free(link_folder);
}

bool has_folder_part(const char* file) { return find_character(file, '\\', kWholeText, Case::sensitive) >= 0; }

// The system puts a file named without a folder into the Windows folder:
// whether it is new is asked there, where the log names it, so that a file
// that was there is never taken for one of this product's. A path of a
// folder of its own is logged whole, as the removal, started elsewhere,
// must find it.
char* ini_file_path(const char* file) {
    if (has_folder_part(file)) return full_long_path(file);
    char windows[kFolderPathSize];
    return join_path(resolve_folder_token(kWindowsToken, windows), file);
}

void record_new_ini_file(WorkerRun& run, const char* file, const char* path) {
    if (has_folder_part(file)) {
        char* folder = folder_part(file);
        bool created = folder && create_item_folder(run, folder);
        heap_free(folder);
        if (!created) return;
    }
    record_log_line(kLogFile, path, true, false);
}

// The file as it was before this run's first entry, for the rollback: a
// copy, as the entries change it in place. Without room for the copy the
// user frees space or stops; a file that cannot be copied is not changed.
bool keep_ini_file(WorkerRun& run, const char* path, bool existed) {
    for (;;) {
        DWORD error = keep_changed_file_once(path, existed);
        if (error == ERROR_SUCCESS) return true;
        if (error != ERROR_DISK_FULL && error != ERROR_HANDLE_DISK_FULL) {
            g_state.install_ok = false;
            ask_to_go_on(run, format::kErrorOpenExistingFile, path, system_error_text(error));
            return false;
        }
        if (!ask_to_write_again(run.page, error, format::kErrorOpenExistingFile, path)) {
            g_state.install_ok = false;
            run.stop = true;
            return false;
        }
    }
}

// An empty key deletes the whole section, an empty value the key; that the
// write failed is not asked about.
void write_ini_item(WorkerRun& run) {
    const char* file = field_text(run.fields, kIniFile);
    char* path = ini_file_path(file);
    if (!path) {
        run.stop = true;
        return;
    }
    bool existed = path_exists(path);
    if (!existed) record_new_ini_file(run, file, path);
    if (!run.stop && keep_ini_file(run, path, existed)) {
        WritePrivateProfileStringA(field_text(run.fields, kIniSection),
                                   none_when_empty(field_text(run.fields, kIniKey)),
                                   none_when_empty(field_text(run.fields, kIniValue)), file);
    }
    heap_free(path);
}

// A failed association is put to the user but leaves the install-OK flag.
void write_association_item(WorkerRun& run) {
    const StrList& f = run.fields;
    Association association = {field_text(f, kExtension),       field_text(f, kTypeName),
                               field_text(f, kContentType),     field_text(f, kDescription),
                               field_text(f, kInfoTip),         field_text(f, kOpenCommand),
                               field_text(f, kAssociationIcon), number_field(f, kAssociationIconIndex, 0)};
    if (!write_association(association))
        ask_to_go_on(run, format::kErrorCreateAssociation, field_text(f, kExtension));
}

}  // namespace

bool pass_check_point(WorkerRun& run) {
    if (worker_told_to_stop()) run.stop = true;
    return !run.stop;
}

void show_action(const WorkerRun& run, int page_text) {
    const char* text = get_page_text(kInstallingPage, page_text);
    if (run.action_line) SetWindowTextA(run.action_line, text ? text : "");
    // The line is transparent: what lies under it repaints, or the earlier
    // phase's text stays behind the new one.
    repaint_under(run.action_line, run.page);
    UpdateWindow(run.page);
}

bool split_item(WorkerRun& run, const char* item) {
    bool split = split_expanded_fields(run.fields, item);
    if (!split) run.stop = true;
    return split;
}

void ask_to_go_on(WorkerRun& run, int error_index, const char* arg1, const char* arg2, const char* arg3) {
    const char* format = get_text(format::TextGroup::error, error_index);
    int answer =
        show_message(run.page, g_state.setup_caption, format ? format : "", arg1, arg2, arg3, kQuestionStyle);
    if (answer != IDYES) run.stop = true;
}

bool create_item_folder(WorkerRun& run, const char* folder) {
    if (create_folder_path(folder, run.page) == 0) return true;
    g_state.install_ok = false;
    run.stop = true;
    return false;
}

void run_shortcut_phase(WorkerRun& run) {
    int count = strlist_count(g_state.shortcuts);
    if (count == 0) return;
    show_action(run, kTextCreatingShortcuts);
    for (int i = 0; i < count && pass_check_point(run); ++i) {
        if (!shortcut_chosen(i)) continue;
        if (split_item(run, shortcut_entry_text(i))) create_one_shortcut(run);
    }
    settle_current_item(run.current_item, "");
}

void run_item_phase(WorkerRun& run, const StrList& list, int page_text, bool announce_empty,
                    void (*handle_item)(WorkerRun& run)) {
    int count = strlist_count(list);
    if (count == 0 && !announce_empty) return;
    show_action(run, page_text);
    for (int i = 0; i < count && pass_check_point(run); ++i) {
        if (split_item(run, strlist_get(list, i))) handle_item(run);
    }
}

void run_ini_phase(WorkerRun& run) {
    run_item_phase(run, g_state.ini_entries, kTextModifyingIniFiles, false, write_ini_item);
}

void run_association_phase(WorkerRun& run) {
    run_item_phase(run, g_state.associations, kTextCreatingAssociations, false, write_association_item);
}
