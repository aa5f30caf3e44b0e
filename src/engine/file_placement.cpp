#include "engine/file_placement.h"

#include "engine/access_check.h"
#include "engine/folders.h"
#include "engine/install_log.h"
#include "engine/kept_originals.h"
#include "engine/overwrite_decision.h"
#include "engine/shared_counts.h"
#include "format/error_texts.h"
#include "format/message_texts.h"
#include "frame/diagnostic_log.h"
#include "frame/heap.h"
#include "frame/installer_state.h"
#include "frame/message_box.h"
#include "frame/path_utils.h"
#include "package/languages.h"
#include "engine/entry_content.h"

namespace {

constexpr UINT kQuestionStyle = MB_YESNO | MB_ICONHAND;
constexpr UINT kDiskFullStyle = MB_OKCANCEL | MB_ICONHAND;
constexpr UINT kInUseStyle = MB_YESNO | MB_ICONEXCLAMATION;
constexpr char kSharedText[] = "1";
constexpr char kNotSharedText[] = "0";
// What a refused link is told with: the system's own words for a file it
// will not go through.
constexpr DWORD kLinkRefused = ERROR_CANT_ACCESS_FILE;

// One file entry on its way to the disk.
struct FileJob {
    const PlacementContext* context;
    const FileGroup* group;
    const ArchiveEntry* entry;
    const char* path;
    bool existed;
    DWORD existing_attributes;
    HANDLE destination;
    char* temp_name;  // set while the content goes under a temporary name
    char* kept_path;  // where the file that stood at the path is kept
    DWORD create_error;  // why the target could not be made new
};

enum class Opened { file, in_use, skipped, aborted };

// A missing text shows an empty question rather than formatting nothing.
int ask(const FileJob& job, format::TextGroup group, int index, const char* arg2, UINT style) {
    const char* text = get_text(group, index);
    return show_message(job.context->page, g_state.setup_caption, text ? text : "", job.path, arg2,
                        style);
}

int ask_error(const FileJob& job, int index, const char* arg2) {
    return ask(job, format::TextGroup::error, index, arg2, kQuestionStyle);
}

Placement skip_or_abort(int answer) { return answer == IDYES ? Placement::go_on : Placement::abort; }

void show_path(const PlacementContext& context, const char* path) {
    if (context.current_item) show_current_path(*context.current_item, path);
}

// Every look at the disk by name costs the platform a search of the folder,
// so the one look serves the overwrite decision and the read-only check.
bool look_up_existing(FileJob& job, FILETIME& last_write_time) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(job.path, GetFileExInfoStandard, &data)) return false;
    last_write_time = data.ftLastWriteTime;
    job.existing_attributes = data.dwFileAttributes;
    return true;
}

void clear_read_only(const FileJob& job) {
    if (job.existed && (job.existing_attributes & FILE_ATTRIBUTE_READONLY)) {
        SetFileAttributesA(job.path, job.existing_attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
    }
}

LARGE_INTEGER as_large_integer(uint64_t time) {
    LARGE_INTEGER value;
    value.QuadPart = LONGLONG(time);
    return value;
}

// Times and attributes in one call on the open file: setting the attributes
// by name would open the file once more. No attributes at all mean a plain
// file, which the call only takes as the normal attribute.
void set_times_and_attributes(const FileJob& job) {
    const format::FileRecord& record = job.entry->record;
    FILE_BASIC_INFO info = {};
    info.CreationTime = as_large_integer(record.creation_time);
    info.LastAccessTime = as_large_integer(record.last_access_time);
    info.LastWriteTime = as_large_integer(record.last_write_time);
    info.FileAttributes = record.attributes | FILE_ATTRIBUTE_NORMAL;
    SetFileInformationByHandle(job.destination, FileBasicInfo, &info, sizeof info);
}

// A new file's line goes to the live log before anything is written into
// it: a run killed while writing leaves no file the next start's rollback
// does not know of. Shared files are counted once written instead.
void record_new_file_line(const FileJob& job) {
    if (!job.group->shared) record_live_only_line(kLogFile, job.path);
}

HANDLE create_for_writing(const char* path, DWORD disposition, DWORD extra_flags = 0) {
    return CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition,
                       FILE_FLAG_SEQUENTIAL_SCAN | extra_flags, nullptr);
}

