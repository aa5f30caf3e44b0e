#include "program/uninstaller_start.h"

#include <windows.h>

#include "engine/log_reader.h"
#include "format/exit_codes.h"
#include "frame/heap.h"
#include "frame/installer_state.h"
#include "frame/message_box.h"
#include "frame/path_utils.h"
#include "frame/text_utils.h"
#include "package/languages.h"
#include "program/startup.h"
#include "program/unattended_run.h"
#include "uninstall/uninstall_worker.h"
#include "wizard/page_procedure.h"
#include "wizard/uninstall_window.h"

namespace {

constexpr char kLogSuffix[] = ".log";
constexpr int kLogSuffixLength = 4;
constexpr char kCaptionTail[] = " Uninstall";
constexpr char kConfirmRemoval[] = "Are you sure you want to completely remove %s?";
constexpr char kCopyPrefix[] = "CRW";
constexpr char kBatchName[] = "delself.bat";
constexpr char kOwnBatchSuffix[] = ".bat";
constexpr int kUninstallDialogId = 141;
constexpr DWORD kCopyCreationFlags =
    CREATE_DEFAULT_ERROR_MODE | CREATE_NEW_PROCESS_GROUP | NORMAL_PRIORITY_CLASS;
constexpr DWORD kBatchCreationFlags = DETACHED_PROCESS | NORMAL_PRIORITY_CLASS;
constexpr char kFirstStartHandlesFormat[] = " %u %u ";
constexpr int kFirstStartHandlesSize = 24;  // two 32-bit numbers in decimal, three blanks and the terminator
constexpr uint32_t kDecimalBase = 10;

char* default_log_path() {
    char* name = base_name(g_state.program_path);
    char* path = join_texts(g_state.program_folder, "\\", name, kLogSuffix);
    heap_free(name);
    return path;
}

// Only a silent removal's copy is waited for, so that the caller's wait
// ends with the removal and learns its exit code; other handles go at once.
// False when the process could not be started.
bool start_process(const char* program, char* command_line, DWORD creation_flags, const char* folder,
                   DWORD startup_flags, bool wait = false, BOOL inherit_handles = FALSE) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = startup_flags;  // the window, when shown at all, is hidden (SW_HIDE is 0)
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(program, command_line, nullptr, nullptr, inherit_handles, creation_flags, nullptr, folder,
                        &startup, &process)) {
        return false;
    }
    DWORD exit_code = format::kExitSuccess;
    if (wait && WaitForSingleObject(process.hProcess, INFINITE) == WAIT_OBJECT_0 &&
        GetExitCodeProcess(process.hProcess, &exit_code)) {
        g_state.exit_code = exit_code;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

// The copy gets the head and the log path as its command line, the path
// unquoted, so that a path with spaces reaches it in one piece. False when
// no temporary name could be made; a copy that then fails to start is not
// reported.
bool start_copy(const char* head, const char* log_path, BOOL inherit_handles) {
    char copy_path[MAX_PATH];
    char* command_line = join_texts(head, log_path);
    const bool named = command_line && GetTempFileNameA(g_state.temp_folder, kCopyPrefix, 0, copy_path);
    if (named) {
        // The caller of a silent removal waits for this process, whose file
        // would stay in use in the folder that the copy empties; a running
        // program's file may be moved, so it moves away and becomes the copy,
        // which its batch file deletes once both processes have ended.
        const bool moved =
            g_state.silent && MoveFileExA(g_state.program_path, copy_path, MOVEFILE_REPLACE_EXISTING);
        if (!moved) CopyFileA(g_state.program_path, copy_path, FALSE);
        // An uninstaller that moved away and cannot start goes back, so that
        // the product can still be removed.
        if (!start_process(copy_path, command_line, kCopyCreationFlags, g_state.temp_folder,
                           STARTF_FORCEOFFFEEDBACK, g_state.silent, inherit_handles) &&
            moved) {
            MoveFileExA(copy_path, g_state.program_path, 0);
        }
    }
    heap_free(command_line);
    return named;
}

// The copy inherits what this process holds as inheritable; a caller that
// reads this process's output to its end would wait for the copy too, so
// the standard handles stay here.
void keep_standard_handles_here() {
    // Input, output and error are numbered down from STD_INPUT_HANDLE.
    for (DWORD which = STD_INPUT_HANDLE; which >= STD_ERROR_HANDLE; --which)
        SetHandleInformation(GetStdHandle(which), HANDLE_FLAG_INHERIT, 0);
}

// A silent removal asks nothing: the caller has decided, and waits for the
// copy, which starts with the switch before the log path. Otherwise the
// copy is already waiting (start_waiting_copy) for the answer.
void hand_over_to_copy(const char* log_path) {
    g_state.exit_code = format::kExitFailed;  // unless the copy starts and tells otherwise
    if (g_state.silent) {
        start_copy(" /S ", log_path, FALSE);
        return;
    }
    if (show_message(nullptr, g_state.setup_caption, kConfirmRemoval, g_state.product_title,
                     MB_YESNO | MB_ICONQUESTION) != IDYES) {
        g_state.exit_code = format::kExitCancelled;
        return;
    }
    if (!g_state.removal_confirmed) return;  // no copy could be made
    g_state.exit_code = format::kExitSuccess;
    SetEvent(g_state.removal_confirmed);
}

void set_uninstall_text(int index, const char* text) {
    store_text(g_state.current_language, kUninstallPage, index, text);
}

void show_removal() {
    g_state.pages[kUninstallPage].dialog_id = kUninstallDialogId + g_state.layout_offset;
    char* description =
        join_texts("Please wait while the ", g_state.product_title, " is removed from your computer.");
    set_uninstall_text(kUninstallCaptionText, g_state.setup_caption);
    set_uninstall_text(kUninstallTitleText, "Application Removal");
    set_uninstall_text(kUninstallDescriptionText, description);
    set_uninstall_text(kUninstallProductText, g_state.product_title);
    heap_free(description);
    // A window the user closes early leaves the removal cancelled; the end
    // of the removal settles the code.
    g_state.exit_code = g_state.silent ? format::kExitFailed : format::kExitCancelled;
    if (g_state.silent) {
        uninstall_worker(nullptr);
    } else if (load_common_controls()) {
        show_uninstall_window();
    } else {
        g_state.exit_code = format::kExitFailed;
    }
}

bool write_batch_file(const char* path, const char* text, DWORD disposition) {
    HANDLE file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition,
                              FILE_FLAG_WRITE_THROUGH | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    WriteFile(file, text, DWORD(lstrlenA(text)), &written, nullptr);
    CloseHandle(file);
    SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
    return true;
}

// The batch path is quoted wherever it is used: a temporary folder under a
// user name with a space would otherwise start or delete the wrong file.
// False when the batch file could not be written.
bool start_batch(const char* batch_path, DWORD disposition) {
    char* text = self_removal_batch_text(g_state.program_path, batch_path);
    char* command_line = join_texts("\"", batch_path, "\"");
    const bool written = text && command_line && write_batch_file(batch_path, text, disposition);
    if (written) start_process(nullptr, command_line, kBatchCreationFlags, nullptr, STARTF_USESHOWWINDOW);
    heap_free(command_line);
    heap_free(text);
    return written;
}

// The shared name may still be another removal's running batch, which would
// read this one's lines from where it stands and delete this copy instead
// of its own; then the batch is named after the copy.
void start_self_removal() {
    char* shared_path = join_texts(g_state.temp_folder, "\\", kBatchName);
    if (shared_path && !start_batch(shared_path, CREATE_NEW)) {
        char* own_path = join_texts(g_state.program_path, kOwnBatchSuffix);
        if (own_path) start_batch(own_path, CREATE_ALWAYS);
        heap_free(own_path);
    }
    heap_free(shared_path);
}

// A handle's number and the blanks after it, taken from the front of the
// text; none, with the text as it was, unless digits and a blank lead it.
HANDLE take_handle(const char*& text) {
    const char* end = text;
    while (digit_value(*end) < kDecimalBase) ++end;
    if (end == text || *end != ' ') return nullptr;
    const HANDLE handle = HANDLE(uintptr_t(parse_number(text)));
    while (*end == ' ') ++end;
    text = end;
    return handle;
}

// A copy started before the question waits for the first start to end;
// false when what it was given is not a process that ends.
bool first_start_ended(const FirstStart& first) {
    return !first.confirmed || WaitForSingleObject(first.process, INFINITE) == WAIT_OBJECT_0;
}

bool removal_confirmed(const FirstStart& first) {
    return !first.confirmed || WaitForSingleObject(first.confirmed, 0) == WAIT_OBJECT_0;
}

}  // namespace

