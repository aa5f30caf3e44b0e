// Localized texts and the current language. A text id is a language id
// (0..97), a text group (0..12 the page records, then messages, errors and
// buttons) and an index; every lookup reads the current language's table and
// never falls back to another language, index or built-in wording.
#pragma once
#include <stdint.h>

#include "format/script_format.h"
#include "frame/strlist.h"

// The table of a language and raw text group; none for a language above 97
// or a group outside the four kinds.
StrList* text_table(uint16_t language, uint8_t group);

// Borrowed texts of the current language, none for an empty or missing slot.
const char* get_text(format::TextGroup group, int index);
const char* get_page_text(int page, int index);

// A later text of the same id replaces the earlier one; gaps stay empty.
bool store_text(uint16_t language, uint8_t group, int index, const char* text);

// Any id is accepted; one without tables shows every text empty.
void set_current_language(uint16_t language);
