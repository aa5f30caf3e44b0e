// The program's life once the boot has put it in place: there is no C
// run-time start-up; this owns the whole life of the process.
#include "frame/boot.h"
#include "frame/installer_state.h"
#include "frame/shutdown.h"
#include "program/run_modes.h"

void run_process() {
    init_installer_state();
    run_program();
    shutdown_installer();
}