// Most targets are new, and creating one only where there is none spares
// the look for an existing file, a search of the folder on the platform.
// Any refusal, an existing file's included, takes the whole way, which then
// tells it as before.
bool create_new_target(FileJob& job) {
    job.destination = create_for_writing(job.path, CREATE_NEW);
    job.create_error = GetLastError();
    if (job.destination == INVALID_HANDLE_VALUE) return false;
    record_new_file_line(job);
    return true;
}

// A link planted where an entry goes would have the product written
// wherever it points; the installation makes no links, so any is someone
// else's. One that points nowhere is there for a new file, yet not for a
// look at its attributes, which follows it.
bool is_link(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool target_is_link(const FileJob& job) {
    return job.existed ? is_link(job.existing_attributes) : job.create_error == ERROR_FILE_EXISTS;
}

int ask_open_failed(const FileJob& job, DWORD error) {
    int index = job.existed ? format::kErrorOpenExistingFile : format::kErrorCreateFile;
    return ask_error(job, index, system_error_text(error));
}

// Only a check that was made and found the right missing names the right;
// any other refusal is told with the system's reason.
int ask_open_denied(const FileJob& job) {
    bool granted = true;
    if (job.existed) {
        if (check_file_access(g_state.thread_token, job.path, GENERIC_WRITE, granted) == ERROR_SUCCESS &&
            !granted) {
            return ask_error(job, format::kErrorNoRightsToOverwrite, nullptr);
        }
        return ask_open_failed(job, ERROR_ACCESS_DENIED);
    }
    char* folder = folder_part(job.path);
    bool missing = folder &&
                   check_file_access(g_state.thread_token, folder, FILE_ADD_FILE, granted) == ERROR_SUCCESS &&
                   !granted;
    int answer = missing ? ask_error(job, format::kErrorNoRightsToCreateFile, folder)
                         : ask_open_failed(job, ERROR_ACCESS_DENIED);
    heap_free(folder);
    return answer;
}

bool is_in_use(DWORD error) { return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION; }

// The file that stands at the path is kept before anything changes it, so
// that a rollback can put it back. It is first made writable and opened as
// the replacement will open it: a file the user may not write or that is in
// use is refused as before, never moved aside. A full drive (a copy was
// needed) is the user's to mend. 0 when nothing stands in the way.
DWORD keep_existing_file(FileJob& job) {
    if (!job.existed || job.kept_path) return ERROR_SUCCESS;
    clear_read_only(job);
    HANDLE probe = create_for_writing(job.path, OPEN_EXISTING);
    if (probe == INVALID_HANDLE_VALUE) return GetLastError();
    CloseHandle(probe);
    for (;;) {
        DWORD error = keep_original_file(job.path, KeepBy::move, &job.kept_path);
        // The kept file carries the read-only attribute it had before.
        if (job.kept_path && (job.existing_attributes & FILE_ATTRIBUTE_READONLY)) {
            SetFileAttributesA(job.kept_path, job.existing_attributes);
        }
        if (error != ERROR_DISK_FULL && error != ERROR_HANDLE_DISK_FULL) return error;
        if (ask(job, format::TextGroup::error, format::kErrorDiskFull, nullptr, kDiskFullStyle) != IDOK) {
            return ERROR_CANCELLED;
        }
    }
}

// A target in use is asked about again for as long as the user wants to
// retry, the keep included; shared components go to the restart without
// asking.
Opened open_target(FileJob& job) {
    for (;;) {
        DWORD error = keep_existing_file(job);
        if (error == ERROR_CANCELLED) {
            g_state.install_ok = false;
            return Opened::aborted;
        }
        if (error == ERROR_SUCCESS) {
            if (!job.existed) record_new_file_line(job);
            job.destination = create_for_writing(job.path, CREATE_ALWAYS);
            if (job.destination != INVALID_HANDLE_VALUE) return Opened::file;
            error = GetLastError();
        }
        if (is_in_use(error)) {
            if (job.group->shared ||
                ask(job, format::TextGroup::message, format::kMessageFileInUse, nullptr, kInUseStyle) != IDYES) {
                return Opened::in_use;
            }
            continue;
        }
        g_state.install_ok = false;
        int answer = error == ERROR_ACCESS_DENIED ? ask_open_denied(job) : ask_open_failed(job, error);
        return answer == IDYES ? Opened::skipped : Opened::aborted;
    }
}

Opened open_temp_file(FileJob& job) {
    job.temp_name = new_temp_name();
    if (job.temp_name) {
        job.destination = create_for_writing(job.temp_name, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY);
        if (job.destination != INVALID_HANDLE_VALUE) return Opened::file;
    }
    DWORD error = GetLastError();
    g_state.install_ok = false;
    if (job.temp_name) DeleteFileA(job.temp_name);
    heap_free(job.temp_name);
    job.temp_name = nullptr;
    return ask_error(job, format::kErrorCreateTempFile, system_error_text(error)) == IDYES
               ? Opened::skipped
               : Opened::aborted;
}

// A full disk may be cured by the user while the question waits: the same
// bytes then go out again from the file's first byte.
Placement write_content(const FileJob& job, bool& written) {
    written = false;
    const PlacementContext& context = *job.context;
    for (;;) {
        DWORD error = write_entry_content(job.destination, *context.area, *job.entry, context.progress_bar,
                                          context.progress_denominator);
        if (error == ERROR_SUCCESS) {
            written = true;
            return Placement::go_on;
        }
        if (error != ERROR_HANDLE_DISK_FULL && error != ERROR_DISK_FULL) {
            return skip_or_abort(ask_error(job, format::kErrorWriteFile, system_error_text(error)));
        }
        if (ask(job, format::TextGroup::error, format::kErrorDiskFull, nullptr, kDiskFullStyle) != IDOK) {
            return Placement::abort;
        }
        SetFilePointer(job.destination, 0, nullptr, FILE_BEGIN);
    }
}

// A file kept and then not replaced after all goes back at once: the
// installation may go on and commit, which deletes what was kept.
void put_back_unreplaced(const FileJob& job) {
    if (job.kept_path) put_back_original_file(job.kept_path, job.path);
}

// A new file is removed; an existing one comes back from where it was kept.
void discard_destination(FileJob& job) {
    g_state.install_ok = false;
    CloseHandle(job.destination);
    if (job.temp_name) {
        DeleteFileA(job.temp_name);
    } else if (!job.existed) {
        DeleteFileA(job.path);
    } else {
        put_back_unreplaced(job);
    }
}

// The three lists stay parallel: an item that does not fit whole is taken
// out again.
bool append_pending_replacement(const FileJob& job) {
    int index = strlist_append(g_state.pending_temp_names, job.temp_name);
    if (index < 0) return false;
    if (strlist_append(g_state.pending_targets, job.path) >= 0) {
        if (strlist_append(g_state.pending_shared_flags, job.group->shared ? kSharedText : kNotSharedText) >= 0) {
            return true;
        }
        strlist_remove(g_state.pending_targets, index);
    }
    strlist_remove(g_state.pending_temp_names, index);
    return false;
}

Placement finish_temp_file(const FileJob& job) {
    if (!append_pending_replacement(job)) {
        g_state.install_ok = false;
        DeleteFileA(job.temp_name);
        return skip_or_abort(ask_error(job, format::kErrorWriteFile, system_error_text(ERROR_NOT_ENOUGH_MEMORY)));
    }
    return Placement::go_on;
}

// A shared file is counted for each product that uses it, and removed only
// when its count falls to zero; the live log's line takes the count back in
// a rollback. A copy that the rules kept is counted only when it is a
// counted component of others: an uncounted one was never this product's
// to count, and would be offered for deletion at its removal. The count
// goes under the path as the system names it, which every product shares.
void count_shared_file(const char* path, bool placed) {
    char* name = full_long_path(path);
    if (!name) return;
    if (placed || read_shared_count(name)) {
        record_log_line(kLogSharedFile, name, true, false);
        change_shared_count(name, CountDirection::up);
    }
    heap_free(name);
}

// A new file is in the live log already (record_new_file_line), so that a
// rollback takes it away again; a file that was there before is kept aside.
Placement finish_written_file(const FileJob& job) {
    set_times_and_attributes(job);
    CloseHandle(job.destination);
    if (job.temp_name) return finish_temp_file(job);
    if (job.group->shared) {
        count_shared_file(job.path, true);
    } else {
        record_log_line(kLogFile, job.path, false, false);
    }
    return Placement::go_on;
}

Placement write_destination(FileJob& job) {
    bool written = false;
    Placement result = write_content(job, written);
    if (!written) {
        discard_destination(job);
        return result;
    }
    return finish_written_file(job);
}

Placement open_and_write(FileJob& job) {
    Opened opened = open_target(job);
    if (opened != Opened::file) put_back_unreplaced(job);
    if (opened == Opened::in_use) opened = open_temp_file(job);
    if (opened == Opened::skipped) return Placement::go_on;
    if (opened == Opened::aborted) return Placement::abort;
    return write_destination(job);
}

// Nothing goes into a linked folder: Yes skips it with all it would hold.
Placement refuse_folder_link(const PlacementContext& context, const char* target_path) {
    g_state.install_ok = false;
    FileJob job = {&context, nullptr, nullptr, target_path, false, 0, INVALID_HANDLE_VALUE, nullptr, nullptr, 0};
    return ask_error(job, format::kErrorCreateFolder, system_error_text(kLinkRefused)) == IDYES
               ? Placement::skip_contents
               : Placement::abort;
}

}  // namespace

