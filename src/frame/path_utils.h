// Path helpers over NUL-terminated 8-bit texts.
#pragma once

// Removes one trailing backslash or slash, if there is one.
void strip_trailing_separator(char* path);
// Cuts the path at its last backslash (the folder part, no trailing
// backslash); a path without one is left as it is.
void cut_at_last_backslash(char* path);
