#pragma once

#include <windows.h>

#include <string>

namespace carrow_driver {

// The setup program's page or window by the controls its template has
// ("language", "welcome", ..., "finish"; "uninstall" and "leftovers" for the
// uninstall window and its leftover view); "page" for one it does not know.
std::string name_page(HWND window);

}  // namespace carrow_driver