char* install_log_path(const char* command_line, bool* is_copy, FirstStart* first) {
    // The quoted program path ends at the second double quote.
    const char* argument = command_line;
    int quotes = 0;
    for (const char* c = command_line; *c; ++c) {
        if (*c == '"' && ++quotes == 2) {
            argument = c + 1;
            break;
        }
    }
    // An uninstaller that reads its switches also finds them after a
    // program path without quotes, which ends at its first blank.
    if (quotes < 2 && g_state.unattended) {
        while (*argument && *argument != ' ') ++argument;
    }
    while (*argument == ' ') ++argument;
    if (g_state.unattended && take_silent_switch(argument)) g_state.silent = true;
    const char* rest = argument;
    *first = {take_handle(rest), take_handle(rest)};
    if (first->confirmed) argument = rest;
    int length = lstrlenA(argument);
    while (length > 0 && argument[length - 1] == ' ') --length;
    char* path = copy_text_part(argument, length);
    *is_copy = path && length > kLogSuffixLength &&
               lstrcmpiA(path + length - kLogSuffixLength, kLogSuffix) == 0;
    if (*is_copy) return path;
    heap_free(path);
    return default_log_path();
}

char* self_removal_batch_text(const char* program_path, const char* batch_path) {
    char* loop = join_texts("@echo off\r\n:try\r\ndel \"", program_path, "\"\r\nif exist \"", program_path,
                            "\" goto try\r\ndel \"");
    char* text = loop ? join_texts(loop, batch_path, "\"") : nullptr;
    heap_free(loop);
    return text;
}

