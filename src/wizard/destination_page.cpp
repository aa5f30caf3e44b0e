/*
 * Fills, checks and saves the installation folder on its wizard page. The page procedure calls the
 * steps: the edit field starts from the install path variable, typing or browsing changes only the
 * field and the space shown, and the field is written back when the page is destroyed. The folder
 * check is separate and works on the text it is given, testing the path's form, the drive, the
 * free space and then the rights. Path texts returned by the helpers are heap copies that the
 * caller frees.
 */
#include "wizard/destination_page.h"

#include "engine/access_check.h"
#include "format/control_ids.h"
#include "format/error_texts.h"
#include "format/message_texts.h"
#include "frame/heap.h"
#include "frame/installer_state.h"
#include "frame/message_box.h"
#include "frame/path_utils.h"
#include "frame/text_utils.h"
#include "frame/variables.h"
#include "frame/window_geometry.h"
#include "package/languages.h"
#include "wizard/disk_space.h"
#include "wizard/folder_browser.h"
#include "wizard/window_text.h"
#include "wizard/wizard_frame.h"

namespace {

// Both are redrawn with the frame when the drive changes: the page procedure gives labels a
// transparent background and a hollow brush, so the old text would otherwise show beneath the new.
constexpr int kDriveSpaceControls[] = {kControlFreeSpaceLabel, kControlFreeSpace};
constexpr int kTextBrowserTitle = 4;
constexpr int kTextFreeSpaceLabel = 6;
constexpr char kDiskPlaceholder[] = "%DISK%";
constexpr UINT kErrorStyle = MB_OK | MB_ICONERROR;

HWND folder_edit(HWND page) { return GetDlgItem(page, kControlFolderEdit); }

// The free space of the drive and the label naming it ("%DISK%" becomes the
// drive letter).
void show_drive_space(HWND page, char letter) {
    char space[kSpaceTextSize];
    format_free_space(free_bytes_on_drive(letter), space);
    SetDlgItemTextA(page, kControlFreeSpace, space);
    char drive[] = {letter, 0};
    CharUpperA(drive);
    char* label = replace_all(get_page_text(kDestinationPage, kTextFreeSpaceLabel), kDiskPlaceholder, drive,
                              Case::insensitive);
    SetDlgItemTextA(page, kControlFreeSpaceLabel, label ? label : "");
    heap_free(label);
}

// The path cut back, a backslash at a time, to its deepest part that exists
// (a drive gets its root backslash). None when no part exists; error then
// holds why the last lookup failed.
char* deepest_existing_folder(const char* path, DWORD& error) {
    // The spare byte lets a bare drive such as C: take its backslash in place below.
    char* folder = copy_text(path, 1);
    while (folder && !path_exists(folder)) {
        // Read at once, before another call can replace it. For D:\A\B on a missing drive the
        // lookups are D:\A\B, D:\A and D:, so the error that remains is the one for D: itself.
        error = GetLastError();
        const int cut = find_last_character(folder, '\\', kWholeText, Case::sensitive);
        if (cut < 0) {
            heap_free(folder);
            return nullptr;
        }
        folder[cut] = 0;
    }
    if (folder) {
        const int length = lstrlenA(folder);
        if (length && folder[length - 1] == ':') lstrcatA(folder, "\\");
    }
    return folder;
}

// Which message refuses the folder: the text's index in its group, or -1
// when the folder is usable. existing receives the deepest existing folder
// when there is one.
int destination_refusal(const char* folder, char*& existing, format::TextGroup& group) {
    // The returned index has a meaning only within its group, so the group is set before each
    // return that depends on it.
    group = format::TextGroup::message;
    if (!is_valid_installation_path(folder)) return format::kMessageInvalidInstallPath;
    group = format::TextGroup::error;
    DWORD lookup_error = 0;
    existing = deepest_existing_folder(folder, lookup_error);
    if (!existing)
        return lookup_error == ERROR_ACCESS_DENIED ? format::kErrorTargetDriveDenied
                                                   : format::kErrorTargetDriveMissing;
    if (free_bytes_on_drive(existing[0]) < g_state.archive.required_space) return format::kErrorTargetDriveFull;
    // An existing folder receives files; a new one is made in its deepest
    // existing ancestor.
    const bool exists = lstrcmpiA(existing, folder) == 0;
    // Equal texts mean that nothing was cut off. For C:\Games\New with only C:\Games present, the
    // right to add a subdirectory to C:\Games is asked for.
    bool granted = false;
    const DWORD checked = check_file_access(g_state.thread_token, existing,
                                            exists ? FILE_ADD_FILE : FILE_ADD_SUBDIRECTORY, granted);
    // A rights check that could not be carried out does not refuse the folder; only a completed
    // one that denies the right does.
    if (checked != ERROR_SUCCESS || granted) return -1;
    return exists ? format::kErrorNoRightsToAddFiles : format::kErrorNoRightsToAddFolders;
}

void initialise_destination_page(HWND page) {
    HWND edit = folder_edit(page);
    SetFocus(edit);
    const char* install_path = get_variable(kInstallPathVariable);
    char* folder = copy_text(install_path ? install_path : "", 0);
    if (folder) strip_trailing_separator(folder);
    SetWindowTextA(edit, folder);
    char required[kSpaceTextSize];
    format_kilobytes(g_state.archive.required_space, required);
    SetDlgItemTextA(page, kControlRequiredSpace, required);
    show_drive_space(page, folder ? folder[0] : 0);
    heap_free(folder);
}

// While the user types: a new drive letter shows that drive's space.
void show_typed_drive_space(HWND page) {
    char* folder = copy_window_text(folder_edit(page));
    if (!folder) return;
    // Upper case lets one range test cover d:\games and D:\games; an empty field starts with 0 and
    // fails that test, so the figures shown stay.
    CharUpperA(folder);
    const char root[] = {folder[0], ':', 0};
    if (folder[0] >= 'A' && folder[0] <= 'Z' && path_exists(root)) {
        show_drive_space(page, folder[0]);
        HWND frame = GetParent(page);
        for (int control : kDriveSpaceControls) repaint_under(GetDlgItem(page, control), frame);
    }
    heap_free(folder);
}

void browse_destination(HWND page) {
    HWND edit = folder_edit(page);
    char* typed = copy_window_text(edit);
    if (!typed) return;
    const char* install_path = get_variable(kInstallPathVariable);
    DWORD ignored = 0;
    // The typed folder may not exist yet, so the browser opens at its nearest existing ancestor,
    // or without a selection when there is none.
    char* initial = deepest_existing_folder(typed, ignored);
    // The title names the product as the page's other texts do.
    char* title = expand_variables(get_page_text(kDestinationPage, kTextBrowserTitle));
    char chosen[MAX_PATH];
    if (browse_for_folder(page, title, initial, chosen)) {
        // The tail comes from the install path variable, not from the text typed in the field.
        char* folder = folder_with_tail(chosen, name_part(install_path ? install_path : ""));
        if (folder) SetWindowTextA(edit, folder);
        heap_free(folder);
    }
    heap_free(title);
    heap_free(initial);
    heap_free(typed);
}

// Returning false lets the page procedure go on to its own handling of Enter and Esc.
bool handle_destination_command(HWND page, WPARAM wparam, LPARAM) {
    const int control = LOWORD(wparam);
    if (control == kControlBrowse && HIWORD(wparam) == BN_CLICKED) {
        browse_destination(page);
        return true;
    }
    if (control != kControlFolderEdit || HIWORD(wparam) != EN_CHANGE) return false;
    show_typed_drive_space(page);
    return true;
}

// Runs during WM_DESTROY, when the page's child controls still exist and can be read. An empty
// field leaves the variable as it was.
void save_destination_folder(HWND page) {
    char* folder = copy_window_text(folder_edit(page));
    if (folder && *folder) {
        strip_trailing_separator(folder);
        set_variable(kInstallPathVariable, folder);
    }
    heap_free(folder);
}

}  // namespace

