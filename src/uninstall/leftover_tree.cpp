#include "uninstall/leftover_tree.h"

#include "frame/entry_points.h"
#include "frame/installer_state.h"
#include "frame/message_box.h"
#include "frame/path_utils.h"

namespace {

// What an item stands for, kept as its item data.
constexpr LPARAM kPlaceholderItem = 0;  // the only child of a folder not listed yet
constexpr LPARAM kFolderItem = 1;
constexpr LPARAM kFileItem = 2;

constexpr int kUncheckedImage = 1;  // state images of the check-box style
constexpr int kCheckedImage = 2;

constexpr char kDeletingFileCaption[] = "Deleting File";
constexpr char kReadOnlyQuestion[] = "The file %s \nis a read-only file. Delete anyway?";

using EntryVisitor = void (*)(const char* path, const WIN32_FIND_DATAA& entry, void* context);

// Room for a path below MAX_PATH, a backslash and a name.
constexpr int kPathRoom = 2 * MAX_PATH + 2;

// Every entry of the folder but "." and "..", with its full path. A folder
// path too long to list has none.
void for_each_entry(const char* folder, EntryVisitor visit, void* context) {
    char path[kPathRoom];
    int length = lstrlenA(folder);
    if (length >= MAX_PATH) return;
    char* name = lstrcpyA(path, folder) + length;
    if (length && name[-1] != '\\') *name++ = '\\';
    lstrcpyA(name, "*");
    WIN32_FIND_DATAA entry;
    HANDLE listing = FindFirstFileA(path, &entry);
    if (listing == INVALID_HANDLE_VALUE) return;
    do {
        const char* found = entry.cFileName;
        if (found[0] == '.' && (!found[1] || (found[1] == '.' && !found[2]))) continue;
        lstrcpyA(name, found);
        visit(path, entry, context);
    } while (FindNextFileA(listing, &entry));
    FindClose(listing);
}

// Removes a file, or a folder with all it holds. A junction or symbolic link
// goes as a link only: what it points at belongs to some other tree.
// A file's attributes are cleared only when it is read-only, the one
// attribute that refuses a delete: a folder of many files pays for one call
// a file, not two.
void remove_entry(const char* path, DWORD attributes) {
    bool folder = attributes & FILE_ATTRIBUTE_DIRECTORY;
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        if (folder || (attributes & FILE_ATTRIBUTE_READONLY)) SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
        if (folder) {
            for_each_entry(path, [](const char* inner, const WIN32_FIND_DATAA& entry, void*) {
                remove_entry(inner, entry.dwFileAttributes);
            }, nullptr);
        }
    }
    if (folder) RemoveDirectoryA(path);
    else DeleteFileA(path);
}

HTREEITEM related_item(HWND tree, HTREEITEM item, WPARAM relation) {
    return HTREEITEM(SendMessageA(tree, TVM_GETNEXTITEM, relation, LPARAM(item)));
}

// Of no item: the first top-level item.
HTREEITEM first_child(HWND tree, HTREEITEM item) { return related_item(tree, item, TVGN_CHILD); }

// The item's kind; its text goes to the buffer of kItemTextRoom characters.
// The tree cuts a text to the buffer, and a top-level item's text is a whole
// path: one that fills the buffer may have been cut, and a cut path names
// some other folder, so the item counts as a placeholder and is left alone.
constexpr int kItemTextRoom = MAX_PATH + 1;

LPARAM read_item(HWND tree, HTREEITEM item, char* text) {
    TVITEMA data;
    data.mask = TVIF_TEXT | TVIF_PARAM;
    data.hItem = item;
    data.pszText = text;
    data.cchTextMax = kItemTextRoom;
    data.lParam = kPlaceholderItem;
    *text = '\0';
    SendMessageA(tree, TVM_GETITEMA, 0, LPARAM(&data));
    return lstrlenA(text) < kItemTextRoom - 1 ? data.lParam : kPlaceholderItem;
}

bool is_checked(HWND tree, HTREEITEM item) {
    return SendMessageA(tree, TVM_GETITEMSTATE, WPARAM(item), TVIS_STATEIMAGEMASK) ==
           INDEXTOSTATEIMAGEMASK(kCheckedImage);
}

void set_check(HWND tree, HTREEITEM item, bool checked) {
    TVITEMA data;
    data.mask = TVIF_STATE;
    data.hItem = item;
    data.stateMask = TVIS_STATEIMAGEMASK;
    data.state = INDEXTOSTATEIMAGEMASK(checked ? kCheckedImage : kUncheckedImage);
    SendMessageA(tree, TVM_SETITEMA, 0, LPARAM(&data));
}

void set_redraw(HWND tree, bool redraw) { SendMessageA(tree, WM_SETREDRAW, redraw, 0); }

bool is_expanded(HWND tree, HTREEITEM item) {
    return SendMessageA(tree, TVM_GETITEMSTATE, WPARAM(item), TVIS_EXPANDED) & TVIS_EXPANDED;
}

using ItemChange = void (*)(HWND tree, HTREEITEM item);

