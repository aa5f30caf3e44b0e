// Creating a folder path level by level, each created folder recorded in the
// install log so that removal can take it away again.
#pragma once
#include <windows.h>

// 0 when the folder exists afterwards, or when the user chose to go on after
// a failure; otherwise the platform's error code (ERROR_BAD_PATHNAME for a
// path of the wrong form). Failures are asked as Yes/No questions owned by
// the owner window.
DWORD create_folder_path(const char* path, HWND owner);

// One folder whose parent is there already, asked about and logged as the
// requested folder of a path is. asked tells whether a failure was put to the
// user; the result is then 0 when the user chose to go on.
DWORD create_one_folder(const char* path, HWND owner, bool& asked);

// The path as the system names it: "." and ".." resolved, and the short
// names of what exists spelt out long, so that one folder or file has one
// text in the log, among the special folders and in the shared counts. A
// new text; the path itself when the system cannot name it.
char* full_long_path(const char* path);
