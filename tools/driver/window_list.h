#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace carrow_driver {

// Visible top-level windows, front to back; only those of the given process
// when one is given.
std::vector<HWND> visible_top_level_windows(std::optional<DWORD> process_id);

// "title" [class], to say which window a message is about.
std::string describe_window(HWND window);

// describe_window() for each window, for telling a test what was there instead.
std::string describe_windows(const std::vector<HWND>& windows);

}  // namespace carrow_driver
