#pragma once

#include <windows.h>

#include <string>

#include "icon_recognition.h"

namespace carrow_driver {

struct MessageBoxContents {
    std::string caption;
    std::string text;  // line ends normalised to "\n"
    SystemIcon icon = SystemIcon::none;
};

// A dialog is taken as a message box when it has the static control that
// message boxes put their text in.
bool is_message_box(HWND window);

// Brings the box to the front, because its icon is recognised from the screen.
MessageBoxContents read_message_box(HWND box);

}  // namespace carrow_driver
