// The record interpreter's handlers, one per record type, and the text
// helpers they share. Internal to the interpreter's files.
#pragma once
#include <stdint.h>

#include "format/byte_cursor.h"

using RecordHandler = void (*)(const uint8_t* payload, uint32_t size);

// A NUL-terminated heap copy of a payload text (the caller frees it).
char* copy_span_text(format::TextSpan span);
// The same with its folder tokens replaced.
char* expand_span_text(format::TextSpan span);
// Frees what the slot held and keeps the text in its place.
void replace_owned_text(char*& slot, char* text);

void apply_variable_record(const uint8_t* payload, uint32_t size);
void apply_page_enable_record(const uint8_t* payload, uint32_t size);
void apply_license_record(const uint8_t* payload, uint32_t size);
void apply_readme_record(const uint8_t* payload, uint32_t size);
void apply_text_record(const uint8_t* payload, uint32_t size);
void apply_language_record(const uint8_t* payload, uint32_t size);
void apply_background_record(const uint8_t* payload, uint32_t size);
void apply_accent_record(const uint8_t* payload, uint32_t size);
void apply_product_record(const uint8_t* payload, uint32_t size);
void apply_shortcut_record(const uint8_t* payload, uint32_t size);
void apply_registry_record(const uint8_t* payload, uint32_t size);
void apply_ini_record(const uint8_t* payload, uint32_t size);
void apply_launch_record(const uint8_t* payload, uint32_t size);
void apply_registration_record(const uint8_t* payload, uint32_t size);
void apply_association_record(const uint8_t* payload, uint32_t size);
void apply_background_text_record(const uint8_t* payload, uint32_t size);
void apply_unattended_record(const uint8_t* payload, uint32_t size);
void apply_transactional_record(const uint8_t* payload, uint32_t size);
