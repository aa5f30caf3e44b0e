// Creating a registry key path so that removal deletes exactly the keys the
// installation made, and never one that was there before.
#pragma once
#include <windows.h>

// Creates or opens every key on the way under the root of that number (0..6)
// and leaves the last one open in key (the caller closes it). Each key that
// was newly created is recorded as an "e" line. The result is that of the
// last creation: a failing key on the way does not stop the walk.
LONG create_key_path(int root_number, const char* key_path, REGSAM access, HKEY* key);
