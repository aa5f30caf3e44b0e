// The install worker: the thread that places the archive's files and makes
// the shortcuts, registry values, INI entries and associations, recording
// each in the install log, and that undoes them all when it is stopped or
// fails before its commit point.
#pragma once
#include <windows.h>

#include "format/control_ids.h"

// What the worker posts to the frame (the page's parent) at its end: the
// Next button's command (kControlNext) when the installation committed, else
// the message that closes the wizard.
constexpr UINT kMessageCloseWizard = WM_USER + 12;

// The parameter is the installing page. Always 0.
DWORD WINAPI install_worker(void* page);

// What undoes a cancelled or failed installation before the wizard closes:
// the silent rollback over the live log, a room above the engine, which
// whoever starts the worker installs here.
using InstallRollback = void (*)();
extern InstallRollback g_install_rollback;