// The tree measures its scroll range over every item it shows whenever a
// shown item is added or changes, which made filling or ticking a large open
// folder take time growing with the square of its items. Below a collapsed
// item nothing is shown: the change is made with the item collapsed, and the
// item is opened again afterwards. Where the user's view is to stay, the
// selection and the first row shown are put back.
void change_collapsed(HWND tree, HTREEITEM item, ItemChange change, bool keep_view) {
    if (!is_expanded(tree, item)) {
        change(tree, item);
        return;
    }
    HTREEITEM selected = related_item(tree, nullptr, TVGN_CARET);
    HTREEITEM first_shown = related_item(tree, nullptr, TVGN_FIRSTVISIBLE);
    SendMessageA(tree, TVM_EXPAND, TVE_COLLAPSE, LPARAM(item));
    change(tree, item);
    SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, LPARAM(item));
    if (!keep_view) return;
    if (related_item(tree, nullptr, TVGN_CARET) != selected) {
        SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, LPARAM(selected));
    }
    SendMessageA(tree, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, LPARAM(first_shown));
}

// Writes the item's full path, the texts from its top-level item down joined
// with backslashes, into a buffer of kPathRoom characters and returns the
// item's kind; a placeholder's when the path would not fit.
LPARAM read_item_path(HWND tree, HTREEITEM item, char* path) {
    char* end = path;
    if (HTREEITEM parent = related_item(tree, item, TVGN_PARENT)) {
        read_item_path(tree, parent, path);
        end += lstrlenA(path);
        if (end - path >= MAX_PATH) return kPlaceholderItem;
        *end++ = '\\';
    }
    return read_item(tree, item, end);
}

// The icon of the item's kind, and for a file of its extension, without
// touching the entry: the shell, asked for a real path, reads the whole
// folder that holds it, so a folder of many files took time growing with the
// square of its files to list.
int small_icon(const char* path, LPARAM kind, UINT flags) {
    SHFILEINFOA info;
    info.iIcon = 0;
    DWORD attributes = kind == kFolderItem ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    if (g_shell_functions.get_file_info) {
        g_shell_functions.get_file_info(path, attributes, &info, sizeof info,
                                        SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES | flags);
    }
    return info.iIcon;
}

// After the parent's last child; a top-level item (no parent) shows the
// whole path, any other its name. A folder holding anything gets a
// placeholder, which gives it its expand button.
void insert_item(HWND tree, HTREEITEM parent, const char* path, LPARAM kind, bool checked) {
    TVINSERTSTRUCTA insert;
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    TVITEMA& item = insert.item;
    item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_STATE;
    item.pszText = const_cast<char*>(parent ? name_part(path) : path);
    item.iImage = small_icon(path, kind, 0);
    item.iSelectedImage = kind == kFolderItem ? small_icon(path, kind, SHGFI_OPENICON) : item.iImage;
    item.lParam = kind;
    item.stateMask = TVIS_STATEIMAGEMASK;
    item.state = INDEXTOSTATEIMAGEMASK(checked ? kCheckedImage : kUncheckedImage);
    HTREEITEM added = HTREEITEM(SendMessageA(tree, TVM_INSERTITEMA, 0, LPARAM(&insert)));
    if (kind != kFolderItem || folder_is_empty(path, true)) return;
    insert.hParent = added;
    item.pszText = const_cast<char*>("");
    item.lParam = kPlaceholderItem;
    SendMessageA(tree, TVM_INSERTITEMA, 0, LPARAM(&insert));
}

// A folder's entries as their kind's digit and their name, so that one sort
// puts subfolders first and each kind by name. A file waiting for deletion at
// restart is as good as gone.
void note_entry(const char* path, const WIN32_FIND_DATAA& entry, void* context) {
    bool folder = entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
    if (!folder && strlist_find(g_state.restart_deletions, path, 0, kSortByText) >= 0) return;
    char text[MAX_PATH + 1];
    text[0] = char('0' + (folder ? kFolderItem : kFileItem));
    lstrcpyA(text + 1, entry.cFileName);
    strlist_append(*static_cast<StrList*>(context), text);
}

// Replaces the item's children by the folder's entries; they take the
// folder's check state.
void list_folder(HWND tree, HTREEITEM item) {
    bool checked = is_checked(tree, item);
    while (HTREEITEM child = first_child(tree, item)) SendMessageA(tree, TVM_DELETEITEM, 0, LPARAM(child));
    char path[kPathRoom];
    StrList entries = {};
    if (read_item_path(tree, item, path) == kFolderItem && strlist_create(entries)) {
        for_each_entry(path, note_entry, &entries);
        strlist_sort(entries, kSortByText);
        char* name = path + lstrlenA(path);
        *name++ = '\\';
        for (int i = 0; i < strlist_count(entries); ++i) {
            const char* entry = strlist_get(entries, i);
            lstrcpyA(name, entry + 1);
            insert_item(tree, item, path, entry[0] - '0', checked);
        }
    }
    strlist_destroy(entries);
}

