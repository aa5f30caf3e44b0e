// The counts of products that use a shared file, kept by the system under
// HKLM "SOFTWARE\Microsoft\Windows\CurrentVersion\SharedDLLs".
#pragma once
#include <windows.h>

enum class CountDirection { up, down };

// The file's new count. A missing count is 0, and 0 never goes below 0; a
// count that reaches 0 is deleted rather than written.
DWORD change_shared_count(const char* file_path, CountDirection direction);

// The file's count now; 0 when it has none.
DWORD read_shared_count(const char* file_path);
