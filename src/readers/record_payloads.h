// The decoding of each script record's payload into its fields. Plain code
// over a byte range, without allocation or system calls (stub and host).
//
// A field is read only from inside its payload: a text without its NUL ends
// at the payload's end, and a number or byte past the end reads as zero, so
// a record cut short leaves its later fields empty. Texts are spans into the
// payload; whoever keeps one copies it.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "format/byte_cursor.h"
#include "format/script_format.h"

using format::TextSpan;

// Types 3, 4, 10..16: one text.
TextSpan decode_text_only_payload(const uint8_t* bytes, size_t size);

// Type 1: the value starts right after the name's NUL.
struct VariableFields {
    TextSpan name;
    TextSpan value;
};
void decode_variable_payload(const uint8_t* bytes, size_t size, VariableFields& fields);

// Type 2.
struct PageEnableFields {
    bool enabled[format::kEnabledPageCount];
};
void decode_page_enable_payload(const uint8_t* bytes, size_t size, PageEnableFields& fields);

// Type 5.
struct TextFields {
    uint16_t language;
    uint8_t group;
    uint8_t index;
    TextSpan text;
};
void decode_text_payload(const uint8_t* bytes, size_t size, TextFields& fields);

// Type 6. Only ids lying wholly inside the payload count.
struct LanguageFields {
    bool automatic;
    uint32_t count;
    const uint8_t* ids;  // count unaligned u16

    uint16_t id(uint32_t i) const { return format::read_u16le(ids + i * format::kLanguageIdSize); }
};
void decode_language_payload(const uint8_t* bytes, size_t size, LanguageFields& fields);

// Type 7: both colours in web order, as stored.
struct BackgroundFields {
    uint32_t gradient_start;
    uint32_t gradient_end;
};
void decode_background_payload(const uint8_t* bytes, size_t size, BackgroundFields& fields);

// Type 8: a colour reference, as stored.
uint32_t decode_accent_payload(const uint8_t* bytes, size_t size);

// Type 9, its twelve items in payload order. The three comma-field items
// are whole texts here; their fields are split when they are applied.
struct ProductFields {
    TextSpan name;
    TextSpan title;
    TextSpan text_font;
    uint32_t page_colour;  // system colour flags encoding
    uint32_t button_band_colour;
    TextSpan title_font;
    uint32_t header_band_colour;
    uint8_t look_options;
    TextSpan previous_location;
    TextSpan finish_items[2];
    uint8_t setup_options;
};
void decode_product_payload(const uint8_t* bytes, size_t size, ProductFields& fields);
