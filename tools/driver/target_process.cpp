/*
 * Starts the target, holds its process handle and answers questions about its end by waiting on
 * that handle. A launch replaces the handle, and the exit code, the timed wait and termination all
 * work on the latest one. With no launch they report nothing or do nothing.
 */
#include "target_process.h"

#include <vector>

#include "driver_errors.h"

namespace carrow_driver {

namespace {

// Exit code given to a target the driver has to kill, chosen so it cannot
// be mistaken for a dialog result or a small program-defined code.
constexpr UINT kTerminatedExitCode = 0xDEAD;
constexpr DWORD kTerminateWaitMs = 3000;

// Quotes keep a path with spaces as one argument: C:\My App\a.exe with /s gives "C:\My App\a.exe"
// /s.
std::string command_line_for(const std::string& exe_path, const std::string& arguments) {
    std::string command_line = "\"" + exe_path + "\"";
    if (!arguments.empty())
        command_line += " " + arguments;
    return command_line;
}

}  // namespace

std::string describe_windows_error(DWORD error) {
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    // The system allocates the text, so it is copied before LocalFree; on failure the pointer
    // stays null, which LocalFree accepts.
    std::string description = length > 0 ? std::string(text, length) : std::string("unknown error");
    LocalFree(text);
    // System messages end in a line break, which would split the failure text before the number.
    while (!description.empty() && (description.back() == '\n' || description.back() == '\r' ||
                                    description.back() == ' '))
        description.pop_back();
    return description + " (error " + std::to_string(error) + ")";
}

TargetProcess::~TargetProcess() {
    if (process_ != nullptr)
        CloseHandle(process_);
}

void TargetProcess::launch(const std::string& exe_path, const std::string& arguments) {
    // CreateProcessA may write into the command line, so it needs its own copy.
    const std::string command_line = command_line_for(exe_path, arguments);
    std::vector<char> writable(command_line.begin(), command_line.end());
    writable.push_back('\0');

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessA(exe_path.c_str(), writable.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &started))
        throw StepFailure("cannot start " + command_line + ": " + describe_windows_error(GetLastError()));

    // The handles from CreateProcessA belong to the caller; the thread's is not needed, and
    // closing it does not stop the thread.
    CloseHandle(started.hThread);
    // The old handle goes only after the new start succeeded, so a failed launch keeps the
    // previous target. Closing it does not end that program.
    if (process_ != nullptr)
        CloseHandle(process_);
    process_ = started.hProcess;
    process_id_ = started.dwProcessId;
}

std::optional<DWORD> TargetProcess::exit_code() const {
    // A zero timeout polls without blocking. Asking the handle, not the code, tells a running
    // process from one that ended with 259 (STILL_ACTIVE).
    if (process_ == nullptr || WaitForSingleObject(process_, 0) != WAIT_OBJECT_0)
        return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    return code;
}

bool TargetProcess::wait_for_exit(DWORD timeout_ms) const {
    return process_ != nullptr && WaitForSingleObject(process_, timeout_ms) == WAIT_OBJECT_0;
}

void TargetProcess::terminate() {
    // A target that has already ended keeps its own exit code.
    if (process_ == nullptr || exit_code())
        return;
    TerminateProcess(process_, kTerminatedExitCode);
    // TerminateProcess returns before the process is gone, so its end is awaited, but for a
    // limited time.
    WaitForSingleObject(process_, kTerminateWaitMs);
}

}  // namespace carrow_driver
