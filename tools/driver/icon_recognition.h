#pragma once

#include <windows.h>

#include <optional>
#include <string_view>

namespace carrow_driver {

enum class SystemIcon { none, stop, question, exclamation, information, unrecognised };

std::string_view system_icon_name(SystemIcon icon);

// Only the names a test may expect; "unrecognised" is never expected.
std::optional<SystemIcon> system_icon_from_name(std::string_view name);

// Which standard icon an icon static control shows. Its HICON belongs to
// the other process and cannot be examined from here, so the control's
// pixels on screen are compared with this process's own copies of the
// standard icons. The control must be unobscured.
SystemIcon recognise_static_icon(HWND icon_control);

}  // namespace carrow_driver
