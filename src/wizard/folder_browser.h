// The shell's folder browser, rooted at the computer's drives.
#pragma once
#include <windows.h>

// Whether the user chose a file-system folder; its full path is then in
// result (at least MAX_PATH bytes). The initial folder may be none.
bool browse_for_folder(HWND owner, const char* title, const char* initial, char* result);
