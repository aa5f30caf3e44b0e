// The uninstall window: the one window of uninstall mode, served by the page
// procedure as page 12; its creation starts the uninstall worker.
#pragma once
#include <windows.h>

// Shows the window modally (page record 12's dialog id and texts must be
// set) and returns when it has closed.
void show_uninstall_window();
