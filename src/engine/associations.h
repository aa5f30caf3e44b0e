// File associations under HKEY_CLASSES_ROOT: an extension key naming a file
// type, and the type's description, tip, open command and icon.
#pragma once

struct Association {
    // Every text is set; an empty one stands for none.
    const char* extension;     // ".txt"
    const char* type_name;     // the file type key the extension names
    const char* content_type;  // written also when empty
    const char* description;   // empty texts below write nothing
    const char* info_tip;
    const char* open_command;
    const char* icon_file;
    int icon_index;
};

// True when every value was written. The extension key and the type key are
// recorded as "e" lines to be deleted with their subkeys, each only when the
// association created it; a failing write stops the association there.
bool write_association(const Association& association);
