// What stands at a path that a log line names, before the removal touches
// it. The installation made real files and folders only: a junction or
// symbolic link found there, or on the way there at one of the folders the
// log names, was planted later, and what it points at belongs to someone
// else. A path of the other kind (a folder where a file was placed) is no
// longer what the installation made either.
#pragma once
#include <stddef.h>

#include "frame/strlist.h"

enum class PathFound {
    expected,      // the kind the line names, or nothing at all
    link,          // a link itself: only the link may go
    other_kind,    // a folder at a file's place, or a file at a folder's
    through_link,  // reached through a link at one of the log's folders
};

// Every folder of the body's "a" lines, without a trailing backslash.
void note_logged_folders(const char* body, size_t size, StrList& folders);
PathFound look_at_removal_path(const char* path, bool folder_line, const StrList& logged_folders);
// Removes the link itself, never what it points at.
void remove_link(const char* path);