Placement place_folder_entry(const PlacementContext& context, const char* target_path) {
    show_path(context, target_path);
    if (is_link(GetFileAttributesA(target_path))) return refuse_folder_link(context, target_path);
    bool asked = false;
    DWORD result = create_one_folder(target_path, context.page, asked);
    if (!asked) return result == ERROR_SUCCESS ? Placement::go_on : Placement::abort;
    g_state.install_ok = false;
    if (result != ERROR_SUCCESS) return Placement::abort;
    // The folder counts as placed: the removal tries it like any other.
    record_log_line(kLogFolder, target_path, true, true);
    return Placement::go_on;
}

Placement place_file_entry(const PlacementContext& context, const FileGroup& group,
                           const ArchiveEntry& entry, const char* target_path) {
    FileJob job = {&context, &group, &entry, target_path, false, 0, INVALID_HANDLE_VALUE, nullptr, nullptr, 0};
    if (create_new_target(job)) {
        show_path(context, target_path);
        return write_destination(job);
    }
    FILETIME existing_write_time;
    job.existed = look_up_existing(job, existing_write_time);
    if (target_is_link(job)) {
        show_path(context, target_path);
        g_state.install_ok = false;
        return skip_or_abort(ask_error(job, format::kErrorOpenExistingFile, system_error_text(kLinkRefused)));
    }
    if (job.existed && !replaces_existing_file(group.overwrite_mode, group.comparison_rule, entry.record,
                                               target_path, existing_write_time)) {
        note_diagnostic("file kept by its overwrite rule", target_path);
        if (group.shared) count_shared_file(target_path, false);
        return Placement::go_on;
    }
    show_path(context, target_path);
    Placement result = open_and_write(job);
    heap_free(job.temp_name);
    heap_free(job.kept_path);
    return result;
}

Placement place_entry(const PlacementContext& context, const FileGroup& group, const ArchiveEntry& entry,
                      const char* target_path) {
    return entry.is_file() ? place_file_entry(context, group, entry, target_path)
                           : place_folder_entry(context, target_path);
}
