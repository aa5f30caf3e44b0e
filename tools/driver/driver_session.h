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

    // Windows are looked for among the launched program's only, so that
    // unrelated windows on the same display cannot be mistaken for its own.
    std::optional<DWORD> window_owner() const {
        return target.is_launched() ? std::optional<DWORD>(target.id()) : std::nullopt;
    }
};

}  // namespace carrow_driver
