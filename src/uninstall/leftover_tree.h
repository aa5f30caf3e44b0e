// The leftover tree: the folders a removal could not take, shown with check
// boxes. A folder's contents are listed the first time it is expanded; what
// the user ticks can be deleted.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include "frame/strlist.h"

// Gives the tree the system's small icons and adds each folder as a
// top-level item showing its full path, expandable when it holds anything.
void show_leftover_folders(HWND tree, const StrList& folders);

// The tree reported the item expanded: a folder not listed yet is listed now,
// its entries ticked as the folder is.
void expand_leftover_item(HWND tree, HTREEITEM item);
// A click on the tree: when it hit a check box (the tree toggles that box
// itself), ticks everything below a ticked item or clears the ticks above a
// cleared one, and keeps the Delete button enabled while anything is ticked.
void click_leftover_item(HWND tree, HWND delete_button);
// A key on the tree: Space toggles the selected item's check box under the
// same rules as a click.
void key_on_leftover_item(HWND tree, WORD key, HWND delete_button);
void select_all_leftovers(HWND tree, HWND delete_button);
// Deletes every ticked file and folder, a folder with all it holds, and takes
// their items out of the tree. A read-only file is deleted only when the user
// agrees; its item goes either way.
void delete_checked_leftovers(HWND tree);
