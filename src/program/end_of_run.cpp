#include "program/end_of_run.h"

#include "engine/launches.h"
#include "engine/restart_replacement.h"
#include "engine/system_restart.h"
#include "format/error_texts.h"
#include "format/exit_codes.h"
#include "format/message_texts.h"
#include "frame/entry_points.h"
#include "frame/heap.h"
#include "frame/installer_state.h"
#include "frame/message_box.h"
#include "frame/variables.h"
#include "package/languages.h"
#include "program/uninstaller_start.h"
#include "wizard/page_procedure.h"
#include "wizard/wizard_frame.h"

namespace {

constexpr char kOpenVerb[] = "open";
constexpr char kRestartToRemove[] =
    "To complete the uninstallation your computer must be restarted. \n"
    "Some files are in use and can be deleted during system reboot only. \n\n"
    "Restart the system now?";
constexpr char kRemoved[] = "%s have been succesfully removed from your computer.";
constexpr UINT kRestartQuestionStyle = MB_YESNO | MB_ICONQUESTION;

bool is_set(HANDLE event) { return WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }

// A missing text shows as an empty one.
const char* shown(const char* text) { return text ? text : ""; }

const char* message_text(int index) { return shown(get_text(format::TextGroup::message, index)); }

const char* uninstall_text(int index) { return shown(get_page_text(kUninstallPage, index)); }

// Without a background window the boxes must not fall behind other programs.
UINT box_modality() { return g_state.background_window ? 0 : MB_SYSTEMMODAL; }

void restart_or_report(UINT modality) {
    if (g_system_restart()) {
        g_state.exit_code = format::kExitRestartStarted;
        return;
    }
    const char* text = shown(get_text(format::TextGroup::error, format::kErrorRestartFailed));
    show_message(nullptr, g_state.setup_caption, text, nullptr, modality | MB_ICONHAND | MB_YESNO);
}

// The page lists of the pages from the one the wizard was left on through
// the finish page.
void run_exit_page_lists() {
    for (int page = g_state.exit_page < kFinishPage ? g_state.exit_page : kFinishPage;
         page >= 0 && page <= kFinishPage; ++page) {
        run_entry_lists(g_state.pages[page].launches, g_state.pages[page].registrations, g_state.fields);
    }
}

void open_finish_item(int item) {
    if (!g_state.finish_item_open[item]) return;
    char* document = expand_variables(g_state.finish_items[item]);
    Launch launch = {kOpenVerb, document, nullptr, false, false, 0};
    launch_entry(launch, {nullptr, nullptr});
    heap_free(document);
}

int show_setup_message(int index, const char* arg1, UINT style) {
    return show_message(g_state.parent_window, g_state.setup_caption, message_text(index), arg1, style);
}

// A run left before its end was cancelled, unless a step failed first or
// the package was found damaged.
void settle_install_exit_code(bool done) {
    if (done) {
        g_state.exit_code = g_state.restart_required ? format::kExitRestartNeeded : format::kExitSuccess;
    } else if (g_state.exit_code == format::kExitSuccess) {
        g_state.exit_code = g_state.install_ok ? format::kExitCancelled : format::kExitFailed;
    }
}

// Whether the run ends in a restart.
bool show_install_end_messages(UINT modality) {
    bool finish_page_shown = g_state.pages[kFinishPage].enabled;
    if (!g_state.install_ok && !finish_page_shown) {
        show_setup_message(format::kMessageEndedWithErrors, nullptr, modality | MB_ICONEXCLAMATION);
    }
    if (!g_state.restart_required) {
        open_finish_item(1);
        open_finish_item(0);
        return false;
    }
    // A finish page offered the restart itself and left the user's choice
    // in the restart-now flag; without one the question comes here.
    if (g_state.restart_now) {
        if (finish_page_shown) return true;
        int question = g_state.restart_for_files && strlist_count(g_state.pending_temp_names)
                           ? format::kMessageRestartForFiles
                           : format::kMessageRestartForConfiguration;
        return show_setup_message(question, nullptr, modality | kRestartQuestionStyle) == IDYES;
    }
    if (finish_page_shown) {
        show_setup_message(format::kMessageRestartReminder, g_state.product_name, modality);
    }
    return false;
}

}  // namespace

SystemRestart g_system_restart = restart_system;

void end_install_run() {
    UINT modality = box_modality();
    run_exit_page_lists();
    const bool done = is_set(g_state.install_done);
    settle_install_exit_code(done);
    // A silent run opens nothing, and no run restarts against /NORESTART.
    bool restart = done && !g_state.silent && show_install_end_messages(modality) && !g_state.no_restart;
    if (g_state.background_window) DestroyWindow(g_state.background_window);
    g_state.background_window = nullptr;
    if (restart) restart_or_report(modality);
}

void end_uninstall_run() {
    if (!is_set(g_state.uninstall_done)) return;
    g_state.exit_code = format::kExitSuccess;
    const char* caption = uninstall_text(kUninstallCaptionText);
    int count = strlist_count(g_state.restart_deletions);
    for (int i = 0; i < count; ++i) {
        schedule_at_restart(strlist_get(g_state.restart_deletions, i), nullptr);
    }
    if (count) {
        g_state.exit_code = format::kExitRestartNeeded;
        if (show_message(nullptr, caption, kRestartToRemove, nullptr, kRestartQuestionStyle) == IDYES &&
            !g_state.no_restart) {
            restart_or_report(box_modality());
        }
    } else if (!strlist_count(g_state.leftover_folders)) {
        show_message(nullptr, caption, kRemoved, uninstall_text(kUninstallProductText), MB_OK);
    }
    // Told before, the shell made the message wait: the notice starts a
    // program on some systems.
    notify_associations_changed();
}
