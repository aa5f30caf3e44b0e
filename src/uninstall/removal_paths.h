// What stands at a path that a log line names, before the removal touches
// it. The installation made real files and folders only: a junction or
// symbolic link found there, or on the way there below the system's own
// folders, was not made by it, and what it points at belongs to someone
// else. A path of the other kind (a folder where a file was placed) is no
// longer what the installation made either.
#pragma once

// True when the path holds the kind the line names, or nothing: the removal
// goes on. Otherwise it is left alone, but for a link there, which goes as
// a link, and a folder at a file's place, which joins the leftover folders
// for the user to decide.
bool holds_what_was_made(char* path, bool folder_line);
