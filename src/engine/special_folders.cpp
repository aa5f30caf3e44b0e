#include "engine/special_folders.h"

// The token table and its resolution arrive with the special-folder work;
// until then the folder path list stays empty and token expansion changes
// nothing.
const char* folder_token(int) { return nullptr; }

void append_folder_token_paths() {}