const PageSteps kDestinationPageSteps = {initialise_destination_page, save_destination_folder,
                                         handle_destination_command, nullptr};

char* folder_with_tail(const char* chosen, const char* tail) {
    const int chosen_length = lstrlenA(chosen);
    const int tail_length = lstrlenA(tail);
    // The length test comes first, because the subtraction could otherwise point before the text.
    // An empty tail matches any non-empty choice, which then comes back unchanged.
    if (chosen_length > tail_length && lstrcmpiA(chosen + chosen_length - tail_length, tail) == 0)
        return copy_text(chosen, 0);
    char* folder = copy_text(chosen, tail_length + 1);
    if (!folder) return nullptr;
    if (!chosen_length || chosen[chosen_length - 1] != '\\') lstrcatA(folder, "\\");
    lstrcatA(folder, tail);
    return folder;
}

bool check_destination_folder(HWND frame, const char* folder) {
    char* existing = nullptr;
    format::TextGroup group;
    const int refusal = destination_refusal(folder, existing, group);
    if (refusal >= 0) {
        const char* text = get_text(group, refusal);
        const bool names_folder = refusal == format::kErrorNoRightsToAddFiles ||
                                  refusal == format::kErrorNoRightsToAddFolders;
        show_message(frame, g_state.setup_caption, text ? text : "", names_folder ? existing : nullptr,
                     kErrorStyle);
    }
    // Freed only after the message, which may name this folder.
    heap_free(existing);
    return refusal < 0;
}
