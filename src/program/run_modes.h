// The two runs after start-up: install mode with an archive, uninstall mode
// without one.
#pragma once
#include "package/package_header.h"

// Runs the whole program after the process frame is set up: the start-up
// stages, the header read, the run-mode decision and the run itself. The
// caller runs the shutdown routine afterwards.
void run_program();

void run_install_mode(const PackageHeader& header);
void run_uninstall_mode();