void check_descendants(HWND tree, HTREEITEM parent) {
    for (HTREEITEM child = first_child(tree, parent); child; child = related_item(tree, child, TVGN_NEXT)) {
        set_check(tree, child, true);
        check_descendants(tree, child);
    }
}

void check_descendants_collapsed(HWND tree, HTREEITEM item) { change_collapsed(tree, item, check_descendants, true); }

// Whether any item below the parent, other than the one named, is ticked.
bool holds_checked(HWND tree, HTREEITEM parent, HTREEITEM other_than) {
    for (HTREEITEM child = first_child(tree, parent); child; child = related_item(tree, child, TVGN_NEXT)) {
        if ((child != other_than && is_checked(tree, child)) || holds_checked(tree, child, other_than)) return true;
    }
    return false;
}

void delete_ticked_file(const char* path) {
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    if ((attributes & FILE_ATTRIBUTE_READONLY) &&
        show_message(nullptr, kDeletingFileCaption, kReadOnlyQuestion, path, MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
        return;
    }
    remove_entry(path, attributes);
}

// Ticked items go from disk and tree; below an unticked folder, its ticked
// items do. Each sibling is taken before the item it follows is deleted.
void delete_checked_below(HWND tree, HTREEITEM parent) {
    HTREEITEM next;
    for (HTREEITEM child = first_child(tree, parent); child; child = next) {
        next = related_item(tree, child, TVGN_NEXT);
        char path[kPathRoom];
        LPARAM kind = read_item_path(tree, child, path);
        if (!is_checked(tree, child)) {
            if (kind == kFolderItem) delete_checked_below(tree, child);
        } else if (kind != kPlaceholderItem) {
            if (kind == kFileItem) delete_ticked_file(path);
            else remove_entry(path, GetFileAttributesA(path));
            SendMessageA(tree, TVM_DELETEITEM, 0, LPARAM(child));
        }
    }
}

// The item's check box is about to be toggled by the tree itself: ticking
// ticks everything below it, clearing clears the ticks above it, and Delete
// stays enabled while anything is ticked.
void apply_tick_rules(HWND tree, HTREEITEM item, HWND delete_button) {
    set_redraw(tree, false);
    bool anything_ticked = !is_checked(tree, item);
    if (anything_ticked) {
        check_descendants_collapsed(tree, item);
    } else {
        for (HTREEITEM above = item; (above = related_item(tree, above, TVGN_PARENT));) set_check(tree, above, false);
        if (!is_expanded(tree, item)) {
            if (HTREEITEM child = first_child(tree, item)) set_check(tree, child, false);
        }
        anything_ticked = holds_checked(tree, nullptr, item);
    }
    EnableWindow(delete_button, anything_ticked);
    set_redraw(tree, true);
}

}  // namespace

void show_leftover_folders(HWND tree, const StrList& folders) {
    SHFILEINFOA info;
    if (g_shell_functions.get_file_info) {
        LPARAM icons = LPARAM(g_shell_functions.get_file_info("C:\\", 0, &info, sizeof info,
                                                              SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
        SendMessageA(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, icons);
    }
    set_redraw(tree, false);
    for (int i = 0; i < strlist_count(folders); ++i) {
        if (const char* folder = strlist_get(folders, i)) insert_item(tree, nullptr, folder, kFolderItem, false);
    }
    set_redraw(tree, true);
}

void expand_leftover_item(HWND tree, HTREEITEM item) {
    set_redraw(tree, false);
    char text[kItemTextRoom];
    HTREEITEM child = first_child(tree, item);
    if (!child || read_item(tree, child, text) == kPlaceholderItem) change_collapsed(tree, item, list_folder, false);
    set_redraw(tree, true);
}

void click_leftover_item(HWND tree, HWND delete_button) {
    TVHITTESTINFO hit;
    GetCursorPos(&hit.pt);
    ScreenToClient(tree, &hit.pt);
    HTREEITEM item = HTREEITEM(SendMessageA(tree, TVM_HITTEST, 0, LPARAM(&hit)));
    if (item && (hit.flags & TVHT_ONITEMSTATEICON)) apply_tick_rules(tree, item, delete_button);
}

// The tree toggles its selected item's check box on Space after telling of
// the key, as it does on a click after telling of that.
void key_on_leftover_item(HWND tree, WORD key, HWND delete_button) {
    if (key != VK_SPACE) return;
    if (HTREEITEM item = related_item(tree, nullptr, TVGN_CARET)) apply_tick_rules(tree, item, delete_button);
}

void select_all_leftovers(HWND tree, HWND delete_button) {
    set_redraw(tree, false);
    for (HTREEITEM top = first_child(tree, nullptr); top; top = related_item(tree, top, TVGN_NEXT)) {
        set_check(tree, top, true);
        check_descendants_collapsed(tree, top);
    }
    set_redraw(tree, true);
    EnableWindow(delete_button, TRUE);
}

void delete_checked_leftovers(HWND tree) { delete_checked_below(tree, nullptr); }
