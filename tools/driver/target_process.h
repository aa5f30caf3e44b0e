#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace carrow_driver {

// The program under test. Owns its process handle; the process itself is
// left running when this object goes away unless terminate() was called.
class TargetProcess {
public:
    TargetProcess() = default;
    TargetProcess(const TargetProcess&) = delete;
    TargetProcess& operator=(const TargetProcess&) = delete;
    ~TargetProcess();

    // Throws StepFailure with the Windows error when the program cannot start.
    void launch(const std::string& exe_path, const std::string& arguments);

    bool is_launched() const { return process_ != nullptr; }
    DWORD id() const { return process_id_; }

    // Exit code once the process has ended; empty while it still runs.
    std::optional<DWORD> exit_code() const;
    bool wait_for_exit(DWORD timeout_ms) const;
    void terminate();

private:
    HANDLE process_ = nullptr;
    DWORD process_id_ = 0;
};

// FormatMessage text for a Windows error code, with the number.
std::string describe_windows_error(DWORD error);

}  // namespace carrow_driver
