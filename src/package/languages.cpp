/*
 * Keeps localized texts in one string list per language and group, fills them from the script's
 * text records and reads them back in the current language. Storing and looking up both go through
 * text_table, which answers none for ids out of range. The language record offers its ids and sets
 * the current language that later lookups use.
 */
#include "package/languages.h"

#include "frame/heap.h"
#include "frame/installer_state.h"
#include "package/record_handlers.h"
#include "readers/record_payloads.h"

namespace {

// Cannot be mistaken for a match, since the user's language is masked to 8 bits before it is
// compared.
constexpr uint16_t kNoLanguage = 0xffff;
constexpr uint16_t kUserLanguageMask = 0xff;  // the low 8 bits name the language

TextTables* group_tables(uint8_t group) {
    if (group < format::kPageTextGroupCount) return &g_state.pages[group].texts;
    switch (format::TextGroup(group)) {
        case format::TextGroup::message: return &g_state.message_texts;
        case format::TextGroup::error: return &g_state.error_texts;
        case format::TextGroup::button: return &g_state.button_texts;
    }
    return nullptr;
}

void offer_language(uint16_t language) {
    // The id itself is stored in the pointer slot, so there is no memory behind it to free.
    array_insert(g_state.offered_languages, kAppendAtEnd,
                            reinterpret_cast<void*>(uintptr_t(language)));
}

}  // namespace

StrList* text_table(uint16_t language, uint8_t group) {
    TextTables* tables = group_tables(group);
    if (!tables || language >= format::kLanguageIdCount) return nullptr;
    return &(*tables)[language];
}

const char* get_text(format::TextGroup group, int index) {
    const StrList* table = text_table(g_state.current_language, uint8_t(group));
    return table ? strlist_get(*table, index) : nullptr;
}

const char* get_page_text(int page, int index) {
    // The range is checked before the cast to 8 bits, which would turn page 256 into page 0.
    if (page < 0 || page >= format::kPageTextGroupCount) return nullptr;
    const StrList* table = text_table(g_state.current_language, uint8_t(page));
    return table ? strlist_get(*table, index) : nullptr;
}

bool store_text(uint16_t language, uint8_t group, int index, const char* text) {
    StrList* table = text_table(language, group);
    return table && strlist_set(*table, index, text);
}

void set_current_language(uint16_t language) { g_state.current_language = language; }

// Page texts carry folder paths ("<ProgramFiles>"); the other groups are
// stored as the script wrote them.
void apply_text_record(const uint8_t* payload, uint32_t size) {
    TextFields fields;
    decode_text_payload(payload, size, fields);
    if (!text_table(fields.language, fields.group)) return;
    bool page_text = fields.group < format::kPageTextGroupCount;
    char* text = page_text ? expand_span_text(fields.text) : copy_span_text(fields.text);
    store_text(fields.language, fields.group, fields.index, text);
    heap_free(text);
}

// A record without ids has no first id to fall back to and keeps the
// current language.
void apply_language_record(const uint8_t* payload, uint32_t size) {
    LanguageFields fields;
    decode_language_payload(payload, size, fields);
    if (fields.count == 0) return;
    // Regional variants fall together: 0x0407 and 0x0807 both become 0x07.
    uint16_t user_language = GetUserDefaultLangID() & kUserLanguageMask;
    uint16_t chosen = kNoLanguage;
    for (uint32_t i = 0; i < fields.count; ++i) {
        uint16_t id = fields.id(i);
        offer_language(id);
        // The loop goes on after a match because the remaining ids must still be offered.
        if (fields.automatic && id == user_language) chosen = id;
    }
    set_current_language(chosen == kNoLanguage ? fields.id(0) : chosen);
}
