#include "wizard/shortcuts_page.h"

#include "engine/special_folders.h"
#include "format/control_ids.h"
#include "frame/heap.h"
#include "frame/installer_state.h"
#include "frame/path_utils.h"
#include "frame/variables.h"
#include "package/shortcut_entries.h"
#include "wizard/window_text.h"

namespace {

// The check box of kind k is kControlGroupBox + k.

bool compact_layout() { return g_state.layout_offset != 0; }

// The group name's text control: the combo box in the compact layout, the
// edit box in the standard one.
HWND group_text_control(HWND page) {
    return GetDlgItem(page, compact_layout() ? kControlGroupCombo : kControlGroupEdit);
}

// The group name's list: the same combo box, or the sorted list box.
enum ListAction { kAddEntry, kFindEntry, kSelectEntry };
LRESULT send_to_group_list(HWND page, ListAction action, WPARAM wparam, LPARAM lparam) {
    constexpr UINT kMessages[2][3] = {{LB_ADDSTRING, LB_FINDSTRINGEXACT, LB_SETCURSEL},
                                      {CB_ADDSTRING, CB_FINDSTRINGEXACT, CB_SETCURSEL}};
    const bool compact = compact_layout();
    return SendDlgItemMessageA(page, compact ? kControlGroupCombo : kControlGroupList, kMessages[compact][action],
                               wparam, lparam);
}

// The first entry equal to the name without regard to case, or -1.
int find_group_entry(HWND page, const char* name) {
    return int(send_to_group_list(page, kFindEntry, WPARAM(-1), LPARAM(name)));
}

void add_missing_group_entry(HWND page, const char* name) {
    if (find_group_entry(page, name) < 0) send_to_group_list(page, kAddEntry, 0, LPARAM(name));
}

// The folders of one Programs menu that the list does not hold yet.
void add_menu_folders(HWND page, int token) {
    char* pattern = join_path(strlist_get(g_state.folder_paths, token), "*");
    WIN32_FIND_DATAA entry;
    HANDLE listing = pattern ? FindFirstFileA(pattern, &entry) : INVALID_HANDLE_VALUE;
    heap_free(pattern);
    if (listing == INVALID_HANDLE_VALUE) return;
    do {
        const char* name = entry.cFileName;
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && lstrcmpA(name, ".") && lstrcmpA(name, "..")) {
            add_missing_group_entry(page, name);
        }
    } while (FindNextFileA(listing, &entry));
    FindClose(listing);
}

// The edit box, the list box and the combo box, whichever the layout has
// (no control 1020 lies between them).
void enable_group_controls(HWND page, bool enable) {
    for (int id = kControlGroupEdit; id <= kControlGroupCombo; ++id) EnableWindow(GetDlgItem(page, id), enable);
}

bool box_checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }

// The group name comes first, then the folders of both Programs menus, each
// name once.
void initialise_shortcuts_page(HWND page) {
    for (int kind = 0; kind < kShortcutKindCount; ++kind) {
        const ShortcutChoice& choice = g_state.shortcut_choices[kind];
        EnableWindow(GetDlgItem(page, kControlGroupBox + kind), choice.exists && choice.changeable);
        CheckDlgButton(page, kControlGroupBox + kind, choice.chosen ? BST_CHECKED : BST_UNCHECKED);
    }
    enable_group_controls(page, g_state.shortcut_choices[kGroupShortcut].chosen);
    const char* name = get_variable(kShortcutsGroupVariable);
    if (!name) name = "";
    HWND text = group_text_control(page);
    SetFocus(text);
    SetWindowTextA(text, name);
    add_missing_group_entry(page, name);
    add_menu_folders(page, kCommonProgramsToken);
    add_menu_folders(page, kProgramsToken);
    send_to_group_list(page, kSelectEntry, WPARAM(find_group_entry(page, name)), 0);
}

void copy_list_selection(HWND page) {
    const WPARAM selected = SendDlgItemMessageA(page, kControlGroupList, LB_GETCURSEL, 0, 0);
    char* text =
        static_cast<char*>(heap_alloc(SendDlgItemMessageA(page, kControlGroupList, LB_GETTEXTLEN, selected, 0) + 1));
    if (!text) return;
    if (SendDlgItemMessageA(page, kControlGroupList, LB_GETTEXT, selected, LPARAM(text)) != LB_ERR) {
        SetDlgItemTextA(page, kControlGroupEdit, text);
    }
    heap_free(text);
}

bool handle_shortcuts_command(HWND page, WPARAM wparam, LPARAM) {
    switch (LOWORD(wparam)) {
        case kControlGroupBox: {
            const bool chosen = box_checked(page, kControlGroupBox);
            g_state.shortcut_choices[kGroupShortcut].chosen = chosen;
            enable_group_controls(page, chosen);
            return true;
        }
        case kControlGroupList:
            if (HIWORD(wparam) == LBN_SELCHANGE) copy_list_selection(page);
            return true;
    }
    return false;
}

// An empty name keeps the group it had.
void save_shortcuts_page(HWND page) {
    char* name = copy_window_text(group_text_control(page));
    if (name && *name) set_variable(kShortcutsGroupVariable, name);
    heap_free(name);
    g_state.shortcut_choices[kDesktopShortcut].chosen = box_checked(page, kControlDesktopBox);
    g_state.shortcut_choices[kQuickLaunchShortcut].chosen = box_checked(page, kControlQuickLaunchBox);
}

}  // namespace

extern const PageSteps kShortcutsPageSteps = {initialise_shortcuts_page, save_shortcuts_page,
                                             handle_shortcuts_command, nullptr};
