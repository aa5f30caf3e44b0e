// The program's life once the boot has put it in place: there is no C
// run-time start-up; this owns the whole life of the process.
#include "format/exit_codes.h"
#include "frame/boot.h"
#include "frame/installer_state.h"
#include "frame/shutdown.h"
#include "program/run_modes.h"
#include "program/unattended_run.h"

// Only a package that opted in tells how the run ended: for every other the
// exit code is 0 on every path, its errors included.
uint32_t run_process() {
    init_installer_state();
    run_program();
    const uint32_t exit_code = g_state.unattended ? g_state.exit_code : format::kExitSuccess;
    finish_diagnostic_log(exit_code);
    shutdown_installer();
    return exit_code;
}
