// Path operations in the program's backslash convention, over NUL-terminated
// 8-bit texts. New texts come from the private heap and belong to the caller.
#pragma once

// Removes one trailing backslash or slash, if there is one.
void strip_trailing_separator(char* path);
// Cuts the path at its last backslash (the folder part, no trailing
// backslash); a path without one is left as it is.
void cut_at_last_backslash(char* path);

// The part after the last backslash, a view into the path; the whole path
// when it has none.
const char* name_part(const char* path);
// The name part without its extension (cut at its last ".").
char* base_name(const char* path);
// A copy of the path cut at its last backslash.
char* folder_part(const char* path);
// The relative path under the folder with exactly one backslash between them;
// a relative path holding a colon is taken as absolute and returned alone.
char* join_path(const char* folder, const char* relative);

// Whether the folder's listing has no entry that counts: every entry with
// count_files, else only folders. A folder that cannot be listed is empty.
bool folder_is_empty(const char* folder, bool count_files);
// Whether the file, folder or drive exists. When not, the last error is left
// as the lookup set it, so the caller can tell why.
bool path_exists(const char* path);
// Whether the text has the form of a full installation path: a drive
// ("C:", "C:\dir") or a network share ("\\server\share").
bool is_valid_installation_path(const char* text);
