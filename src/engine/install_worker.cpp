#include "engine/install_worker.h"

#include <ole2.h>

#include "engine/file_placement.h"
#include "engine/folders.h"
#include "engine/install_log.h"
#include "engine/install_phases.h"
#include "engine/installation_commit.h"
#include "engine/kept_originals.h"
#include "engine/restart_replacement.h"
#include "engine/shared_counts.h"
#include "format/error_texts.h"
#include "format/exit_codes.h"
#include "frame/heap.h"
#include "frame/installer_state.h"
#include "frame/message_box.h"
#include "frame/text_utils.h"
#include "frame/variables.h"
#include "package/archive_entries.h"
#include "package/package_window.h"

namespace {

constexpr uint32_t kProgressComplete = 100;
constexpr uint32_t kNoPosition = ~0u;  // none sent yet: the first one always is
constexpr uint32_t kNothingSkipped = ~0u;  // no entry is deeper
constexpr char kDamagedPackage[] = "The installer file is damaged!";
constexpr char kSharedFlagSet[] = "1";

// A value that names its own variable would grow on every pass, so the
// passes end after one that changes nothing, at the latest after as many
// passes as there are variables, which is enough for any chain of names, and
// at once, with the values as they stand, when one has grown past what any
// real value comes near.
void expand_variable_table() {
    int count = strlist_count(g_state.variable_values);
    for (int pass = 0; pass <= count; ++pass) {
        bool changed = false;
        for (int i = 0; i < count; ++i) {
            const char* value = strlist_get(g_state.variable_values, i);
            char* expanded = expand_variables(value);
            if (!expanded) continue;
            if (lstrlenA(expanded) > kExpansionGrowthLimit) {
                heap_free(expanded);
                return;
            }
            if (lstrcmpA(expanded, value ? value : "") != 0) {
                strlist_set(g_state.variable_values, i, expanded);
                changed = true;
            }
            heap_free(expanded);
        }
        if (!changed) return;
        bool any_name_left = false;
        for (int i = 0; i < count && !any_name_left; ++i) {
            const char* value = strlist_get(g_state.variable_values, i);
            any_name_left = value && contains_any(value, g_state.variable_names);
        }
        if (!any_name_left) return;
    }
}

uint32_t smaller(uint32_t a, uint32_t b) { return a < b ? a : b; }

void fail_damaged(WorkerRun& run) {
    g_state.install_ok = false;
    g_state.exit_code = format::kExitDamaged;
    run.stop = true;
    show_message(run.page, kProgramCaption, kDamagedPackage, nullptr, MB_OK | MB_ICONHAND);
}

// A header that would not read back is a package no build writes. Without
// its image there would be no uninstaller, so it is made before any file is
// placed, and asked about when it cannot be. The program part lies within
// the reach of the 16-bit archive offset.
bool start_installation(WorkerRun& run, PackageWindow& window) {
    compute_uninstaller_paths();
    expand_variable_table();
    if (!start_install_log()) {
        fail_damaged(run);
        return false;
    }
    if (!open_package_window(g_state.package_file, window)) return false;
    uint32_t head_size = smaller(window.file_size, format::kMaxArchiveOffset + 1);
    const uint8_t* head = package_window_bytes(window, 0, head_size);
    auto make_image = [head, head_size] { return make_uninstaller_image(head, head_size); };
    if (head && (!g_state.uninstaller_wanted ||
                 write_until_done(run.page, make_image, format::kErrorCreateFile, g_state.uninstaller_path))) {
        return true;
    }
    close_package_window(window);
    return false;
}

struct FilePhase {
    WorkerRun* run;
    EntryArea area;
    PlacementContext placement;
    uint32_t skipped_depth;  // entries deeper than a refused folder lie inside it
};

bool begin_file_group(void* context, const FileGroup&, const char* target_folder) {
    FilePhase& phase = *static_cast<FilePhase*>(context);
    if (!pass_check_point(*phase.run)) return false;
    phase.skipped_depth = kNothingSkipped;
    show_current_item(phase.run->current_item, target_folder);
    return create_item_folder(*phase.run, target_folder);
}

bool place_walked_entry(void* context, const FileGroup& group, const ArchiveEntry& entry, const char* path) {
    FilePhase& phase = *static_cast<FilePhase*>(context);
    if (!pass_check_point(*phase.run)) return false;
    if (entry.depth > phase.skipped_depth) return true;
    phase.skipped_depth = kNothingSkipped;
    move_progress_bar(phase.run->progress_bar, progress_percent(phase.area, entry.position));
    Placement placement = place_entry(phase.placement, group, entry, path);
    if (placement == Placement::skip_contents) phase.skipped_depth = entry.depth;
    if (placement != Placement::abort) return true;
    phase.run->stop = true;
    return false;
}

// An area that would lead the walk out of bounds is refused before any file
// is placed: a walk without callbacks touches nothing.
bool open_checked_area(PackageWindow& window, EntryArea& area) {
    const uint8_t* header = package_window_bytes(window, 0, format::kPackageHeaderSize);
    if (!header) return false;
    uint32_t archive_start = format::read_u16le(header + format::kArchiveOffsetField);
    if (!open_entry_area(nullptr, window.file_size, archive_start, g_state.archive, area)) return false;
    area.fetch = fetch_package_bytes;
    area.window = &window;
    return walk_entry_area(area, EntryVisitor{}) == WalkResult::complete;
}

void run_file_phase(WorkerRun& run, PackageWindow& window) {
    FilePhase phase = {&run, {}, {}, kNothingSkipped};
    if (!open_checked_area(window, phase.area)) {
        fail_damaged(run);
        return;
    }
    phase.placement = PlacementContext{run.page, &run.current_item, &run.progress_bar,
                                       progress_denominator(phase.area), &phase.area};
    EntryPlacer placer = {&phase, begin_file_group, place_walked_entry};
    WalkResult result = walk_archive_entries(phase.area, placer);
    if (result == WalkResult::malformed) fail_damaged(run);
    if (result == WalkResult::out_of_memory) {
        g_state.install_ok = false;
        run.stop = true;
    }
}

// Files waiting for the restart make one necessary, unless the script asked
// for it anyway; no program is opened before it.
void decide_restart() {
    g_state.restart_for_files = strlist_count(g_state.pending_temp_names) > 0;
    if (!g_state.restart_for_files) return;
    if (g_state.restart_now) {
        g_state.restart_for_files = false;
        return;
    }
    g_state.restart_required = true;
    g_state.restart_now = true;
    for (bool& open : g_state.finish_item_open) open = false;
}

void after_file_phase(WorkerRun& run) {
    move_progress_bar(run.progress_bar, kProgressComplete);
    if (g_state.uninstaller_wanted) record_uninstaller_files();
    decide_restart();
    settle_current_item(run.current_item, "");
}

// The removal splits an end entry's line at its commas; an entry whose
// variables brought commas in (a folder the user typed) would be read back
// cut, its program or library a cut path, so it is left out of the log.
void record_list(const StrList& list, char kind) {
    for (int i = 0; i < strlist_count(list); ++i) {
        const char* entry = strlist_get(list, i);
        char* item = expand_variables(entry);
        if (item && count_character(item, ',') == count_character(entry, ',')) record_log_line(kind, item, true, false);
        heap_free(item);
    }
}

void run_final_phase(WorkerRun& run) {
    show_action(run, kTextFinishingSetup);
    if (!pass_check_point(run)) return;
    SetEvent(g_state.install_done);
    run.committed = true;
    record_list(g_state.end_launches, kLogEndLaunch);
    record_list(g_state.end_registrations, kLogEndRegistration);
}

void run_later_phases(WorkerRun& run) {
    void (*const phases[])(WorkerRun&) = {run_shortcut_phase, run_registry_phase, run_ini_phase,
                                          run_association_phase, run_final_phase};
    for (auto phase : phases) {
        if (run.stop) return;
        phase(run);
    }
}

void settle_pending_replacements(bool committed) {
    for (int i = 0; i < strlist_count(g_state.pending_temp_names); ++i) {
        const char* temp_name = strlist_get(g_state.pending_temp_names, i);
        if (!temp_name) continue;
        if (!committed) {
            DeleteFileA(temp_name);
            continue;
        }
        const char* target = strlist_get(g_state.pending_targets, i);
        schedule_at_restart(temp_name, target);
        const char* shared = strlist_get(g_state.pending_shared_flags, i);
        if (target && shared && lstrcmpA(shared, kSharedFlagSet) == 0) {
            change_shared_count(target, CountDirection::up);
        }
    }
    if (committed) return;
    // The three lists are read side by side: clear them together.
    strlist_clear(g_state.pending_temp_names);
    strlist_clear(g_state.pending_targets);
    strlist_clear(g_state.pending_shared_flags);
}

// A commit the user gave up ends as a failure: the installation is rolled
// back and the end of the run finds it not done.
void end_installation(WorkerRun& run) {
    if (run.committed && !commit_installation(run.page)) {
        g_state.install_ok = false;
        run.committed = false;
        ResetEvent(g_state.install_done);
    }
    finish_install_log(run.committed);
    // After the live log is gone: a run killed in between leaves kept
    // files behind, never a rollback of an installation that committed.
    settle_kept_originals(run.committed);
    settle_pending_replacements(run.committed);
    HWND frame = GetParent(run.page);
    if (run.committed) {
        PostMessageA(frame, WM_COMMAND, kControlNext, 0);
        return;
    }
    if (g_install_rollback) g_install_rollback();
    PostMessageA(frame, kMessageCloseWizard, 0, 0);
}

}  // namespace

InstallRollback g_install_rollback = nullptr;

DWORD WINAPI install_worker(void* parameter) {
    WorkerRun run = {};
    run.page = static_cast<HWND>(parameter);
    OleInitialize(nullptr);
    // The queue must exist before anyone posts the quit message.
    MSG message;
    PeekMessageA(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    run.action_line = GetDlgItem(run.page, kControlActionLine);
    run.progress_bar = ProgressBar{GetDlgItem(run.page, kControlProgressBar), kNoPosition};
    strlist_create(run.fields);
    PackageWindow window = {};
    if (start_installation(run, window)) {
        take_current_item_line(run.page, GetDlgItem(run.page, kControlCurrentItem), run.current_item);
        run_file_phase(run, window);
        close_package_window(window);
        if (!run.stop) {
            after_file_phase(run);
            run_later_phases(run);
        }
    }
    end_installation(run);
    release_current_item_line(run.current_item);
    strlist_destroy(run.fields);
    OleUninitialize();
    return 0;
}
