// The end of a run, after the wizard has closed (install mode) or the
// uninstaller start has returned (uninstall mode): the lists of the pages the
// wizard did not leave forward, how the run ended, the finish items, the
// files left for the next restart and the restart itself.
#pragma once
#include <windows.h>

// The system restart; tests replace it so that nothing reboots.
using SystemRestart = BOOL (*)();
extern SystemRestart g_system_restart;

// Returns after the background window is gone and a decided restart was
// attempted.
void end_install_run();
// Does nothing in a process that did not perform the removal.
void end_uninstall_run();
