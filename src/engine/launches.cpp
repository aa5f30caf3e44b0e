/*
 * Starts a program or hands a document to the shell, then passes the entry's once flag and slot on
 * so that a run-once entry leaves its list. launch_entry picks the route by the program text and
 * owns the working folder, which both routes only borrow. A program can be waited for while this
 * thread keeps painting.
 */
#include "engine/launches.h"

#include <windows.h>

#include "frame/entry_points.h"
#include "frame/heap.h"
#include "frame/path_utils.h"
#include "frame/text_utils.h"
#include "frame/variables.h"

namespace {

constexpr char kOpenVerb[] = "open";
constexpr DWORD kWaitStep = 100;  // ms between repaints while a program runs
constexpr DWORD kCreationFlags =
    CREATE_DEFAULT_ERROR_MODE | CREATE_NEW_PROCESS_GROUP | NORMAL_PRIORITY_CLASS;

int show_command(int window_mode) {
    if (window_mode == kLaunchMinimised) return SW_SHOWMINNOACTIVE;
    if (window_mode == kLaunchMaximised) return SW_SHOWMAXIMIZED;
    return SW_SHOW;
}

// A heap copy without its trailing separator, or none for the current folder.
char* working_folder(const char* folder) {
    const char* chosen = folder && *folder ? folder : get_variable(kInstallPathVariable);
    if (!chosen || !*chosen) return nullptr;
    // Stripping works in place, so it needs a copy: neither the entry's text nor the variable may
    // change.
    char* copy = heap_copy_text(chosen);
    if (copy) strip_trailing_separator(copy);
    return copy;
}

void open_document(const Launch& launch, const char* folder, const ListSlot& slot) {
    if (g_shell_functions.execute) {
        g_shell_functions.execute(GetDesktopWindow(), kOpenVerb, launch.file_or_arguments, nullptr,
                                  folder, show_command(launch.window_mode));
    }
    remove_entry_run_once(launch.once, slot);
}

// Only paint messages are served: the caller's windows stay drawn, but no
// click reaches them while the program runs.
void wait_repainting(HANDLE process) {
    // The call returns as soon as the process ends: one that runs 250 ms gives two timeouts, each
    // with a round of painting, and then leaves the loop.
    while (WaitForSingleObject(process, kWaitStep) == WAIT_TIMEOUT) {
        MSG message;
        // PeekMessageA does not take WM_PAINT off the queue; the loop ends because the window
        // procedure validates its region when it paints.
        while (PeekMessageA(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) {
            DispatchMessageA(&message);
        }
    }
    DWORD exit_code = 0;
    GetExitCodeProcess(process, &exit_code);
}

// No application name is passed, so the quotes keep a path with spaces in one piece: C:\My
// App\a.exe with /s becomes "C:\My App\a.exe" /s.
void start_program(const Launch& launch, char* folder, const ListSlot& slot) {
    // The space stays also without arguments.
    char* command_line = join_texts("\"", launch.program, "\" ", launch.file_or_arguments);
    if (!command_line) return;
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_FORCEOFFFEEDBACK;
    startup.wShowWindow = WORD(show_command(launch.window_mode));
    PROCESS_INFORMATION process = {};
    BOOL started = CreateProcessA(nullptr, command_line, nullptr, nullptr, FALSE, kCreationFlags,
                                  nullptr, folder, &startup, &process);
    heap_free(command_line);
    if (!started) return;
    CloseHandle(process.hThread);
    if (launch.wait) wait_repainting(process.hProcess);
    // A waited-for program has ended by now, and one that failed to start returned above with its
    // entry kept.
    remove_entry_run_once(launch.once, slot);
    CloseHandle(process.hProcess);
}

}  // namespace

void launch_entry(const Launch& launch, const ListSlot& slot) {
    if (!launch.program || !*launch.program) return;
    char* folder = working_folder(launch.folder);
    if (lstrcmpiA(launch.program, kOpenVerb) == 0) {
        open_document(launch, folder, slot);
    } else {
        start_program(launch, folder, slot);
    }
    heap_free(folder);
}
