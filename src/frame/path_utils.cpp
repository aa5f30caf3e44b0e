#include "frame/path_utils.h"

#include <windows.h>

void strip_trailing_separator(char* path) {
    int length = lstrlenA(path);
    if (length > 0 && (path[length - 1] == '\\' || path[length - 1] == '/')) path[length - 1] = '\0';
}

void cut_at_last_backslash(char* path) {
    char* last = nullptr;
    for (char* p = path; *p; p = CharNextA(p)) {
        if (*p == '\\') last = p;
    }
    if (last) *last = '\0';
}
