/*
 * Decodes the payloads of single records into field structs, mostly by reading through one cursor
 * from front to back. The order of the reads is the payload's format, so moving one changes the
 * meaning of those after it. No decoder returns a status.
 */
#include "readers/record_payloads.h"

using format::ByteCursor;
using format::make_cursor;

TextSpan decode_text_only_payload(const uint8_t* bytes, size_t size) {
    ByteCursor cursor = make_cursor(bytes, size);
    return cursor.read_text();
}

void decode_variable_payload(const uint8_t* bytes, size_t size, VariableFields& fields) {
    ByteCursor cursor = make_cursor(bytes, size);
    fields.name = cursor.read_text();
    fields.value = cursor.read_text();
}

void decode_page_enable_payload(const uint8_t* bytes, size_t size, PageEnableFields& fields) {
    for (uint32_t page = 0; page < format::kEnabledPageCount; ++page) {
        // The size test guards the read and makes pages beyond a short payload disabled: with 2
        // bytes, only pages 0 and 1 can be enabled.
        fields.enabled[page] = page < size && bytes[page] != 0;
    }
}

void decode_text_payload(const uint8_t* bytes, size_t size, TextFields& fields) {
    ByteCursor cursor = make_cursor(bytes, size);
    fields.language = cursor.read_u16();
    fields.group = cursor.read_u8();
    fields.index = cursor.read_u8();
    fields.text = cursor.read_text();
}

// A payload of even size would give its last id only the first of its two
// bytes, so the count is that of the ids that fit after the flag.
void decode_language_payload(const uint8_t* bytes, size_t size, LanguageFields& fields) {
    fields.automatic = size > 0 && bytes[0] != 0;
    size_t id_bytes = size > format::kLanguageIdsOffset ? size - format::kLanguageIdsOffset : 0;
    // Division rounds down: a 6-byte payload has 5 bytes after the flag, which hold 2 ids, and the
    // last byte is ignored.
    fields.count = uint32_t(id_bytes / format::kLanguageIdSize);
    // Points into the payload, which must outlive fields. An empty payload keeps the pointer at
    // bytes, not past it, with a count of 0.
    fields.ids = bytes + (size > 0 ? format::kLanguageIdsOffset : 0);
}

void decode_background_payload(const uint8_t* bytes, size_t size, BackgroundFields& fields) {
    ByteCursor cursor = make_cursor(bytes, size);
    fields.gradient_start = cursor.read_u32();
    fields.gradient_end = cursor.read_u32();
}

uint32_t decode_accent_payload(const uint8_t* bytes, size_t size) {
    ByteCursor cursor = make_cursor(bytes, size);
    return cursor.read_u32();
}

// Texts and fixed-size values alternate, so the place of each later field depends on the lengths
// of the texts before it.
void decode_product_payload(const uint8_t* bytes, size_t size, ProductFields& fields) {
    ByteCursor cursor = make_cursor(bytes, size);
    fields.name = cursor.read_text();
    fields.title = cursor.read_text();
    fields.text_font = cursor.read_text();
    fields.page_colour = cursor.read_u32();
    fields.button_band_colour = cursor.read_u32();
    fields.title_font = cursor.read_text();
    fields.header_band_colour = cursor.read_u32();
    fields.look_options = cursor.read_u8();
    fields.previous_location = cursor.read_text();
    // Reads as many texts as the array has elements; changing its length would shift
    // setup_options, which follows.
    for (TextSpan& item : fields.finish_items) item = cursor.read_text();
    fields.setup_options = cursor.read_u8();
}
