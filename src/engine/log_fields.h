// The fields of install log lines that carry more than one: the reader
// splits such a line at every comma, and the format has no escape.
#pragma once
#include "frame/text_utils.h"

// Whether the text reads back as the one field it was written as. A line
// with a field that would not is left out of the log: its removal would act
// on the cut field, a key or value that some other product may own. What
// such an entry made stays after the removal.
inline bool reads_back_as_one_field(const char* text) {
    return find_character(text, ',', kWholeText, Case::sensitive) < 0;
}
