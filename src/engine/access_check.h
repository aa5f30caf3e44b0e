// Whether a token may have some access to a file or folder.
#pragma once
#include <windows.h>

// The answer is usable only when the result is 0: then granted tells whether
// the access is allowed. Without the security functions the result is 1.
DWORD check_file_access(HANDLE token, const char* path, DWORD desired_access, bool& granted);
