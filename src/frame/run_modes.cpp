#include "frame/run_modes.h"

#include "engine/run_lists.h"
#include "frame/installer_state.h"
#include "frame/message_box.h"
#include "frame/startup.h"
#include "package/record_interpreter.h"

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

void run_message_loop() {
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (!IsDialogMessageA(g_state.wizard_frame, &message)) DispatchMessageA(&message);
    }
}

}  // namespace

void run_program() {
    if (!run_startup_stages()) return;
    PackageHeader header;
    if (!read_package_header(g_state.package_file, header)) {
        show_startup_error("Error reading the module file header.");
        return;
    }
    if (header.archive_offset() == 0) {
        run_uninstall_mode();
    } else {
        run_install_mode(header);
    }
}

void run_install_mode(const PackageHeader& header) {
    if (!verify_package(g_state.package_file, header)) return;
    load_setup_script(g_state.package_file, header);
    interpret_setup_script(g_state.script, g_state.script_size);
    run_entry_lists(g_state.start_launches, g_state.start_registrations, g_state.fields);
    run_startup_stage(1);
    // Still to come, in this order: the background window and the wizard
    // frame. Without a frame nothing would ever end the message loop.
    if (g_state.wizard_frame) run_message_loop();
    // Then the end of the install run.
}

void run_uninstall_mode() {
    CloseHandle(g_state.package_file);
    g_state.package_file = INVALID_HANDLE_VALUE;
    // Still to come: the uninstaller start, then the end of the uninstall run.
}
