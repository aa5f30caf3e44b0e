// The destination folder page: where the product goes, with the space it
// needs and the space the drive has.
#pragma once
#include <windows.h>

#include "format/control_ids.h"
#include "wizard/page_steps.h"

extern const PageSteps kDestinationPageSteps;

// Whether the folder is a usable installation folder: a full path on an
// existing drive with room and rights. Shows its own message (owner: the
// frame) when it is not.
bool check_destination_folder(HWND frame, const char* folder);

// What the folder browser's choice becomes: the chosen folder itself when it
// already ends in the tail (the product's folder name), else the folder, a
// backslash and the tail. A new text.
char* folder_with_tail(const char* chosen, const char* tail);