void start_waiting_copy() {
    bool is_copy = false;
    FirstStart first = {};
    char* log_path = install_log_path(GetCommandLineA(), &is_copy, &first);
    if (log_path && !is_copy && !g_state.silent) {
        SECURITY_ATTRIBUTES inheritable = {sizeof(inheritable), nullptr, TRUE};
        HANDLE confirmed = CreateEventA(&inheritable, TRUE, FALSE, nullptr);
        HANDLE self = GetCurrentProcess(), first_start = nullptr;
        DuplicateHandle(self, self, self, &first_start, SYNCHRONIZE, TRUE, 0);
        char handles[kFirstStartHandlesSize];
        wsprintfA(handles, kFirstStartHandlesFormat, unsigned(uintptr_t(first_start)),
                  unsigned(uintptr_t(confirmed)));
        keep_standard_handles_here();
        if (start_copy(handles, log_path, TRUE)) g_state.removal_confirmed = confirmed;
    }
    heap_free(log_path);
}

void run_uninstaller_start() {
    bool is_copy = false;
    FirstStart first = {};
    // Kept for the worker, which leaves the uninstaller's own lines for last.
    const char* log_path = g_state.install_log_path = install_log_path(GetCommandLineA(), &is_copy, &first);
    if (g_state.silent) g_message_box_answerer = answer_safely;
    g_state.exit_code = format::kExitDamaged;  // a log that cannot be read
    const bool read = read_install_log(log_path);
    if (read) {
        run_startup_stage(1);
        // Every message of the uninstaller carries this caption.
        heap_free(g_state.setup_caption);
        g_state.setup_caption = join_texts(g_state.product_name, kCaptionTail);
    }
    if (!is_copy) {
        if (read) hand_over_to_copy(log_path);
        return;
    }
    if (!first_start_ended(first)) return;
    const bool confirmed = removal_confirmed(first);
    if (read && confirmed) show_removal();
    // A copy never confirmed goes even when it could not read the log: its
    // first start may have ended on that log without asking.
    if (read || !confirmed) start_self_removal();
}
