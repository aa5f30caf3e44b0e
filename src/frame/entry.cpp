// The program's entry routine: the first code that runs. There is no C
// run-time start-up; the routine owns the whole life of the process.
#include <windows.h>

#include "frame/installer_state.h"
#include "frame/run_modes.h"
#include "frame/shutdown.h"
#include "frame/system_library.h"

extern "C" void carrow_entry() {
    restrict_library_search_to_system_folder();
    init_installer_state();
    run_program();
    shutdown_installer();
    ExitProcess(0);  // every path, errors included
}
