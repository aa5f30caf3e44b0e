#include "program/run_modes.h"

#include "engine/run_lists.h"
#include "format/exit_codes.h"
#include "frame/installer_state.h"
#include "frame/message_box.h"
#include "frame/variables.h"
#include "package/record_interpreter.h"
#include "program/end_of_run.h"
#include "program/interrupted_install.h"
#include "program/single_instance.h"
#include "program/startup.h"
#include "program/unattended_run.h"
#include "program/uninstaller_start.h"
#include "wizard/background_window.h"
#include "wizard/wizard_frame.h"

namespace {

// Stage 5 runs before stage 3, so when both fail only the temporary folder
// error shows; stage 2 cannot fail.
bool run_startup_stages() {
    if (!run_startup_stage(0)) return false;
    run_startup_stage(2);
    const int checked_stages[] = {5, 3, 4, 6};
    for (int stage : checked_stages) {
        if (!run_startup_stage(stage)) return false;
    }
    return true;
}

// The uninstaller's copy starts before the libraries that stage 0 loads,
// most of a start-up, so that its own start-up runs beside this one's; only
// the stages it needs run before, and later stages keep what they found.
// The header is the image's own: the file's first bytes, as mapped. False
// when one of those stages failed.
bool start_uninstaller_copy_first() {
    const auto& header = *reinterpret_cast<const PackageHeader*>(GetModuleHandleA(nullptr));
    if (header.archive_offset() != 0) return true;
    g_state.heap = HeapCreate(0, 0, 0);
    if (!g_state.heap) return true;  // stage 0 tells
    g_state.unattended = header.opted_in_unattended();
    const int copy_stages[] = {5, 3, 4};
    for (int stage : copy_stages) {
        if (!run_startup_stage(stage)) return false;
    }
    start_waiting_copy();
    return true;
}

void run_message_loop() {
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (!IsDialogMessageA(g_state.wizard_frame, &message)) DispatchMessageA(&message);
    }
}

}  // namespace

void run_program() {
    if (!start_uninstaller_copy_first() || !run_startup_stages()) return;
    PackageHeader header;
    if (!read_package_header(g_state.package_file, header)) {
        show_startup_error("Error reading the module file header.");
        return;
    }
    if (header.archive_offset() == 0) {
        // The uninstaller has no script: its header, copied from the
        // package's, tells whether the package opted in.
        g_state.unattended = header.opted_in_unattended();
        run_uninstall_mode();
    } else {
        run_install_mode(header);
    }
}

void run_install_mode(const PackageHeader& header) {
    if (header.opted_in_unattended()) take_switches_before_the_check();
    g_state.exit_code = format::kExitDamaged;
    if (!verify_package(g_state.package_file, header)) return;
    if (!load_setup_script(g_state.package_file, header)) return;
    g_state.exit_code = format::kExitSuccess;
    interpret_setup_script(g_state.script, g_state.script_size);
    set_install_date_variable();
    if (g_state.unattended && !apply_command_line()) return;
    if (!g_state.silent && !(load_common_controls() && load_rich_edit_library())) {
        g_state.exit_code = format::kExitFailed;
        return;
    }
    if (!claim_product_guard()) return;
    finish_interrupted_installations();
    run_entry_lists(g_state.start_launches, g_state.start_registrations, g_state.fields);
    run_startup_stage(1);
    if (g_state.silent) {
        run_silent_installation();
        end_install_run();
        return;
    }
    if (g_state.background_wanted) create_background_window();
    create_wizard_frame();
    // Without a frame nothing would ever end the message loop.
    if (g_state.wizard_frame) run_message_loop();
    end_install_run();
}

void run_uninstall_mode() {
    CloseHandle(g_state.package_file);
    g_state.package_file = INVALID_HANDLE_VALUE;
    run_uninstaller_start();
    end_uninstall_run();
}
