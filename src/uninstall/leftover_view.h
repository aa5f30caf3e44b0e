// The uninstall window after a removal that left folders behind: a report of
// success and the leftover tree over the folders, with Select all and Delete.
#pragma once
#include <windows.h>

#include "frame/strlist.h"

// Runs on the uninstall worker's thread; the folders must already be
// reduced to the outermost ones.
void show_leftover_view(HWND window, const StrList& folders);
