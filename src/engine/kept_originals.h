// What an installation replaces or changes is kept until it commits, so that
// a cancel, a failure or a killed run leaves the earlier installation whole:
// a file is moved aside under a "CRW" name in its own folder (a rename
// writes no data), or copied there where it must stay in place; a registry
// value's type and data go into the live log. Each keep is written to the
// live log before the change, and only there. The commit deletes the kept
// files; the rollback, after the removal of what the run added, puts every
// kept thing back, the last kept first.
#pragma once
#include <windows.h>

enum class KeepBy { move, copy };

// Keeps the existing file at the path under a new name beside it, moved or
// copied with its times and attributes (a move that cannot be done is a
// copy). 0 and the kept file's path (the caller frees it), or the system's
// error code and nothing kept: the file then stands as it was. A folder is
// never kept. A package that is not transactional keeps nothing: 0, and no
// path.
DWORD keep_original_file(const char* path, KeepBy how, char** kept_path);
// The kept file back onto the path, replacing what stands there; nothing
// when no file is kept under that name.
void put_back_original_file(const char* kept_path, const char* path);
// For a file the run changes in place more than once (an INI file): the
// first call for an existing file keeps a copy, later ones do nothing; a
// file the run created itself (existed is false, or the file phase placed
// it new) is never kept. 0 or the system's error code of the copy.
DWORD keep_changed_file_once(const char* path, bool existed);

// The value as it is now, before the registry phase sets it; nothing when
// its key path would not read back as one field.
void keep_original_value(int root_number, const char* key_path, const char* value_name);

// The end of the worker: committed, the kept files are deleted; either way
// the run forgets them (a rollback finds them in the live log).
void settle_kept_originals(bool committed);

// Puts back everything the log body loaded for the rollback keeps, from its
// last line to its first.
void restore_kept_originals();
