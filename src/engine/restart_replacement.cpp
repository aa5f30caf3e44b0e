/*
 * Gets a move or deletion done at the next start by handing it to one of three mechanisms, each
 * reached from schedule_at_restart. Only the delayed move reports whether it worked, and that
 * answer decides whether another is tried; the run-once command and the wininit.ini line end the
 * attempt either way. For wininit.ini the line is built first, then the whole file is read,
 * changed in memory and written back through one handle.
 */
#include "engine/restart_replacement.h"

#include <windows.h>

#include "frame/heap.h"
#include "frame/path_utils.h"
#include "frame/registry.h"
#include "frame/system_library.h"
#include "frame/text_utils.h"

namespace {

constexpr int kShortBaseLength = 8;
constexpr int kShortExtensionLength = 3;
constexpr char kRunOnceKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
constexpr char kMoveCommand[] = "command.com /c move \"";
constexpr char kWininitName[] = "wininit.ini";
constexpr char kRenameHeader[] = "[Rename]";
constexpr char kLineBreak[] = "\r\n";
constexpr int kLineBreakLength = 2;
constexpr char kDeletionTarget[] = "NUL";

// Looked up at run time, as the oldest systems do not have it.
bool move_at_restart(const char* source, const char* target) {
    using MoveFileExFn = BOOL(WINAPI*)(LPCSTR, LPCSTR, DWORD);
    HMODULE kernel = load_system_library("kernel32.dll");
    if (!kernel) return false;
    auto move = reinterpret_cast<MoveFileExFn>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "MoveFileExA")));
    // A null target together with the delay flag asks the system to delete the source. Without the
    // function the result is false, which sends the caller on to the older mechanisms.
    bool moved = move && move(source, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_DELAY_UNTIL_REBOOT);
    FreeLibrary(kernel);
    return moved;
}

void write_run_once_move(const char* source, const char* target) {
    char* command = join_texts(kMoveCommand, source, "\" \"", target, "\"");
    if (!command) return;
    // The source path serves as the value's name, so moves of different files stand side by side
    // while a second one for the same source replaces the first. The size counts the ending zero
    // byte.
    write_registry_value(HKEY_LOCAL_MACHINE, kRunOnceKey, source, REG_SZ, command,
                         lstrlenA(command) + 1);
    heap_free(command);
}

// "\r\nTARGET~1.DLL=C:\TEMP\CRW1.TMP"; none when a short form is missing, as
// a line without one of its paths would move or delete the wrong file.
char* build_rename_line(const char* source, const char* target) {
    char short_source[MAX_PATH];
    char short_target[MAX_PATH];
    // A result of MAX_PATH or more is the size needed, not a length written, so the buffer must
    // not be used then. Zero is a failure, as for a path that does not exist.
    DWORD length = GetShortPathNameA(source, short_source, MAX_PATH);
    if (!length || length >= MAX_PATH) return nullptr;
    if (target) {
        length = GetShortPathNameA(target, short_target, MAX_PATH);
        if (!length || length >= MAX_PATH) return nullptr;
    } else {
        lstrcpyA(short_target, kDeletionTarget);
    }
    return join_texts(kLineBreak, short_target, "=", short_source);
}

// Where the line goes: after the last entry of the section, before the blank
// lines that end it, so that the entries stay together in the order added.
int rename_insertion_point(const char* contents, int size, int header) {
    // The search starts one past the section's own bracket, or it would find that one again. In
    // "[Rename]\r\nA=B\r\n\r\n[X]" the next bracket is at 17; stepping back over two line breaks
    // gives 13, right after "A=B", where a line that brings its own leading break fits.
    int start = header + 1;
    int next_section = find_character(contents + start, '[', size - start, Case::sensitive);
    int point = next_section < 0 ? size : start + next_section;
    while (point >= kLineBreakLength && contents[point - 2] == '\r' && contents[point - 1] == '\n') {
        point -= kLineBreakLength;
    }
    return point;
}

