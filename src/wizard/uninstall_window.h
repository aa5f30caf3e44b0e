// The uninstall window: the one window of uninstall mode, served by the page
// procedure as page 12; its creation starts the uninstall worker.
#pragma once
#include <windows.h>

#include "wizard/page_steps.h"

// Page 12's steps: starting the worker, closing, the leftover tree's
// buttons and notifications.
extern const PageSteps kUninstallWindowSteps;

// Shows the window modally (page record 12's dialog id and texts must be
// set) and returns when it has closed. The worker asks its shared-file
// questions with the real dialog from then on.
void show_uninstall_window();
