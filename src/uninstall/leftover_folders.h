// The folders a removal left because they held files of someone else's.
#pragma once
#include "frame/strlist.h"

// Keeps only the outermost folders (a folder inside another listed one goes,
// letter case aside) and sorts them by text without regard to case.
void reduce_leftover_folders(StrList& folders);