// The new contents: the old ones with the line (and, when the section is
// missing, the section) put in.
char* insert_rename_line(const char* contents, int size, const char* line, int& new_size) {
    // Room for the largest case, in which the section header and a break before it are added too.
    // new_size is worked out from what was really put in, so unused room does not reach the file.
    int extra = kLineBreakLength + lstrlenA(kRenameHeader) + lstrlenA(line);
    char* result = static_cast<char*>(heap_alloc(size + extra + 1));
    if (!result) return nullptr;
    int header = find_text(contents, kRenameHeader, size, Case::insensitive);
    int point = header < 0 ? size : rename_insertion_point(contents, size, header);
    CopyMemory(result, contents, point);
    char* end = result + point;
    if (header < 0) {
        // A file that was just created is empty, has no bracket, and so begins directly with the
        // header.
        if (find_character(contents, '[', size, Case::sensitive) >= 0) end = append_text(end, kLineBreak);
        end = append_text(end, kRenameHeader);
    }
    end = append_text(end, line);
    CopyMemory(end, contents + point, size - point);
    new_size = int(end - result) + size - point;
    return result;
}

// The whole file is held in memory; contents with zero bytes in them are
// searched only up to the first, and kept whole.
char* read_whole_file(HANDLE file, int& size) {
    DWORD file_size = GetFileSize(file, nullptr);
    // The limit keeps the size, and the sum with the added line, within an int. The caller frees
    // the contents returned.
    if (file_size == INVALID_FILE_SIZE || file_size >= MAXLONG / 2) return nullptr;
    char* contents = static_cast<char*>(heap_alloc(file_size + 1));
    if (!contents) return nullptr;
    DWORD read = 0;
    if (!ReadFile(file, contents, file_size, &read, nullptr) || read != file_size) {
        heap_free(contents);
        return nullptr;
    }
    size = int(file_size);
    return contents;
}

void rewrite_wininit(HANDLE file, const char* line) {
    int size = 0;
    char* contents = read_whole_file(file, size);
    if (!contents) return;
    int new_size = 0;
    char* updated = insert_rename_line(contents, size, line, new_size);
    heap_free(contents);
    if (!updated) return;
    DWORD written = 0;
    // Reading left the file position at the end; without going back, the new contents would be
    // written after the old. Nothing is written until they are complete in memory, so a failed
    // read or allocation leaves the file as it was.
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    if (WriteFile(file, updated, DWORD(new_size), &written, nullptr)) SetEndOfFile(file);
    heap_free(updated);
}

void add_rename_line(const char* source, const char* target) {
    char* line = build_rename_line(source, target);
    if (!line) return;
    char windows[MAX_PATH];
    UINT length = GetWindowsDirectoryA(windows, MAX_PATH);
    char* path = length && length < MAX_PATH ? join_path(windows, kWininitName) : nullptr;
    // Opened without sharing, so that no other program can change the file between the read and
    // the write.
    HANDLE file = path ? CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr)
                       : INVALID_HANDLE_VALUE;
    if (file != INVALID_HANDLE_VALUE) {
        rewrite_wininit(file, line);
        CloseHandle(file);
    }
    heap_free(path);
    heap_free(line);
}

}  // namespace

DelayedMove g_delayed_move = move_at_restart;

bool is_short_file_name(const char* name) {
    int dot = find_character(name, '.', kWholeText, Case::sensitive);
    if (dot < 0) return lstrlenA(name) <= kShortBaseLength;
    // Everything after the first dot counts as the extension: "setup.dll" gives 5 and 3 and fits,
    // "a.b.txt" gives 1 and 5 and does not.
    return dot <= kShortBaseLength && lstrlenA(name + dot + 1) <= kShortExtensionLength;
}

void schedule_at_restart(const char* source, const char* target) {
    if (!source) return;
    if (g_delayed_move(source, target)) return;
    // A rename line holds only short paths, so a long target name would be lost there. A deletion
    // has no name to keep and goes straight to the rename line.
    if (target && !is_short_file_name(name_part(target))) {
        write_run_once_move(source, target);
        return;
    }
    add_rename_line(source, target);
}
