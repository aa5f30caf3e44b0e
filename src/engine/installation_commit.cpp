/*
 * Runs the closing writes of an installation one after another, each through write_until_done,
 * which calls ask_to_write_again after a failure and loops when the user agrees. The first write
 * given up ends the chain: later ones never start, and the caller gets false. Nothing already
 * written is undone here.
 */
#include "engine/installation_commit.h"

#include "engine/install_log.h"
#include "engine/uninstall_registration.h"
#include "format/error_texts.h"
#include "frame/heap.h"
#include "frame/installer_state.h"
#include "frame/message_box.h"
#include "frame/text_utils.h"
#include "package/languages.h"

namespace {

const char* error_text(int index) { return get_text(format::TextGroup::error, index); }

bool register_until_done(HWND page) {
    // The path serves only as the subject of the question, so it has to outlive the last retry.
    char* key = uninstall_key_path();
    bool done = write_until_done(page, write_uninstall_registration, format::kErrorCreateRegistryKey, key);
    heap_free(key);
    return done;
}

}  // namespace

// A full drive is the one failure the user can mend in place; its text
// offers OK and Cancel, the others ask whether to go on.
bool ask_to_write_again(HWND page, DWORD error, int text, const char* subject) {
    if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) {
        return show_message(page, g_state.setup_caption, error_text(format::kErrorDiskFull), subject,
                            MB_OKCANCEL | MB_ICONHAND) == IDOK;
    }
    return show_message(page, g_state.setup_caption, error_text(text), subject, system_error_text(error),
                        MB_YESNO | MB_ICONHAND) == IDYES;
}

bool commit_installation(HWND page) {
    // Without an uninstaller none of the three writes runs, and that counts as success.
    if (!g_state.uninstaller_wanted) return true;
    return write_until_done(page, place_uninstaller, format::kErrorCreateFile, g_state.uninstaller_path) &&
           register_until_done(page) &&
           write_until_done(page, write_install_log, format::kErrorCreateFile, g_state.install_log_path);
}
