// Shortcut files (shell links). The calling thread must have initialised COM;
// the install worker initialises OLE when it starts.
#pragma once
#include <windows.h>

struct ShortcutLink {
    const char* link_path;
    const char* target;
    const char* arguments;       // none or empty: no arguments
    const char* working_folder;  // always set; none stands for an empty folder
    const char* icon_file;       // none or empty: the link shows its target's icon
    int icon_index;
    int show_command;  // SW_ value; 0 leaves the link object's own
    DWORD hot_key;     // low 16 bits; 0 for none
};

// Writes the link file, replacing one that exists: true when it was created
// and saved.
bool create_shortcut(const ShortcutLink& link);
