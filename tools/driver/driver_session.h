#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "target_process.h"

namespace carrow_driver {

using StepArguments = std::vector<std::string>;

// What the steps share while a command line runs.
struct DriverSession {
    TargetProcess target;
    HWND current_window = nullptr;
    // Set by follow-window: the process whose windows are looked for instead.
    std::optional<DWORD> followed_process;

    // Windows are looked for among the launched program's only, so that
    // unrelated windows on the same display cannot be mistaken for its own.
    std::optional<DWORD> window_owner() const {
        if (followed_process)
            return followed_process;
        return target.is_launched() ? std::optional<DWORD>(target.id()) : std::nullopt;
    }
};

}  // namespace carrow_driver
