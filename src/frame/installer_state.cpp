/*
 * Defines the shared state, gives it its starting values and walks its string lists, so that
 * creating and destroying them can share one walk. init_installer_state overwrites the whole
 * state, so it has to run before any handle, block or list is stored there.
 */
#include "frame/installer_state.h"

#include "format/script_format.h"

InstallerState g_state;

namespace {

constexpr char kDefaultFaceName[] = "MS Sans Serif";
constexpr COLORREF kDefaultAccent = RGB(0, 140, 200);

// Every string list of the state but the field list (created before the
// offered languages): start-up creates them all, shutdown destroys them all.
StrList* const kStateLists[] = {
    &g_state.variable_names,     &g_state.variable_values,      &g_state.language_names,
    &g_state.shortcuts,          &g_state.registry_entries,     &g_state.ini_entries,
    &g_state.associations,       &g_state.background_texts,     &g_state.start_launches,
    &g_state.start_registrations, &g_state.end_launches,        &g_state.end_registrations,
    &g_state.pending_temp_names, &g_state.pending_targets,      &g_state.pending_shared_flags,
    &g_state.restart_deletions,  &g_state.leftover_folders,     &g_state.log_lines,
    &g_state.folder_paths,
};

void apply_to_tables(TextTables& tables, void (*action)(StrList&)) {
    for (StrList& table : tables) action(table);
}

}  // namespace

// Reaches 19 single lists, 3 x 98 text tables and, for each of 13 pages, 98 tables and 2 lists:
// 1613 in all. A new list left out of this walk is neither created nor destroyed by it.
void for_each_state_list(void (*action)(StrList& list)) {
    for (StrList* list : kStateLists) action(*list);
    apply_to_tables(g_state.message_texts, action);
    apply_to_tables(g_state.error_texts, action);
    apply_to_tables(g_state.button_texts, action);
    for (PageRecord& page : g_state.pages) {
        apply_to_tables(page.texts, action);
        action(page.launches);
        action(page.registrations);
    }
}

void init_installer_state() {
    g_state = InstallerState{};
    // Null is not how CreateFile reports a missing file, so zeroed storage would not do here.
    g_state.package_file = INVALID_HANDLE_VALUE;
    // Has to run on the thread that will own the windows.
    g_state.main_thread_id = GetCurrentThreadId();
    g_state.current_language = kDefaultLanguage;
    g_state.language_selection = -1;
    lstrcpyA(g_state.text_face, kDefaultFaceName);
    lstrcpyA(g_state.title_face, kDefaultFaceName);
    // A flag for a system colour, not a colour reference like the accent below.
    g_state.page_colour = format::kColourSystemButtonFace;
    g_state.accent_colour = kDefaultAccent;
    g_state.gradient_colour_count = kGradientColourCount;
    g_state.background_title_bar = true;
    g_state.install_ok = true;
    // Zero is a real page index, so -1 stands for no page.
    g_state.current_page = -1;
    g_state.previous_page = -1;
    g_state.exit_page = -1;
}
