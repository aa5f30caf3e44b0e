#include "engine/special_folders.h"

// The folder token table arrives with the special-folder resolution; until
// then the folder path list stays empty and token expansion changes nothing.
void append_folder_token_paths() {}
