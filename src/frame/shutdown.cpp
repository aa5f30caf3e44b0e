/*
 * Releases the resources recorded in g_state, from GDI objects through libraries, texts, lists and
 * handles down to the heap itself. Released fields go back to null, or to INVALID_HANDLE_VALUE for
 * the package file, so no stale value stays behind. The heap goes last because the texts freed on
 * the way come from it.
 */
#include "frame/shutdown.h"

#include "frame/entry_points.h"
#include "frame/heap.h"
#include "frame/installer_state.h"

namespace {

// A template because fonts, brushes, pens and palettes have distinct handle types. DeleteObject
// fails on an object still selected into a device context, so drawing must be over.
template <typename Handle>
void delete_gdi_object(Handle& object) {
    if (object) DeleteObject(object);
    object = nullptr;
}

void close(HANDLE& handle) {
    if (handle) CloseHandle(handle);
    handle = nullptr;
}

void free_text(char*& text) {
    heap_free(text);
    text = nullptr;
}

void delete_look_objects() {
    delete_gdi_object(g_state.text_font);
    delete_gdi_object(g_state.header_band_brush);
    delete_gdi_object(g_state.page_brush);
    delete_gdi_object(g_state.button_band_brush);
    delete_gdi_object(g_state.title_font);
    delete_gdi_object(g_state.accent_brush);
    delete_gdi_object(g_state.accent_pen);
    delete_gdi_object(g_state.palette);
    heap_free(g_state.palette_block);
    g_state.palette_block = nullptr;
}

void free_texts() {
    heap_free(g_state.script);
    g_state.script = nullptr;
    free_text(g_state.program_folder);
    free_text(g_state.program_path);
    free_text(g_state.license_text);
    free_text(g_state.readme_text);
    free_text(g_state.temp_folder);
    free_text(g_state.product_title);
    free_text(g_state.product_name);
    free_text(g_state.setup_caption);
    free_text(g_state.log_text);  // the body lies inside it
    for (char*& item : g_state.finish_items) free_text(item);
    char** log_paths[] = {&g_state.live_log_path, &g_state.image_path, &g_state.uninstaller_path,
                          &g_state.install_log_path};
    for (char** path : log_paths) free_text(*path);
}

void close_file_and_lists() {
    // The null test in close would not catch INVALID_HANDLE_VALUE. run_uninstall_mode closes this
    // file early and leaves that value, which prevents a second close here.
    if (g_state.package_file != INVALID_HANDLE_VALUE) CloseHandle(g_state.package_file);
    g_state.package_file = INVALID_HANDLE_VALUE;
    strlist_destroy(g_state.fields);
    close(g_state.work_gate);
    close(g_state.install_done);
    close(g_state.uninstall_done);
    close(g_state.removal_confirmed);
    // Two values mean there is nothing to close: this test catches INVALID_HANDLE_VALUE, close
    // itself catches null.
    if (g_state.live_log != INVALID_HANDLE_VALUE) close(g_state.live_log);
    for_each_state_list(strlist_destroy);
    if (g_state.log_index) array_destroy(g_state.log_index);
    g_state.log_index = nullptr;
}

void release_libraries() {
    if (g_state.rich_edit) FreeLibrary(g_state.rich_edit);
    g_state.rich_edit = nullptr;
}

void release_entry_points() {
    release_shell_functions();
    release_security_functions();
    if (g_state.common_controls) FreeLibrary(g_state.common_controls);
    g_state.common_controls = nullptr;
}

}  // namespace

void shutdown_installer() {
    delete_look_objects();
    release_libraries();
    if (g_state.offered_languages) array_destroy(g_state.offered_languages);
    g_state.offered_languages = nullptr;
    free_texts();
    close_file_and_lists();
    close(g_state.thread_token);
    release_entry_points();
    // HeapDestroy frees every block still in the heap at once, so no pointer into it may be used
    // from here on.
    if (g_state.heap) HeapDestroy(g_state.heap);
    g_state.heap = nullptr;
}
