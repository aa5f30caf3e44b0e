/*
 * Walks the setup script with a cursor and sends its records by type through a handler table; the
 * handlers turn payloads into installer state in g_state. Single texts replace what their slot
 * held, while list entries pile up in script order. The text helpers here also serve handlers in
 * other files, and they return heap copies, so the state does not depend on the script's memory.
 * run_install_mode relies on the finished state for the command line, the product guard and the
 * rollback of interrupted runs, so the walk comes before all three.
 */
#include "package/record_interpreter.h"

#include "frame/heap.h"
#include "frame/installer_state.h"
#include "frame/text_utils.h"
#include "frame/variables.h"
#include "package/record_handlers.h"
#include "readers/record_payloads.h"
#include "readers/script_records.h"

namespace {

constexpr uint32_t kFirstPageDialogId = 129;  // page k: 129 + k + layout offset

// Indexed by record type - 1.
const RecordHandler kRecordHandlers[format::kLastRecordType] = {
    apply_variable_record,    apply_page_enable_record,  apply_license_record,
    apply_readme_record,      apply_text_record,         apply_language_record,
    apply_background_record,  apply_accent_record,       apply_product_record,
    apply_shortcut_record,    apply_registry_record,     apply_ini_record,
    apply_launch_record,      apply_registration_record, apply_association_record,
    apply_background_text_record, apply_unattended_record, apply_transactional_record,
};

// The list receives the entry whole, its folder tokens replaced but its fields not yet split. An
// entry whose expansion yields nothing is left out.
void append_expanded_entry(StrList& list, const uint8_t* payload, uint32_t size) {
    char* entry = expand_span_text(decode_text_only_payload(payload, size));
    if (entry) strlist_append(list, entry);
    heap_free(entry);
}

}  // namespace

void interpret_setup_script(const uint8_t* script, uint32_t size) {
    if (!script) return;
    format::ByteCursor cursor = format::make_cursor(script, size);
    ScriptRecord record;
    while (next_script_record(cursor, record) == ScriptStep::record) {
        interpret_script_record(record.type, record.payload, record.size);
    }
}

void interpret_script_record(int32_t type, const uint8_t* payload, uint32_t size) {
    if (type < format::kFirstRecordType || type > format::kLastRecordType) return;
    // Type 9 lands on index 8, apply_product_record. The table is sized by kLastRecordType, so
    // raising that constant calls for a handler too: an entry without one is null and would be
    // called.
    kRecordHandlers[type - format::kFirstRecordType](payload, size);
}

char* copy_span_text(format::TextSpan span) { return copy_text_part(span.text, int(span.length)); }

char* expand_span_text(format::TextSpan span) {
    char* text = copy_span_text(span);
    char* expanded = expand_folder_tokens(text);
    heap_free(text);
    return expanded;
}

// Takes ownership of the text; a null one leaves the slot empty. The old block is freed first, so
// the new text must not be that same block.
void replace_owned_text(char*& slot, char* text) {
    heap_free(slot);
    slot = text;
}

void apply_variable_record(const uint8_t* payload, uint32_t size) {
    VariableFields fields;
    decode_variable_payload(payload, size, fields);
    char* name = copy_span_text(fields.name);
    char* value = expand_span_text(fields.value);
    if (name && value) add_variable(name, value);
    heap_free(name);
    heap_free(value);
}

void apply_page_enable_record(const uint8_t* payload, uint32_t size) {
    PageEnableFields fields;
    decode_page_enable_payload(payload, size, fields);
    for (uint32_t page = 0; page < format::kEnabledPageCount; ++page) {
        g_state.pages[page].enabled = fields.enabled[page] ? 1 : 0;
        // With a layout offset of 0, page 2 gets dialog 131; the offset shifts the ids of all
        // these pages alike.
        g_state.pages[page].dialog_id = kFirstPageDialogId + page + g_state.layout_offset;
    }
}

void apply_license_record(const uint8_t* payload, uint32_t size) {
    replace_owned_text(g_state.license_text, copy_span_text(decode_text_only_payload(payload, size)));
}

void apply_readme_record(const uint8_t* payload, uint32_t size) {
    replace_owned_text(g_state.readme_text, copy_span_text(decode_text_only_payload(payload, size)));
}

void apply_registry_record(const uint8_t* payload, uint32_t size) {
    append_expanded_entry(g_state.registry_entries, payload, size);
}

void apply_ini_record(const uint8_t* payload, uint32_t size) {
    append_expanded_entry(g_state.ini_entries, payload, size);
}

void apply_association_record(const uint8_t* payload, uint32_t size) {
    append_expanded_entry(g_state.associations, payload, size);
}

void apply_background_text_record(const uint8_t* payload, uint32_t size) {
    append_expanded_entry(g_state.background_texts, payload, size);
}

// The record's presence says everything, so the payload goes unread.
void apply_unattended_record(const uint8_t*, uint32_t) { g_state.unattended = true; }
void apply_transactional_record(const uint8_t*, uint32_t) { g_state.transactional = true; }
