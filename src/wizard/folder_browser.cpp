/*
 * Shows the shell's folder dialog through function pointers held in shared state and turns the
 * chosen item into a path. The root and the chosen item are id lists from the shell, and both are
 * freed here after use.
 */
#include "wizard/folder_browser.h"

#include <shlobj.h>

#include "frame/entry_points.h"

namespace {

constexpr UINT kFileSystemFoldersWithStatus = BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT;
constexpr int kDisplayNameSize = 1024;

// Selects the initial folder (the callback's data) once the browser is up.
int CALLBACK select_initial_folder(HWND browser, UINT message, LPARAM, LPARAM initial) {
    // TRUE marks the data as a path text, not an id list. The selection has to wait for this
    // message, when the dialog is ready to take it.
    if (message == BFFM_INITIALIZED && initial) SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, initial);
    return 0;
}

LPITEMIDLIST drives_folder(HWND owner) {
    const ShellFunctions& shell = g_shell_functions;
    LPITEMIDLIST root = nullptr;
    const HRESULT found = shell.get_folder_location
                              ? shell.get_folder_location(owner, CSIDL_DRIVES, nullptr, 0, &root)
                              : shell.get_special_folder_location(owner, CSIDL_DRIVES, &root);
    return SUCCEEDED(found) ? root : nullptr;
}

}  // namespace

bool browse_for_folder(HWND owner, const char* title, const char* initial, char* result) {
    const ShellFunctions& shell = g_shell_functions;
    if (!shell.browse_for_folder) return false;
    LPITEMIDLIST root = drives_folder(owner);
    bool chosen = false;
    if (SUCCEEDED(OleInitialize(nullptr))) {
        char display_name[kDisplayNameSize];
        BROWSEINFOA info = {owner, root, display_name, title, kFileSystemFoldersWithStatus,
                            select_initial_folder, LPARAM(initial), 0};
        LPITEMIDLIST item = shell.browse_for_folder(&info);
        if (item) {
            // An item without a file-system path counts as no choice, but its id list is freed all
            // the same.
            chosen = shell.get_path_from_id_list(item, result);
            shell.free_id_list(item);
        }
        // Balances the successful OleInitialize, which includes the case where OLE was already
        // running on this thread.
        OleUninitialize();
    }
    // The root is freed even when OLE could not start.
    if (root) shell.free_id_list(root);
    return chosen;
}
