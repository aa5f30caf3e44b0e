/*
 * Drops paths lying below another listed one, relying on the length sort to put each parent first.
 */
#include "uninstall/leftover_folders.h"

#include <windows.h>

#include "frame/text_utils.h"

namespace {

// Whether the path lies inside the folder: the folder and a backslash start it.
bool lies_inside(const char* path, const char* folder) {
    int length = lstrlenA(folder);
    // For C:\App, C:\App\Bin passes but C:\Apps fails at its s; an equal path fails too, so
    // duplicates never remove each other.
    if (lstrlenA(path) <= length || path[length] != '\\') return false;
    for (int i = 0; i < length; ++i) {
        if (!chars_equal(path[i], folder[i], Case::insensitive)) return false;
    }
    return true;
}

}  // namespace

void reduce_leftover_folders(StrList& folders) {
    strlist_sort(folders, kSortByLength);
    for (int outer = 0; outer < strlist_count(folders); ++outer) {
        const char* folder = strlist_get(folders, outer);
        // Backwards, so a removal leaves the indexes still to visit unchanged.
        for (int inner = strlist_count(folders) - 1; folder && inner > outer; --inner) {
            const char* path = strlist_get(folders, inner);
            if (path && lies_inside(path, folder)) strlist_remove(folders, inner);
        }
    }
    strlist_sort(folders, kSortByText);
}
